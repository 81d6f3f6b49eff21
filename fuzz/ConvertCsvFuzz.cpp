// Reads arbitrary bytes as CSV and as TSV. Whatever reads must be what a lesson file can
// hold; written as CSV and read again it must give the same lessons and entries (unless two
// lessons share a name, which CSV cannot keep apart).

#include "ConvertFuzz.h"

#include <cstdint>
#include <set>

namespace {

bool Read(std::string_view bytes, TVocabDocument &doc, bool tabs)
{
    TFuzzSource in(bytes);
    TIntake intake(doc.Encoding(), true);
    TNotes notes;
    try {
        ReadCsv(in.Source(), doc, {}, intake, notes, tabs);
        return true;
    } catch (const EConvertError &) {
        return false;
    }
}

bool NamesDiffer(const TVocabDocument &doc)
{
    std::set<std::string> names;
    for (const auto &lesson : doc.Lessons()) {
        if (!names.insert(lesson.name).second)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (const bool tabs : {false, true}) {
        TVocabDocument doc(TEncoding::Windows1252);
        if (!Read(bytes, doc, tabs))
            continue;
        CheckHoldable(doc);
        TVocabDocument utf8(TEncoding::Utf8);
        FuzzCheck(Read(bytes, utf8, tabs)); // the code page makes no other error
        CheckHoldable(utf8);
        if (!NamesDiffer(doc))
            continue;
        std::string csvText;
        TStringSink csv(csvText);
        WriteCsv(doc, csv);
        TVocabDocument again(TEncoding::Windows1252);
        FuzzCheck(Read(csvText, again, false));
        FuzzCheck(SameDocument(doc, again));
    }
    return 0;
}
