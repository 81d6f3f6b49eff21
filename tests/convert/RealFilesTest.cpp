// The converter on files as people have them: the KVTML files Debian ships (kdeedu-kvtml-data,
// installed by scripts/bootstrap, never copied here), KVTML 1.0 as KDE's older trainers wrote
// it, files in other encodings than they say, and tables as spreadsheet programs export them.

#include "ConvertRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace fs = std::filesystem;

namespace {

// The package's KVTML files by their path below its kvtml folder, found through dpkg.
std::map<std::string, fs::path> DebianKvtmlFiles()
{
    std::map<std::string, fs::path> files;
    FILE *list = ::popen("dpkg -L kdeedu-kvtml-data 2>/dev/null", "r");
    if (!list)
        return files;
    char line[4096];
    while (std::fgets(line, sizeof line, list)) {
        std::string path(line);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        const std::size_t at = path.find("/kvtml/");
        if (at != std::string::npos && path.ends_with(".kvtml"))
            files[path.substr(at + 7)] = path;
    }
    ::pclose(list);
    return files;
}

std::size_t Count(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class RealFilesTest : public ::testing::Test {
protected:
    fs::path Path(const std::string &name) const { return dir.path() / name; }
    void Write(const std::string &name, const std::string &bytes) const { WriteBytes(Path(name), bytes); }
    std::string Read(const std::string &name) const { return ReadBytes(Path(name)); }
    TRun Run(const std::string &args) const { return RunConvert(dir.path(), args); }

    TempDir dir;
};

TEST_F(RealFilesTest, DebiansKvtmlOneFilesAreRead)
{
    const auto files = DebianKvtmlFiles();
    ASSERT_FALSE(files.empty()) << "kdeedu-kvtml-data is missing: scripts/bootstrap installs it";
    struct Case {
        std::string file, lesson, firstEntries;
        std::size_t entries;
    };
    // Norwegian word lists of one language: every <e> an entry of its <o>, in a lesson named
    // after the file, which names none.
    const std::vector<Case> cases = {
        {"nb/animals.kvtml", "animals", "kattunge^\r\nbj\xF8rn^\r\n", 44},
        {"nb/easy.kvtml", "easy", "", 43},
        {"nb/medium.kvtml", "medium", "", 43},
        {"nb/hard.kvtml", "hard", "knokkel^\r\nkatalyse^\r\n", 36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(files.contains(c.file));
        const std::string source = ReadBytes(files.at(c.file));
        ASSERT_EQ(source.find("version=\"2"), std::string::npos) << "no longer KVTML 1.0";
        fs::copy_file(files.at(c.file), Path(c.lesson + ".kvtml"), fs::copy_options::overwrite_existing);
        const TRun r = Run("--force " + c.lesson + ".kvtml out.lek");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string out = Read("out.lek");
        EXPECT_EQ(out.rfind(c.lesson + "\r\n" + c.firstEntries, 0), 0u) << out.substr(0, 80);
        EXPECT_EQ(Count(out, "\r\n"), c.entries + 1);
        EXPECT_EQ(c.entries, Count(source, "<e>"));
        EXPECT_NE(r.err.find("Einträge " + std::to_string(c.entries) + "."), std::string::npos) << r.err;
    }
}

TEST_F(RealFilesTest, DebiansWronglyDeclaredFileIsReadAsWindows1252)
{
    const auto files = DebianKvtmlFiles();
    ASSERT_TRUE(files.contains("sv/animals.kvtml"))
        << "kdeedu-kvtml-data is missing: scripts/bootstrap installs it";
    fs::copy_file(files.at("sv/animals.kvtml"), Path("animals.kvtml"));
    const TRun r = Run("animals.kvtml out.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    // The first byte that is no UTF-8 is the "ö" of "björn", in line 112.
    EXPECT_NE(
        r.err.find("animals.kvtml: als UTF-8 angegeben, aber Zeile 112, Spalte 17 ist kein gültiges UTF-8; "
                   "die Datei wurde als Windows-1252 gelesen."),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nur eine Sprache (sv)"), std::string::npos) << r.err;
    EXPECT_NE(Read("out.csv").find("bj\xC3\xB6rn,,\"Stort tungt djur med tjock p\xC3\xA4ls,"),
              std::string::npos);

    // A file said to be UTF-8 on standard input is read twice from what was kept of it.
    const TRun piped = RunConvert(dir.path(), "--from kvtml - --to lek -", "animals.kvtml");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.out.find("bj\xF6rn^"), std::string::npos);
    EXPECT_NE(piped.err.find("Zeile 112, Spalte 17"), std::string::npos) << piped.err;
}

TEST_F(RealFilesTest, KvtmlOneWithLessonsRemarksAndWhatALessonFileCannotHold)
{
    // As KDE's older trainers wrote it: lessons described by number, an entry's lesson in m,
    // remarks in r, a second translation, conjugations and a query state.
    Write("alt.kvtml", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE kvtml SYSTEM "kvoctrain.dtd">
<kvtml encoding="UTF-8" generator="kvoctrain v0.8.3" cols="3" lines="4" title="Französisch" author="Jemand">
 <lesson width="120">
  <desc no="1" query="1">Wohnen</desc>
  <desc no="2" current="1">Essen &amp; Trinken</desc>
  <desc no="3">Leer</desc>
 </lesson>
 <e m="2"><o width="90" l="de">das Brot</o><t l="fr" r="m.">le pain</t><t l="en">bread</t></e>
 <e m="1" s="1"><o l="de" r="Pl. Häuser" p="haʊs">das Haus</o><t l="fr">la maison</t></e>
 <e><o l="de">übrig</o><t l="fr"></t></e>
 <e m="2"><o l="de">essen</o><t l="fr">manger</t><conjugation><t n="je">mange</t></conjugation></e>
 <e m="7"><o l="de">sieben</o><t l="fr">sept</t></e>
</kvtml>
)");
    const TRun r = Run("alt.kvtml out.lek");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out.lek"), "Wohnen\r\ndas Haus^la maison^Pl. H\xE4user\r\n"
                               "\r\nEssen & Trinken\r\ndas Brot^le pain^m.\r\nessen^manger^\r\n"
                               "\r\nLeer\r\n"
                               "\r\nLektion 7\r\nsieben^sept^\r\n"
                               "\r\nFranz\xF6sisch\r\n\xFC"
                               "brig^\r\n");
    for (const char *said :
         {"KVTML 1.0, was eine Lektionsdatei nicht hält, nicht übernommen (7):", "<conjugation> 1-mal",
          "<kvtml author> 1-mal", "<o p> 1-mal", "weitere Übersetzungen <t> 1-mal", "<e s> 1-mal"})
        EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;

    // The English translation instead of the French, by its locale.
    const TRun english = Run("--languages de,en alt.kvtml en.lek");
    ASSERT_EQ(english.status, 0) << english.err;
    EXPECT_NE(Read("en.lek").find("das Brot^bread^\r\n"), std::string::npos) << Read("en.lek");
}

TEST_F(RealFilesTest, EncodingsAsTheyAreFound)
{
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"ENC\"?>\n<kvtml version=\"2.0\"><entries><entry id=\"0\">"
        "<translation id=\"0\"><text>Küche</text></translation><translation id=\"1\"><text>kitchen"
        "</text></translation></entry></entries></kvtml>\n";
    const auto declared = [&](const std::string &enc) {
        std::string s = xml;
        s.replace(s.find("ENC"), 3, enc);
        return s;
    };
    const auto wide = [](const std::string &utf8, int width, bool big, bool bom) {
        std::u32string chars;
        for (std::size_t i = 0; i < utf8.size();) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
            for (int k = 1; k < len; ++k)
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
            chars.push_back(c);
            i += static_cast<std::size_t>(len);
        }
        if (bom)
            chars.insert(chars.begin(), 0xFEFF);
        std::string out;
        for (const char32_t c : chars) {
            for (int k = 0; k < width; ++k) {
                const int shift = 8 * (big ? width - 1 - k : k);
                out.push_back(static_cast<char>((c >> shift) & 0xFF));
            }
        }
        return out;
    };
    const std::string latin = [&] {
        std::string s = declared("windows-1252");
        s.replace(s.find("Küche"), 6,
                  "K\xFC"
                  "che");
        return s;
    }();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"utf8", declared("UTF-8")},
        {"utf16le-bom", wide(declared("UTF-16"), 2, false, true)},
        {"utf16be-bom", wide(declared("UTF-16"), 2, true, true)},
        {"utf16le", wide(declared("UTF-16"), 2, false, false)},
        {"utf16be", wide(declared("UTF-16"), 2, true, false)},
        {"utf32le-bom", wide(declared("UTF-32"), 4, false, true)},
        {"utf32be-bom", wide(declared("UTF-32"), 4, true, true)},
        {"utf32le", wide(declared("UTF-32"), 4, false, false)},
        {"utf32be", wide(declared("UTF-32"), 4, true, false)},
        {"windows-1252", latin},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        Write(name + ".kvtml", bytes);
        const TRun r = Run("--force " + name + ".kvtml out.lek");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Read("out.lek"), name + "\r\nK\xFC"
                                          "che^kitchen^\r\n");
        EXPECT_EQ(r.err.find("Warnung"), std::string::npos) << r.err;
    }
}

TEST_F(RealFilesTest, SpreadsheetTablesWithTheirHeaderRows)
{
    struct Case {
        std::string name, bytes, options, lek, said;
    };
    const std::vector<Case> cases = {
        // A spreadsheet program's "CSV" in Windows-1252, semicolons and CR LF.
        {"win.csv",
         "Deutsch;Englisch;Notiz;Lektion\r\nK\xFC"
         "che;kitchen;die;Haus\r\nHund;dog;;Tiere\r\n",
         "",
         "Haus\r\nK\xFC"
         "che^kitchen^die\r\n\r\nTiere\r\nHund^dog^\r\n",
         "erste Zeile als Kopfzeile genommen (Spalte 1 „Deutsch“ → Vokabel, Spalte 2 „Englisch“ → "
         "Bedeutungen, "
         "Spalte 3 „Notiz“ → Bemerkung, Spalte 4 „Lektion“ → Lektion)"},
        // "CSV UTF-8": a byte-order mark before the header.
        {"bom.csv", "\xEF\xBB\xBFWort;Übersetzung;Kommentar;Kapitel\r\nStraße;street;;1\r\n", "",
         "1\r\nStra\xDF"
         "e^street^\r\n",
         "Spalte 2 „Übersetzung“ → Bedeutungen"},
        // Three columns, LF, and the lesson from the file's name.
        {"drei.csv", "Word,Translation,Note\nHaus,house,\nMaus,mouse,Tier\n", "",
         "drei\r\nHaus^house^\r\nMaus^mouse^Tier\r\n", "Spalte 3 „Note“ → Bemerkung)"},
        // Named columns in another order go where their names say.
        {"order.csv", "Back;Front\nhouse;Haus\n", "", "order\r\nHaus^house^\r\n",
         "Spalte 1 „Back“ → Bedeutungen"},
        // The converter's own header.
        {"own.csv", "Vokabel,Bedeutungen,Bemerkung,Lektion\nHaus,house,,L\n", "", "L\r\nHaus^house^\r\n",
         "Spalte 4 „Lektion“ → Lektion"},
        // No header: a first row of data says so too.
        {"plain.csv", "Haus;house\nMaus;mouse\n", "", "plain\r\nHaus^house^\r\nMaus^mouse^\r\n",
         "erste Zeile ist keine Kopfzeile; die Spalten gelten der Reihe nach"},
        // A first row with one name is data ("Front" may be a word).
        {"one.csv", "Front,Vorderseite eines Hauses\n", "", "one\r\nFront^Vorderseite eines Hauses^\r\n",
         "keine Kopfzeile"},
        {"forced.csv", "Deutsch;Englisch\nHaus;house\n", "--no-header",
         "forced\r\nDeutsch^Englisch^\r\nHaus^house^\r\n", "erste Zeile ist keine Kopfzeile (--no-header)"},
        {"told.csv", "Spalte A;Spalte B\nHaus;house\n", "--header", "told\r\nHaus^house^\r\n",
         "erste Zeile als Kopfzeile übergangen (wie mit --header verlangt)"},
        {"tabs.tsv", "Begriff\tBedeutung\nHaus\thouse; home\n", "", "tabs\r\nHaus^house^home^\r\n",
         "Spalte 1 „Begriff“ → Vokabel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        const TRun r = Run(c.options + " --force " + c.name + " out.lek");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Read("out.lek"), c.lek);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    // A header names only its columns: a cell beyond them is an error.
    Write("wide.csv", "Deutsch;Englisch\nHaus;house;Tier\n");
    const TRun wide = Run("wide.csv wide.lek");
    EXPECT_EQ(wide.status, 1);
    EXPECT_NE(wide.err.find("wide.csv, Zeile 2: 3 Spalten, die Kopfzeile benennt nur 2."), std::string::npos)
        << wide.err;
}

} // namespace
