// KVTML that KDE's trainers can quiz: an entry's several meanings in each --meanings form,
// checked against the rules of the KVTML 2 DTD, read back byte for byte (also after a KDE
// program saved the file its way), and KDE's own files read more cleanly.

#include "ConvertRun.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The rules of the public KVTML 2 DTD for what the converter writes, written out here: one
// text (at most) per translation, a locale for every identifier, synonyms as pairs of an entry
// and a translation each.
const char *const kvtmlRules = R"(<!ELEMENT kvtml (information, identifiers, entries, lessons?, synonym?)>
<!ATTLIST kvtml version CDATA #FIXED "2.0">
<!ELEMENT information (generator?, title?)>
<!ELEMENT generator (#PCDATA)>
<!ELEMENT title (#PCDATA)>
<!ELEMENT identifiers (identifier+)>
<!ELEMENT identifier (name?, locale)>
<!ATTLIST identifier id CDATA #REQUIRED>
<!ELEMENT name (#PCDATA)>
<!ELEMENT locale (#PCDATA)>
<!ELEMENT entries (entry*)>
<!ELEMENT entry (translation*)>
<!ATTLIST entry id CDATA #REQUIRED>
<!ELEMENT translation (text?, comment?)>
<!ATTLIST translation id CDATA #REQUIRED>
<!ELEMENT text (#PCDATA)>
<!ELEMENT comment (#PCDATA)>
<!ELEMENT lessons (container*)>
<!ELEMENT container (name, inpractice?, (container | entry)*)>
<!ELEMENT inpractice (#PCDATA)>
<!ELEMENT synonym (pair*)>
<!ELEMENT pair (entry, translation, entry, translation)>
)";

// Every <text>…</text> of a file the converter wrote (it writes each on its own).
std::vector<std::string> Texts(const std::string &xml)
{
    std::vector<std::string> texts;
    for (std::size_t at = xml.find("<text>"); at != std::string::npos; at = xml.find("<text>", at + 1)) {
        const std::size_t end = xml.find("</text>", at);
        texts.push_back(xml.substr(at + 6, end - at - 6));
    }
    return texts;
}

class KdeMeaningsTest : public ::testing::Test {
protected:
    fs::path Path(const std::string &name) const { return dir.path() / name; }
    void Write(const std::string &name, const std::string &bytes) const { WriteBytes(Path(name), bytes); }
    std::string Read(const std::string &name) const { return ReadBytes(Path(name)); }
    TRun Run(const std::string &args) const { return RunConvert(dir.path(), args); }

    // xmllint's verdict on the file against the rules above ("" when valid).
    std::string Invalid(const std::string &name) const
    {
        Write("kvtml2-rules.dtd", kvtmlRules);
        const std::string cmd = "cd '" + dir.path().string() +
                                "' && xmllint --noout --nonet --dtdvalid kvtml2-rules.dtd '" + name +
                                "' >xmllint.txt 2>&1";
        const int status = std::system(cmd.c_str());
        const std::string said = Read("xmllint.txt");
        return status == 0    ? std::string()
               : said.empty() ? "xmllint failed (is libxml2-utils installed?)"
                              : said;
    }

    TempDir dir;
};

TEST_F(KdeMeaningsTest, EachFormWritesDasHausAsItsReadersWantAndReadsBack)
{
    const std::string lek = "Wohnen\r\ndas Haus^house^home^\r\ndie K\xFC"
                            "che^kitchen^\r\nder Flur^\r\n";
    Write("haus.lek", lek);
    struct Case {
        std::string form;
        std::vector<std::string> texts; // every <text>, in order
        bool pairs;
    };
    const std::vector<Case> cases = {
        {"semicolon", {"das Haus", "house; home", "die Küche", "kitchen", "der Flur", ""}, false},
        {"lines", {"das Haus", "house\nhome", "die Küche", "kitchen", "der Flur", ""}, false},
        {"synonyms", {"das Haus", "house", "das Haus", "home", "die Küche", "kitchen", "der Flur", ""}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        const TRun there = Run("--force --meanings " + c.form + " haus.lek haus.kvtml");
        ASSERT_EQ(there.status, 0) << there.err;
        const std::string xml = Read("haus.kvtml");
        EXPECT_EQ(Texts(xml), c.texts);
        EXPECT_EQ(Invalid("haus.kvtml"), "");
        EXPECT_NE(xml.find("<name>Vokabel</name>\n   <locale>de</locale>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<name>Bedeutungen</name>\n   <locale>und</locale>"), std::string::npos) << xml;
        EXPECT_EQ(xml.find("<synonym>\n  <pair>\n   <entry id=\"0\"/>\n   <translation id=\"1\"/>\n   <entry "
                           "id=\"1\"/>\n   <translation id=\"1\"/>\n  </pair>\n </synonym>") !=
                      std::string::npos,
                  c.pairs)
            << xml;
        EXPECT_EQ(there.err.find("Warnung"), std::string::npos) << there.err;
        const TRun back = Run("--force haus.kvtml back.lek");
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(Read("back.lek"), lek);
    }
    const TRun french = Run("--force --locale fr haus.lek fr.kvtml");
    ASSERT_EQ(french.status, 0) << french.err;
    EXPECT_NE(Read("fr.kvtml").find("<name>Bedeutungen</name>\n   <locale>fr</locale>"), std::string::npos);
    EXPECT_EQ(Run("--meanings commas haus.lek x.kvtml").status, 2);
}

TEST_F(KdeMeaningsTest, MeaningsThatSemicolonsCannotKeepApartStandAsLines)
{
    // A meaning holding ";", blanks at either end, and one of blanks alone; one of them alone.
    const std::string lek = "L\r\nHaus^house^home^\r\nZeichen^a;b^c^\r\nRand^ x^y ^\r\nLeer^   ^z^\r\n"
                            "Allein^p;q^\r\nStrich^x^;^\r\n";
    Write("odd.lek", lek);
    for (const std::string form : {"semicolon", "synonyms"}) {
        SCOPED_TRACE(form);
        const TRun there = Run("--force --meanings " + form + " odd.lek odd.kvtml");
        ASSERT_EQ(there.status, 0) << there.err;
        const std::string xml = Read("odd.kvtml");
        EXPECT_EQ(Invalid("odd.kvtml"), "");
        if (form == "semicolon") {
            EXPECT_NE(there.err.find("Warnung: Einträge, deren Bedeutungen „; “ nicht auseinanderhält (5; "),
                      std::string::npos)
                << there.err;
            EXPECT_NE(
                there.err.find("): „Zeichen“ (Lektion „L“), „Rand“ (Lektion „L“), „Leer“ (Lektion „L“), …; "
                               "sie stehen als Zeilen"),
                std::string::npos)
                << there.err;
            const auto texts = Texts(xml);
            for (const char *text : {"house; home", "a;b\nc", " x\ny ", "   \nz", "p;q\n", "x\n;"})
                EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
        } else {
            // Linked synonyms keep any meaning as it is; only one meaning alone needs lines.
            EXPECT_NE(there.err.find("nicht auseinanderhält (1; "), std::string::npos) << there.err;
            EXPECT_NE(there.err.find("„Allein“ (Lektion „L“); sie stehen als Zeilen"), std::string::npos)
                << there.err;
        }
        const TRun back = Run("--force odd.kvtml back.lek");
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(Read("back.lek"), lek);
    }
    // Lines never need another way, and say nothing.
    const TRun lines = Run("--force --meanings lines odd.lek odd.kvtml");
    ASSERT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(lines.err.find("Warnung"), std::string::npos) << lines.err;
    ASSERT_EQ(Run("--force odd.kvtml back.lek").status, 0);
    EXPECT_EQ(Read("back.lek"), lek);
}

TEST_F(KdeMeaningsTest, EveryExampleIsValidAndHasNoLineBreakInATextButInLines)
{
    for (const auto &e : fs::directory_iterator(MERKWERK_EXAMPLES_DIR)) {
        if (e.path().extension() != ".lek")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        fs::copy_file(e.path(), Path("example.lek"), fs::copy_options::overwrite_existing);
        for (const std::string form : {"semicolon", "lines", "synonyms"}) {
            SCOPED_TRACE(form);
            const TRun r = Run("--force --meanings " + form + " example.lek example.kvtml");
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(Invalid("example.kvtml"), "");
            const std::string xml = Read("example.kvtml");
            std::size_t breaks = 0;
            for (const std::string &t : Texts(xml))
                breaks += t.find('\n') != std::string::npos;
            if (form == "lines")
                EXPECT_GT(breaks, 0u); // the examples have entries of several meanings
            else
                EXPECT_EQ(breaks, 0u) << r.err;
        }
    }
}

TEST_F(KdeMeaningsTest, FilesSavedByKdesTrainersComeBack)
{
    // After a save in KWordQuiz or Parley: their own layout and information, the converter's
    // identifiers kept; "; " in a text splits, linked synonyms of one word merge again.
    Write("saved.kvtml", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE kvtml PUBLIC "kvtml2.dtd" "http://edu.kde.org/kvtml/kvtml2.dtd">
<kvtml version="2.0">
  <information><generator>kwordquiz 0.9.2</generator><title>haus</title></information>
  <identifiers>
    <identifier id="0"><name>Vokabel</name><locale>de</locale></identifier>
    <identifier id="1"><name>Bedeutungen</name><locale>en</locale></identifier>
  </identifiers>
  <entries>
    <entry id="0">
      <translation id="0"><text>das Haus</text></translation>
      <translation id="1"><text>house; home</text><grade><currentgrade>1</currentgrade></grade></translation>
    </entry>
    <entry id="1"><translation id="0"><text>der Bahnhof</text><comment>m.</comment></translation><translation id="1"><text>station</text></translation></entry>
    <entry id="2"><translation id="0"><text>der Bahnhof</text><comment>m.</comment></translation><translation id="1"><text>railway station</text></translation></entry>
    <entry id="3"><translation id="0"><text>die Bank</text></translation><translation id="1"><text>bench</text></translation></entry>
    <entry id="4"><translation id="0"><text>die Bank</text><comment>Geld</comment></translation><translation id="1"><text>bank</text></translation></entry>
  </entries>
  <lessons>
    <container><name>Wohnen</name><inpractice>true</inpractice><entry id="0"/><entry id="1"/><entry id="2"/><entry id="3"/><entry id="4"/></container>
  </lessons>
  <synonym>
    <pair><entry id="1"/><translation id="1"/><entry id="2"/><translation id="1"/></pair>
    <pair><entry id="3"/><translation id="1"/><entry id="4"/><translation id="1"/></pair>
  </synonym>
</kvtml>
)");
    const TRun r = Run("saved.kvtml saved.lek");
    ASSERT_EQ(r.status, 0) << r.err;
    // The banks differ in their remark: linked, but two entries.
    EXPECT_EQ(Read("saved.lek"),
              "Wohnen\r\ndas Haus^house^home^\r\nder Bahnhof^station^railway station^m.\r\n"
              "die Bank^bench^\r\ndie Bank^bank^Geld\r\n");
}

TEST_F(KdeMeaningsTest, KdesOwnFilesReadMoreCleanly)
{
    // Spacer entries without any text are left out (also from their lesson, without a word
    // about ids that do not exist); a text with ";" of someone else's file stays one meaning;
    // synonyms of different words stay apart; the one language is named by name and locale.
    Write("verbs.kvtml", R"(<?xml version="1.0" encoding="UTF-8"?>
<kvtml version="2.0">
  <identifiers><identifier id="0"><name>Français</name><locale>fr</locale></identifier>
    <identifier id="1"><name>Deutsch</name><locale>de</locale></identifier></identifiers>
  <entries>
    <entry id="0"><translation id="0"><text>être</text></translation><translation id="1"><text>sein; existieren</text></translation></entry>
    <entry id="1"><translation id="0"><text></text></translation><translation id="1"><text> </text></translation></entry>
    <entry id="2"><translation id="0"/><translation id="1"/></entry>
    <entry id="3"><translation id="0"><text>avoir</text></translation><translation id="1"><text>haben</text></translation></entry>
    <entry id="4"><translation id="0"><text>posséder</text></translation><translation id="1"><text>besitzen</text></translation></entry>
    <entry id="5"></entry>
  </entries>
  <lessons><container><name>Verben</name><entry id="0"/><entry id="1"/><entry id="2"/><entry id="3"/><entry id="4"/><entry id="5"/></container></lessons>
  <synonym><pair><entry id="3"/><translation id="1"/><entry id="4"/><translation id="1"/></pair></synonym>
</kvtml>
)");
    const TRun r = Run("verbs.kvtml verbs.lek");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("verbs.lek"), "Verben\r\n\xEAtre^sein; existieren^\r\navoir^haben^\r\nposs\xE9"
                                 "der^besitzen^\r\n");
    EXPECT_NE(r.err.find(
                  "verbs.kvtml: leere Einträge (ohne Text in jeder Sprache, wie sie KDEs Trainer als Abstand "
                  "halten) übergangen: 3."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Verweise"), std::string::npos) << r.err;

    Write(
        "one.kvtml",
        R"(<kvtml version="2.0"><identifiers><identifier id="0"><name>Deutsch</name><locale>de</locale></identifier></identifiers>
<entries><entry id="0"><translation id="0"><text>Haus</text></translation></entry></entries></kvtml>)");
    const TRun one = Run("one.kvtml one.lek");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.err.find(
                  "one.kvtml: nur eine Sprache („Deutsch“ (de)); die Einträge bekommen keine Bedeutungen."),
              std::string::npos)
        << one.err;
}

} // namespace
