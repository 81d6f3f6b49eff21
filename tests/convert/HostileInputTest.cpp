// Input made to hurt: each case is made by a small generator here and run with the
// converter's address space bounded (a few times the input, plus the program itself), so that
// a case that costs more memory than it should fails instead of taking the machine. Time is not
// asserted; a case that went quadratic again would show as a test that takes minutes.

#include "ConvertRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Nested internal entities, each ten of the one below, referenced `refs` times in one text:
// a small file whose text would be 10^levels times larger.
std::string EntityAmplification(int levels, int refs)
{
    std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml [\n <!ENTITY e0 \"0123456789\">\n";
    for (int l = 1; l <= levels; ++l) {
        s += " <!ENTITY e" + std::to_string(l) + " \"";
        for (int i = 0; i < 10; ++i)
            s += "&e" + std::to_string(l - 1) + ";";
        s += "\">\n";
    }
    s += "]>\n<kvtml version=\"2.0\"><entries><entry id=\"0\"><translation id=\"0\"><text>";
    for (int i = 0; i < refs; ++i)
        s += "&e" + std::to_string(levels) + ";";
    return s + "</text></translation></entry></entries></kvtml>\n";
}

// One element, which the converter ignores, with `n` attributes.
std::string ManyAttributes(int n)
{
    std::string s = "<kvtml version=\"2.0\"><information><x";
    for (int i = 0; i < n; ++i)
        s += " a" + std::to_string(i) + "=\"1\"";
    return s + "/></information></kvtml>\n";
}

std::string KvtmlEntry(const std::string &wordXml, const std::string &meaningXml,
                       const std::string &doctype = {})
{
    return "<?xml version=\"1.0\"?>\n" + doctype +
           "<kvtml version=\"2.0\"><entries><entry id=\"0\"><translation id=\"0\"><text>" + wordXml +
           "</text></translation><translation id=\"1\"><text>" + meaningXml +
           "</text></translation></entry></entries></kvtml>\n";
}

class HostileInputTest : public ::testing::Test {
protected:
    fs::path Path(const std::string &name) const { return dir.path() / name; }
    void Write(const std::string &name, const std::string &bytes) const { WriteBytes(Path(name), bytes); }
    std::string Read(const std::string &name) const { return ReadBytes(Path(name)); }

    TempDir dir;
};

TEST_F(HostileInputTest, RefusedWithTheirOwnMessageAndLittleMemory)
{
    struct Case {
        std::string name, bytes, message;
    };
    const std::vector<Case> cases = {
        // About 80 KB that would become 200 MB of text.
        {"amplified.kvtml", EntityAmplification(3, 20000),
         "Entitäten vervielfachen den Text über die Grenze hinaus "
         "(höchstens das 8-Fache der Eingabe, mindestens 1 MiB)"},
        // The classic: ten levels of ten.
        {"laughs.kvtml", EntityAmplification(9, 10), "Entitäten vervielfachen den Text"},
        // One million attributes, 12 MB, on one element nobody reads.
        {"attributes.kvtml", ManyAttributes(1000000),
         "ein Element hat 1000000 Attribute, erlaubt sind höchstens 1000"},
        {"some-attributes.kvtml", ManyAttributes(1001), "ein Element hat 1001 Attribute"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        const TRun r = RunConvert(dir.path(), c.name + " out.lek", "/dev/null", 3 * c.bytes.size());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(Path("out.lek")));
    }
    // As many attributes as a real file could want are read.
    Write("fine.kvtml", ManyAttributes(1000));
    EXPECT_EQ(RunConvert(dir.path(), "fine.kvtml fine.lek").status, 0);
}

TEST_F(HostileInputTest, NoTextIsLostWithoutAWord)
{
    // Text around markup inside <text> is kept; an outside entity is never read, and said so.
    Write("markup.kvtml", KvtmlEntry("Hund <b>fett</b> Katze", "dog <i>cat</i>"));
    const TRun markup = RunConvert(dir.path(), "markup.kvtml markup.lek");
    ASSERT_EQ(markup.status, 0) << markup.err;
    EXPECT_EQ(Read("markup.lek"), "markup\r\nHund fett Katze^dog cat^\r\n");
    EXPECT_NE(markup.err.find("Auszeichnung in Texten (2-mal): ihr Text wurde übernommen"), std::string::npos)
        << markup.err;

    Write("secret.txt", "GEHEIM");
    Write("outside.kvtml",
          KvtmlEntry("vor &ext; nach", "x &undeclared; y",
                     "<!DOCTYPE kvtml SYSTEM \"kvtml2.dtd\" [\n<!ENTITY ext SYSTEM \"secret.txt\">\n]>\n"));
    const TRun outside = RunConvert(dir.path(), "outside.kvtml outside.lek");
    ASSERT_EQ(outside.status, 0) << outside.err;
    EXPECT_EQ(Read("outside.lek"), "outside\r\nvor  nach^x  y^\r\n");
    EXPECT_NE(outside.err.find(
                  "Entitäten, die der Umwandler nicht auflöst (2), fehlen im Text: SYSTEM „secret.txt“ "
                  "(Zeile 5), &undeclared; (Zeile 5)."),
              std::string::npos)
        << outside.err;
}

TEST_F(HostileInputTest, EndlessAndHugeInputCostsAboutItsSize)
{
    // /dev/zero as a table never ends: the first NUL does.
    const TRun zero = RunConvert(dir.path(), "--from csv - out.lek", "/dev/zero", std::size_t(16) << 20);
    EXPECT_EQ(zero.status, 1);
    EXPECT_NE(zero.err.find("Standardeingabe, Zeile 1, Spalte 1: ein NUL-Zeichen"), std::string::npos)
        << zero.err;

    // One text of 32 MB, and a table of as much: at most three times the larger of input and
    // output.
    const std::size_t size = std::size_t(32) << 20;
    const std::string big(size, 'a');
    Write("node.kvtml", KvtmlEntry("wort", big));
    const TRun node = RunConvert(dir.path(), "node.kvtml node.lek", "/dev/null", 3 * size);
    ASSERT_EQ(node.status, 0) << node.err;
    EXPECT_EQ(fs::file_size(Path("node.lek")), size + std::string("node\r\nwort^^\r\n").size());
    const TRun back = RunConvert(dir.path(), "node.lek node2.kvtml", "/dev/null", 3 * size);
    ASSERT_EQ(back.status, 0) << back.err;

    std::string table;
    table.reserve(size + 64);
    while (table.size() < size)
        table += "Haus;house;;Lektion\r\n";
    Write("big.csv", table);
    const TRun csv = RunConvert(dir.path(), "big.csv big.lek", "/dev/null", 3 * size);
    ASSERT_EQ(csv.status, 0) << csv.err;
}

TEST_F(HostileInputTest, NoNewFileInAFolderWithoutWriteBitsEvenForRoot)
{
    Write("in.csv", "Haus,house\n");
    fs::create_directory(Path("locked"));
    ASSERT_EQ(::chmod(Path("locked").c_str(), 0555), 0);
    const TRun r = RunConvert(dir.path(), "in.csv locked/out.lek");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("locked/out.lek: Datei kann nicht erstellt werden (der Ordner ist schreibgeschützt)."),
        std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(Path("locked/out.lek")));
    ::chmod(Path("locked").c_str(), 0755);
}

} // namespace
