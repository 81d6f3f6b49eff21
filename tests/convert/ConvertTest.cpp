// merkwerk-convert as a user runs it: files in a temporary folder, the command's exit status,
// what it says on standard error, and the bytes it writes (or leaves alone).

#include "convert/Convert.h"
#include "ConvertRun.h"
#include "files/SafeWrite.h"
#include "files/TestFaults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A lesson file with every kind of content a lesson file can hold: blanks around texts,
// meanings of blanks alone, "€" and every byte from 0x80 to 0xFF, control bytes and tabs,
// empty remarks, empty entries, lessons of one entry and of none, names with "&", "<" and
// quotes, and many lessons.
std::string GeneratedLessonFile(int lessons, unsigned seed)
{
    // The raw output of mt19937 is fixed by the C++ standard, so a seed gives the same file with
    // every standard library; the standard distributions don't promise that. A failure can
    // therefore be repeated from the two arguments.
    std::mt19937 random(seed);
    // Yields 0 to n - 1; n must be positive, since it is the divisor. Each call advances the
    // generator, so adding or reordering calls changes everything generated after it.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The bytes are Windows-1252. Some literals are split because a hex escape swallows every hex
    // digit that follows: "\xFC" directly before "che" would take in the c. No word may hold "^"
    // or a line break, which would turn one field or entry into two.
    const std::vector<std::string> words = {"Haus",
                                            "K\xFC"
                                            "che",
                                            "Stra\xDF"
                                            "e",
                                            "\x80 5",
                                            " Blank ",
                                            "\xC4rger",
                                            "\"zitiert\"",
                                            "a,b;c",
                                            "x\ty",
                                            "\x01\x1F\x7F",
                                            "\x81\x8D\x8F\x90\x9D",
                                            "<&>",
                                            "   "};
    std::string text;
    for (int l = 0; l < lessons; ++l) {
        // The empty line separates lessons, so it goes before each lesson but the first. The file
        // then ends right after its last entry or name, as the byte comparison of the round trip
        // expects.
        if (l > 0)
            text += "\r\n";
        // The lesson number keeps the four name patterns distinct: lesson 1 is "A & B <1>", lesson
        // 5 "A & B <5>". A CSV table knows a lesson only by its name, so equal names would merge
        // there and the file would not come back.
        const std::string names[] = {"Lektion " + std::to_string(l), "A & B <" + std::to_string(l) + ">",
                                     "\"Zitat\" " + std::to_string(l), " " + std::to_string(l) + " "};
        text += names[l % 4] + "\r\n";
        // Lesson 3 of every seven has no entry and lesson 4 has exactly one; the others have 1 to
        // 6. Tying these cases to the number rather than to chance guarantees them in any file of
        // five lessons or more.
        const int entries = l % 7 == 3 ? 0 : l % 7 == 4 ? 1 : 1 + pick(6);
        for (int e = 0; e < entries; ++e) {
            // About one entry in forty. The lone "^" is needed because a line with nothing on it
            // would end the lesson.
            if (pick(40) == 0) {
                text += "^\r\n"; // an empty entry
                continue;
            }
            // An entry is the word, then its meanings, each closed by "^", then the remark up to
            // the end of the line.
            std::string line = words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))] + "^";
            // Gives 0 to 3 meanings, so entries with a word alone occur too.
            for (int m = pick(4); m > 0; --m) {
                std::string meaning;
                // At least one character, so a meaning is never empty, though it may consist of
                // blanks alone.
                for (int c = 1 + pick(8); c > 0; --c) {
                    // One character in three comes from 0x80 to 0xFF, the others from 0x20 to
                    // 0x7E. Control bytes come only from the word list.
                    int b = pick(3) == 0 ? 0x80 + pick(128) : 0x20 + pick(95);
                    // "^" lies inside the printable range and would split the meaning into two
                    // fields.
                    if (b == '^')
                        b = ' ';
                    meaning.push_back(static_cast<char>(b));
                }
                line += meaning + "^";
            }
            // Without a remark the line simply ends in the last "^", which is how an empty remark
            // is written.
            if (pick(2) == 0)
                line += "Bemerkung \xE9\x80";
            text += line + "\r\n";
        }
    }
    return text;
}

// GoogleTest builds a new fixture object for each test, so every test works in its own `dir` and
// can reuse names such as out.lek without meeting another test's files.
class ConvertTest : public ::testing::Test {
protected:
    fs::path Path(const std::string &name) const { return dir.path() / name; }
    void Write(const std::string &name, const std::string &bytes) const { WriteBytes(Path(name), bytes); }
    std::string Read(const std::string &name) const { return ReadBytes(Path(name)); }

    TempDir dir;
};

// Converts each file to another format and back through the command and compares the bytes, so a
// lost blank, empty entry or trailing field shows up. Warnings are not looked at here; only the
// exit status and the result count.
TEST_F(ConvertTest, LessonFilesComeBackByteForByteThroughKvtmlAndCsv)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto &e : fs::directory_iterator(MERKWERK_EXAMPLES_DIR)) {
        if (e.path().extension() == ".lek")
            files.emplace_back(e.path().filename().string(), ReadBytes(e.path()));
    }
    // A wrong or empty examples folder would otherwise leave only the generated files to test,
    // without anyone noticing.
    ASSERT_FALSE(files.empty());
    files.emplace_back("generated.lek", GeneratedLessonFile(1000, 1));
    // Nine lessons are enough to reach every name pattern as well as the lesson without entries
    // and the one with a single entry, in a file small enough to read when it fails.
    files.emplace_back("small.lek", GeneratedLessonFile(9, 2));
    files.emplace_back("one.lek", "Eins\r\nx^y^\r\n");
    files.emplace_back("empty-lesson.lek", "Leer\r\n");
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        Write(name, bytes);
        // KVTML in each form of its meanings.
        for (const std::string via : {"kvtml semicolon", "kvtml lines", "kvtml synonyms", "csv"}) {
            SCOPED_TRACE(via);
            // The part before the blank is the file's extension, the part after it the value of
            // --meanings: "kvtml lines" gives middle.kvtml and " --meanings lines". "csv" has no
            // blank, so find returns npos, substr takes the whole string and no option is added.
            const std::string middle = "middle." + via.substr(0, via.find(' '));
            const std::string form =
                via.find(' ') == std::string::npos ? "" : " --meanings " + via.substr(via.find(' ') + 1);
            // --force is needed because middle.kvtml and back.lek remain from the previous round.
            // The name is quoted since the arguments pass through a shell.
            const TRun there = RunConvert(dir.path(), "--force" + form + " '" + name + "' " + middle);
            ASSERT_EQ(there.status, 0) << there.err;
            // No --meanings on the way back: the reader has to cope with each of the three forms
            // without being told which one was written.
            const TRun back = RunConvert(dir.path(), "--force " + middle + " back.lek");
            ASSERT_EQ(back.status, 0) << back.err;
            EXPECT_EQ(Read("back.lek"), bytes);
        }
    }
}

// The source is UTF-8 and the expected lesson file Windows-1252, hence escapes such as \xE4 for
// "ä" in the results below.
TEST_F(ConvertTest, KvtmlAsKdeTrainersWriteIt)
{
    // Three languages, nested containers, a container that only holds others, comments,
    // entities, entries without a lesson, and translations holding more than text.
    Write("kde.kvtml", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE kvtml PUBLIC "kvtml2.dtd" "http://edu.kde.org/kvtml/kvtml2.dtd">
<kvtml version="2.0">
  <information>
    <generator>Parley 1.0</generator>
    <title>Französisch &amp; Deutsch</title>
    <author>Jemand</author>
  </information>
  <identifiers>
    <identifier id="0">
      <name>Deutsch</name>
      <locale>de</locale>
    </identifier>
    <identifier id="1">
      <name>Französisch</name>
      <locale>fr</locale>
    </identifier>
    <identifier id="2">
      <name>Englisch</name>
      <locale>en</locale>
    </identifier>
  </identifiers>
  <entries>
    <entry id="0">
      <translation id="0">
        <text>das Haus</text>
        <comment>Pl. Häuser</comment>
      </translation>
      <translation id="1">
        <text>la maison</text>
        <grade>
          <currentgrade>2</currentgrade>
        </grade>
      </translation>
      <translation id="2">
        <text>house</text>
      </translation>
    </entry>
    <entry id="1">
      <translation id="0">
        <text>Brot &amp; Butter</text>
      </translation>
      <translation id="1">
        <text>le pain
le beurre</text>
      </translation>
    </entry>
    <entry id="2">
      <translation id="0">
        <text>&lt;Tür&gt;</text>
      </translation>
      <translation id="1">
        <text>la porte</text>
      </translation>
    </entry>
    <entry id="3">
      <translation id="0">
        <text>übrig</text>
      </translation>
    </entry>
  </entries>
  <lessons>
    <container>
      <name>Einheit 1</name>
      <inpractice>true</inpractice>
      <container>
        <name>Wohnen</name>
        <entry id="0"/>
        <entry id="2"/>
      </container>
      <container>
        <name>Essen</name>
        <entry id="1"/>
      </container>
    </container>
    <container>
      <name>Wiederholung</name>
      <entry id="1"/>
    </container>
  </lessons>
  <wordtypes>
    <container>
      <name>Nomen</name>
      <entry id="3"/>
    </container>
  </wordtypes>
</kvtml>
)");
    const TRun r = RunConvert(dir.path(), "kde.kvtml out.lek");
    ASSERT_EQ(r.status, 0) << r.err;
    // Nested names are joined with " / ", and "Einheit 1" gives no lesson itself because it holds
    // only containers. Entry 1 stands in two containers and is written twice. The line break in
    // its French text makes two meanings. The comment on the first language becomes the remark.
    // Entry 3 is listed only under wordtypes, which doesn't count as a lesson, so it lands in a
    // last lesson named after the title.
    EXPECT_EQ(Read("out.lek"), "Einheit 1 / Wohnen\r\n"
                               "das Haus^la maison^Pl. H\xE4user\r\n"
                               "<T\xFCr>^la porte^\r\n"
                               "\r\n"
                               "Einheit 1 / Essen\r\n"
                               "Brot & Butter^le pain^le beurre^\r\n"
                               "\r\n"
                               "Wiederholung\r\n"
                               "Brot & Butter^le pain^le beurre^\r\n"
                               "\r\n"
                               "Franz\xF6sisch & Deutsch\r\n"
                               "\xFC"
                               "brig^\r\n");
    // More than two languages is a warning, not an error: the first two are used and the status
    // stays 0.
    EXPECT_NE(r.err.find("Warnung: kde.kvtml: 3 Sprachen"), std::string::npos) << r.err;

    // The third language instead of the second.
    const TRun english = RunConvert(dir.path(), "--languages 0,2 kde.kvtml english.lek");
    ASSERT_EQ(english.status, 0) << english.err;
    // Only the meaning changes; the remark still comes from translation 0.
    EXPECT_NE(Read("english.lek").find("das Haus^house^Pl. H\xE4user\r\n"), std::string::npos);
    // The file declares languages 0 to 2, so 7 is refused, and no output file may be left behind.
    EXPECT_EQ(RunConvert(dir.path(), "--languages 0,7 kde.kvtml seven.lek").status, 1);
    EXPECT_FALSE(fs::exists(Path("seven.lek")));
}

// Defects that leave the rest of the file usable must not stop the conversion, but each has to be
// named on standard error.
TEST_F(ConvertTest, UntidyKvtmlIsConvertedWithWarnings)
{
    Write("untidy.kvtml", R"(<?xml version="1.0" encoding="UTF-8"?>
<kvtml version="2.0">
  <identifiers><identifier id="0"><name>Deutsch</name></identifier></identifiers>
  <entries>
    <entry id="0"><translation id="0"><text>eins</text></translation></entry>
    <entry id="0"><translation id="0"><text>doppelt</text></translation></entry>
    <entry id="1"><translation id="0"><text>a^b
c</text><comment>x&#9;y</comment></translation></entry>
  </entries>
  <lessons>
    <container><name>L</name><entry id="0"/><entry id="9"/><entry id="1"/></container>
    <container><name></name></container>
  </lessons>
</kvtml>
)");
    const TRun r = RunConvert(dir.path(), "untidy.kvtml out.lek");
    ASSERT_EQ(r.status, 0) << r.err;
    // Of the two entries with id 0 the first wins, and the reference to entry 9 is dropped. In
    // "a^b", line break, "c" both the caret and the break go, giving "abc": in a word a break
    // doesn't start a new meaning. That entry has no meaning, so its remark follows the first "^"
    // directly, tab included. The container with an empty name becomes "Ohne Namen".
    EXPECT_EQ(Read("out.lek"), "L\r\neins^\r\nabc^x\ty\r\n\r\nOhne Namen\r\n");
    // "Zeile 6" is the line of the second entry with id 0 in the text above; lines added before it
    // there change the expected message.
    for (const char *said :
         {"nur eine Sprache", "Einträge mit einer schon vergebenen Id übergangen (1): 0 (Zeile 6)",
          "„L“ nennt Eintrag 9",
          "„^“ entfernt (es trennt in der Lektionsdatei die Felder eines Eintrags): 1-mal",
          "auf einer Zeile): 1."})
        EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
}

TEST_F(ConvertTest, CsvAsSpreadsheetsExportIt)
{
    // Semicolons, a byte-order mark, CR LF, a quoted cell with line breaks, rows without a
    // lesson, a padded row and an empty row.
    Write("Vokabeln.csv", "\xEF\xBB\xBFHund;\"dog\r\nhound\";;Tiere\r\n"
                          "Katze;cat;\"sagt \"\"miau\"\"\";Tiere\r\n"
                          "Haus;house;;;\r\n"
                          ";;;\r\n"
                          "Maus;mouse;;Tiere\r\n");
    const TRun r = RunConvert(dir.path(), "Vokabeln.csv out.lek");
    ASSERT_EQ(r.status, 0) << r.err;
    // The columns are word, meanings, remark and lesson. Rows are gathered by lesson in order of
    // first appearance, so "Maus" joins "Tiere" although "Haus" comes before it. "Haus" names no
    // lesson and goes to one named after the file. The line break in the quoted cell separates two
    // meanings, doubled quotes become one, and the row of empty cells gives no entry.
    EXPECT_EQ(Read("out.lek"), "Tiere\r\nHund^dog^hound^\r\nKatze^cat^sagt \"miau\"\r\nMaus^mouse^\r\n"
                               "\r\nVokabeln\r\nHaus^house^\r\n");

    // Comma-separated with the converter's own header, several meanings on one line, and
    // bytes that are not UTF-8 (read as Windows-1252).
    Write("list.csv", "Vokabel,Bedeutungen,Bemerkung,Lektion\n"
                      "gehen,to go; to walk,,Verben\n"
                      "K\xFC"
                      "che,kitchen,,\n");
    const TRun split = RunConvert(dir.path(), "--split ';' list.csv split.lek");
    ASSERT_EQ(split.status, 0) << split.err;
    // The header row is recognised and gives no entry. --split cuts "to go; to walk" at the
    // semicolon and drops the blank after it. "Küche" has no lesson and falls under the file's
    // name, "list".
    EXPECT_EQ(Read("split.lek"), "Verben\r\ngehen^to go^to walk^\r\n\r\nlist\r\nK\xFC"
                                 "che^kitchen^\r\n");
    EXPECT_NE(split.err.find("kein gültiges UTF-8"), std::string::npos) << split.err;

    // Tab-separated: meanings joined by "; ", which reading splits again.
    const TRun tsv = RunConvert(dir.path(), "split.lek out.tsv");
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    // The table is written in UTF-8, so the single byte \xFC is now \xC3\xBC, with bare LF line
    // ends and no header row.
    EXPECT_EQ(Read("out.tsv"), "gehen\tto go; to walk\t\tVerben\nK\xC3\xBC"
                               "che\tkitchen\t\tlist\n");
    ASSERT_EQ(RunConvert(dir.path(), "out.tsv back.lek").status, 0);
    EXPECT_EQ(Read("back.lek"), Read("split.lek"));
}

// Losses in writing don't fail the conversion; the user learns of them only through the warnings,
// so each kind is checked by its text and count.
TEST_F(ConvertTest, WritingSaysWhatAFormatCannotKeep)
{
    Write("in.lek", "A\r\nx\ty^a; b^c^\r\n^\r\n\r\nA\r\nz^\r\n");
    const TRun tsv = RunConvert(dir.path(), "in.lek out.tsv");
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    // "a; b" and "c" are joined to "a; b; c", which can no longer be told from three meanings. The
    // tab in the word becomes a blank. The empty entry is a row with only its lesson, and both
    // lessons named "A" look like one.
    EXPECT_EQ(Read("out.tsv"), "x y\ta; b; c\t\tA\n\t\t\tA\nz\t\t\tA\n");
    for (const char *said : {"Bedeutungen mit „; “ (1)",
                             "Tabulatoren als Leerzeichen geschrieben (der Tabulator trennt "
                             "die Spalten): 1.",
                             "leere Einträge (1)", "Lektionsnamen, die mehrfach vorkommen (1): „A“"})
        EXPECT_NE(tsv.err.find(said), std::string::npos) << said << "\n" << tsv.err;
    const TRun csv = RunConvert(dir.path(), "in.lek out.csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.err.find("Lektionsnamen, die mehrfach vorkommen (1)"), std::string::npos) << csv.err;
    // The tab doesn't separate columns in CSV, so nothing is replaced and the warning must not
    // appear. The repeated lesson name is lost there just the same.
    EXPECT_EQ(csv.err.find("Tabulatoren"), std::string::npos) << csv.err;

    // TSV has no header row of its own: a first entry that reads like one is said, and comes
    // back with --no-header.
    Write("header.lek", "Lektion\r\nDeutsch^Englisch^\r\n");
    const TRun header = RunConvert(dir.path(), "header.lek header.tsv");
    ASSERT_EQ(header.status, 0) << header.err;
    EXPECT_NE(header.err.find("der erste Eintrag („Deutsch“) liest sich wie eine Kopfzeile"),
              std::string::npos)
        << header.err;
    ASSERT_EQ(RunConvert(dir.path(), "--no-header header.tsv back.lek").status, 0);
    // If the first row were still taken for a header, the only entry would be missing here.
    EXPECT_EQ(Read("back.lek"), Read("header.lek"));
}

TEST_F(ConvertTest, StandardInputAndOutput)
{
    Write("in.csv", "Hund,dog,,Tiere\n");
    // "-" has no extension to tell the format, so --from and --to must name it. RunConvert changes
    // to the folder before the shell opens the redirected file, so "in.csv" is found there.
    const TRun r = RunConvert(dir.path(), "--from csv - --to kvtml -", "in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("<text>Hund</text>"), std::string::npos) << r.out;
    Write("in.kvtml", r.out);
    const TRun back = RunConvert(dir.path(), "--from kvtml - --to lek -", "in.kvtml");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, "Tiere\r\nHund^dog^\r\n");
    // Without --from the input's format is unknown, which is an error in the command line (2), not
    // in the data (1).
    EXPECT_EQ(RunConvert(dir.path(), "- out.lek", "in.csv").status, 2);
    // A NUL ends a lesson file's text on standard input as on disk: endless zeros end at once.
    const TRun zeros = RunConvert(dir.path(), "--from lek - --to lek -", "/dev/zero");
    EXPECT_EQ(zeros.status, 0) << zeros.err;
    // The NUL is the very first byte, so the lesson file is empty: a success with a warning and no
    // output.
    EXPECT_EQ(zeros.out, "");
    EXPECT_NE(zeros.err.find("ein NUL-Zeichen beendet die Lektionsdatei"), std::string::npos) << zeros.err;
}

TEST_F(ConvertTest, CharactersALessonFileCannotHold)
{
    // Eight characters lie outside Windows-1252: three in "дом", four in "хлеб" and the emoji. The
    // blank between the last two is not counted.
    Write("ru.csv", "Haus,дом,,Russisch\nBrot,хлеб 🍞,,Russisch\n");
    const TRun r = RunConvert(dir.path(), "ru.csv ru.lek");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(Path("ru.lek")));
    EXPECT_NE(r.err.find("8 Zeichen kann eine Lektionsdatei (Windows-1252) nicht halten: Lektion „Russisch“, "
                         "Zeile 1: „д“ (U+0434)"),
              std::string::npos)
        << r.err;
    // A refusal is exactly one line, with no warnings mixed in.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

    const TRun replaced = RunConvert(dir.path(), "--replace ru.csv ru.lek");
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    // One "?" stands for each character, not for each byte: the emoji, four bytes in UTF-8, gives
    // a single one.
    EXPECT_EQ(Read("ru.lek"), "Russisch\r\nHaus^???^\r\nBrot^???? ?^\r\n");
    // --replace turns the error into a warning, and the number of characters lost is still
    // reported.
    EXPECT_NE(replaced.err.find("8 Zeichen"), std::string::npos) << replaced.err;

    // Between KVTML and CSV nothing needs a lesson file's code page.
    ASSERT_EQ(RunConvert(dir.path(), "ru.csv ru.kvtml").status, 0);
    ASSERT_EQ(RunConvert(dir.path(), "ru.kvtml ru2.csv").status, 0);
    EXPECT_NE(Read("ru2.csv").find("Brot,хлеб 🍞,,Russisch"), std::string::npos);

    // A KVTML entry is named by its lesson and id.
    Write("el.kvtml", "<kvtml version=\"2.0\"><entries><entry id=\"4\"><translation id=\"0\"><text>\xCE\xB1"
                      "</text></translation></entry></entries><lessons><container><name>Griechisch</name>"
                      "<entry id=\"4\"/></container></lessons></kvtml>");
    const TRun greek = RunConvert(dir.path(), "el.kvtml el.lek");
    EXPECT_EQ(greek.status, 1);
    EXPECT_NE(greek.err.find("Lektion „Griechisch“, Eintrag 4: „α“ (U+03B1)"), std::string::npos)
        << greek.err;
}

// Each case is refused with a message that names the file and, where it can, the place; no output
// may appear and an existing one must stay as it was.
TEST_F(ConvertTest, BadInputSaysWhereAndWritesNothing)
{
    Write("broken.kvtml", "<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\">\n  <entries>\n</kvtml>\n");
    Write("v3.kvtml", "<kvtml version=\"3.0\"/>");
    Write("other.kvtml", "<html/>");
    // The text is 30 characters long, so the expected column 31 is the position just past its end.
    Write("cut.kvtml", "<kvtml version=\"2.0\"><entries>");
    Write("empty.kvtml", "");
    Write("quote.csv", "a,b\nc,\"d\ne,f\n");
    Write("wide.csv", "a,b,c,d\na,b,c,d,e\n");
    Write("gap.lek", "L\r\nx^\r\n\r\n\r\nM\r\n");
    fs::create_directory(Path("folder.csv"));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here; a converter that simply opened its input would hang instead of reporting an
    // error.
    ASSERT_EQ(::mkfifo(Path("fifo.csv").c_str(), 0600), 0);
    Write("kept.lek", "alt\r\n");

    // Status 1, the default, means that a conversion failed; 2 means that the command line itself
    // was wrong.
    struct Case {
        std::string args, message;
        int status = 1;
    };
    // Some cases also fix the order of the checks. wide.csv is faulty, yet with kept.lek the
    // complaint is about the existing output and with out.doc about the unknown ending, so both
    // are checked before the table is parsed. --bogus is reported although a.csv doesn't exist.
    const std::vector<Case> cases = {
        {"broken.kvtml out.lek",
         "broken.kvtml, Zeile 4, Spalte 3: kein wohlgeformtes XML: öffnendes und schließendes Element passen "
         "nicht zusammen."},
        {"v3.kvtml out.lek",
         "KVTML-Version „3.0“ wird nicht unterstützt, nur 1.0 (ohne Versionsangabe) und 2.0."},
        {"other.kvtml out.lek", "keine KVTML-Datei: das äußerste Element ist <html>"},
        {"cut.kvtml out.lek",
         "cut.kvtml, Zeile 1, Spalte 31: kein wohlgeformtes XML: die Datei endet mitten im XML."},
        {"empty.kvtml out.lek", "empty.kvtml: die Datei ist leer."},
        {"quote.csv out.lek", "quote.csv, Zeile 2, Spalte 3: das Anführungszeichen wird bis zum Ende der "
                              "Datei nicht geschlossen."},
        {"wide.csv out.lek", "wide.csv, Zeile 2: 5 Spalten, erlaubt sind höchstens 4"},
        {"gap.lek out.csv", "gap.lek, Zeile 4: leere Zeile, wo ein Lektionsname stehen muss"},
        {"missing.csv out.lek", "missing.csv: diese Datei gibt es nicht."},
        {"folder.csv out.lek", "folder.csv: ist ein Ordner, keine Datei."},
        {"fifo.csv out.lek", "fifo.csv: ist keine gewöhnliche Datei"},
        {"wide.csv kept.lek", "kept.lek: diese Datei gibt es schon; mit --force wird sie ersetzt."},
        {"quote.csv --force kept.lek", "quote.csv, Zeile 2"},
        {"wide.csv out.doc", "out.doc: das Format ist an der Endung nicht zu erkennen", 2},
        {"--bogus a.csv b.lek", "unbekannte Option --bogus", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        const TRun r = RunConvert(dir.path(), c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find("merkwerk-convert: "), std::string::npos);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The limit of one line applies to failed conversions only; command line errors may say
        // more.
        if (c.status == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(fs::exists(Path("out.lek")));
        EXPECT_FALSE(fs::exists(Path("out.csv")));
        // Checked after every case, so the one with --force also proves that bad input doesn't
        // cost the user the old file.
        EXPECT_EQ(Read("kept.lek"), "alt\r\n");
    }
    // With --force, a good conversion replaces the file.
    ASSERT_EQ(RunConvert(dir.path(), "--force gap.lek kept.lek").status, 1);
    Write("good.csv", "a,b\n");
    ASSERT_EQ(RunConvert(dir.path(), "--force good.csv kept.lek").status, 0);
    // The lesson is named after the input file, good.csv, not after the output.
    EXPECT_EQ(Read("kept.lek"), "good\r\na^b^\r\n");
}

// Calls Convert directly instead of running the command, because the simulated write fault is set
// up inside the test's own process.
TEST_F(ConvertTest, AFailedWriteLeavesTheOldOutput)
{
    Write("in.lek", GeneratedLessonFile(50, 3));
    Write("out.kvtml", "alt");
    TConvertOptions options;
    options.input = Path("in.lek").string();
    options.output = Path("out.kvtml").string();
    // out.kvtml already exists, so without force the call would be refused before it wrote
    // anything.
    options.force = true;
    {
        // The inner braces end the fault's lifetime, so that the second Convert below writes
        // normally.
        const TFileFaultsForTest fullDisk({.writeLimit = 100}); // a full disk after 100 bytes
        try {
            Convert(options);
            ADD_FAILURE() << "a short write was reported as success";
        } catch (const EConvertError &e) {
            EXPECT_NE(std::string(e.what()).find("Schreibfehler"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Read("out.kvtml"), "alt");
    // Only in.lek and out.kvtml may be in the folder; a temporary file left by the failed write
    // would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2); // no leftovers
    EXPECT_NO_THROW(Convert(options));
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with "<?xml".
    EXPECT_EQ(Read("out.kvtml").rfind("<?xml", 0), 0u);
}

// Help and version were asked for, so they belong on standard output with status 0, not on
// standard error.
TEST_F(ConvertTest, HelpAndVersion)
{
    const TRun help = RunConvert(dir.path(), "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Aufruf: merkwerk-convert [OPTIONEN] EINGABE AUSGABE"), std::string::npos);
    EXPECT_NE(help.out.find("--replace"), std::string::npos);
    const TRun version = RunConvert(dir.path(), "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("merkwerk-convert ", 0), 0u);
}

} // namespace
