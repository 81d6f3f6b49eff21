// KVTML files and tables as the windows open them: which files are converted (by name and
// first bytes), and that the conversion in memory is the converter's own, bytes and notes.

#include "convert/InMemory.h"
#include "Bytes.h"
#include "KvtmlSample.h"
#include "TempDir.h"
#include "convert/Convert.h"
#include "lessons/Lessons.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Name and content must both fit: the same kKvtml is converted as a.kvtml but not as a.lek, and
// lesson text under .kvtml, .txt or .csv stays a lesson file.
TEST(ConvertedFormatOf, ByNameAndFirstBytes)
{
    TempDir dir;
    const struct {
        const char *name;
        // A std::string can hold NUL bytes. The UTF-16 case passes its length, 6, because the
        // literal alone would end at the first NUL, after three bytes.
        std::string bytes;
        // std::nullopt means the file is not to be converted.
        std::optional<TFormat> format;
    } cases[] = {
        {"a.kvtml", kKvtml, TFormat::Kvtml},
        {"B.KVTML", "\xEF\xBB\xBF \r\n<kvtml version=\"2.0\"/>", TFormat::Kvtml},
        {"u16.kvtml", std::string("\xFF\xFE<\0k\0", 6), TFormat::Kvtml},
        {"a.csv", "Hund;dog\r\nKatze;cat\r\n", TFormat::Csv},
        {"b.Csv", "Hund,dog", TFormat::Csv},
        {"a.tsv", "Hund\tdog\n", TFormat::Tsv},
        {"a.txt", "Hund\tdog\n", TFormat::Tsv},
        // Lesson files, whatever their names say.
        {"a.lek", kKvtml, std::nullopt},
        {"tiere", "Hund;dog\r\n", std::nullopt},
        {"lektion.kvtml", "Tiere\r\nHund^dog^\r\n", std::nullopt},
        {"Farben.txt", "Farben\r\nrot^red^\r\n", std::nullopt},
        {"zwei.csv", "A\r\n\r\nB\r\nHund, Katze^dog, cat^\r\n", std::nullopt},
        {"name.txt", "Nur ein Name\r\n", std::nullopt},
        {"leer.csv", "", std::nullopt},
    };
    for (const auto &c : cases) {
        WriteBytes(dir.path() / c.name, c.bytes);
        EXPECT_EQ(ConvertedFormatOf(dir.path() / c.name), c.format) << c.name;
    }
    // Not there: the lesson file's reading says so, with its own message.
    EXPECT_EQ(ConvertedFormatOf(dir.path() / "fehlt.csv"), std::nullopt);
}

// The text and the notes are what merkwerk-convert writes and says for the same file.
TEST(ConvertToLessonText, TheConvertersOwnBytesAndNotes)
{
    TempDir dir;
    const struct {
        const char *name;
        std::string bytes;
        TFormat format;
        // Lesson names in the order expected in the text. t.csv takes them from its fourth column;
        // w.tsv has no such column, so its lesson is named after the file.
        std::vector<std::string> lessons;
    } cases[] = {
        {"k.kvtml", kKvtml, TFormat::Kvtml, {"Haus", "k"}},
        {"t.csv",
         "Hund,dog,,Tiere\r\nKatze,\"cat\nkitty\",klein,Tiere\r\nrot,red,,Farben\r\n",
         TFormat::Csv,
         {"Tiere", "Farben"}},
        {"w.tsv", "Haus\thouse\nBaum\ttree\n", TFormat::Tsv, {"w"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path in = dir.path() / c.name;
        WriteBytes(in, c.bytes);
        TConvertOptions options;
        options.input = in.string();
        // Appending to the whole name (t.csv.lek) gives each case an output of its own beside its
        // input.
        options.output = (dir.path() / (std::string(c.name) + ".lek")).string();
        // Has to run before the comparison below, which reads the file it writes. No format is set
        // here, while the call in memory is given one.
        const TConvertResult written = Convert(options);
        const TConverted converted = ConvertToLessonText(in, c.format);
        EXPECT_EQ(converted.text, ReadBytes(options.output));
        EXPECT_EQ(converted.notes, written.notes);
        // Loading the text into TLessons shows that it also reads as a lesson file.
        TLessons lessons;
        lessons.SetText(converted.text);
        EXPECT_EQ(lessons.GetLessonNames(), c.lessons);
    }
    // The inputs written in the loop are still in dir and are used again from here on.
    EXPECT_EQ(ConvertToLessonText(dir.path() / "k.kvtml", TFormat::Kvtml).notes.size(), 1u) << "the caret";
    const TConverted tsv = ConvertToLessonText(dir.path() / "w.tsv", TFormat::Tsv);
    EXPECT_EQ(tsv.text, "w\r\nHaus^house^\r\nBaum^tree^\r\n");
    // Only the file name appears, not its folder, and no line break follows the last note.
    EXPECT_EQ(ConversionNotesText(dir.path() / "k.kvtml", {"eins", "zwei"}),
              "Beim Umwandeln von k.kvtml:\neins\nzwei");
}

TEST(ConvertToLessonText, RefusalsNameTheFile)
{
    TempDir dir;
    WriteBytes(dir.path() / "kaputt.kvtml",
               "<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\">\n<entries>\n</kvtml>\n");
    WriteBytes(dir.path() / "stern.csv", "Stern;star \xE2\x98\x86\r\n"); // a star Windows-1252 lacks
    for (const char *name : {"kaputt.kvtml", "stern.csv"}) {
        const fs::path path = dir.path() / name;
        try {
            // The dereference needs a recognised format: both files pass the check of name and
            // first bytes, so the refusal has to come from the conversion itself.
            ConvertToLessonText(path, *ConvertedFormatOf(path));
            ADD_FAILURE() << name << " converted";
        } catch (const EConvertError &e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    // The format is given by hand, since ConvertedFormatOf returns nullopt for a missing file.
    // Failing to open is EFOpenError, not the EConvertError caught above.
    EXPECT_THROW(ConvertToLessonText(dir.path() / "fehlt.csv", TFormat::Csv), EFOpenError);
}

} // namespace
