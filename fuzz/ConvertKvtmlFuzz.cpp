// Reads arbitrary bytes as KVTML (1.0 and 2.0), for a lesson file and for CSV. Whatever reads
// must be what a lesson file can hold, no more text than entities may make of the input, and
// written as KVTML and read again (or written as a lesson file and read again) it must give
// the same lessons and entries.

#include "ConvertFuzz.h"

#include <cstdint>

namespace {

bool Read(std::string_view bytes, TVocabDocument &doc, TReadOptions options = {})
{
    TFuzzSource in(bytes);
    TIntake intake(doc.Encoding(), true);
    TNotes notes;
    try {
        ReadKvtml(in.Source(), doc, options, intake, notes);
        return true;
    } catch (const EConvertError &) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    TVocabDocument utf8(TEncoding::Utf8);
    if (Read(bytes, utf8)) {
        CheckHoldable(utf8);
        // Entities never make the text much more than the input.
        std::size_t text = 0;
        for (std::uint32_t e = 0; e < utf8.EntryCount(); ++e)
            text += utf8.EntryLine(e).size();
        for (const auto &lesson : utf8.Lessons())
            text += lesson.name.size();
        FuzzCheck(text <= 8 * size + (std::size_t(1) << 21));
    }

    TVocabDocument doc(TEncoding::Windows1252);
    TReadOptions split;
    split.split = QStringLiteral(";");
    if (!Read(bytes, doc, size % 2 ? split : TReadOptions{}))
        return 0;
    CheckHoldable(doc);

    std::string kvtmlText;
    TStringSink kvtml(kvtmlText);
    WriteKvtml(doc, kvtml, "fuzz");
    TVocabDocument again(TEncoding::Windows1252);
    FuzzCheck(Read(kvtmlText, again));
    FuzzCheck(SameDocument(doc, again));

    std::string lekText;
    TStringSink lek(lekText);
    WriteLek(doc, lek);
    TFuzzSource lekIn(lekText);
    TVocabDocument fromLek(TEncoding::Windows1252);
    TIntake intake(TEncoding::Windows1252, true);
    TNotes notes;
    ReadLek(lekIn.Source(), fromLek, {}, intake, notes);
    FuzzCheck(SameDocument(doc, fromLek));
    return 0;
}
