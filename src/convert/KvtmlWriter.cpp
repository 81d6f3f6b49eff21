// Writing KVTML 2.0: two identifiers ("Vokabel", "Bedeutungen"), one entry per entry of the
// document with a translation for each, and a container for each lesson. Written piece by
// piece into the sink, UTF-8 straight from the document's bytes, so that a text of any size
// costs no copy of itself.

#include "convert/Formats.h"

#include "platform/Win1252.h"

namespace {

class TXmlOut {
public:
    TXmlOut(TSink &sink, TEncoding encoding) : FSink(sink), FEncoding(encoding) {}
    ~TXmlOut() { FSink.Put(FBuffer); }
    TXmlOut(const TXmlOut &) = delete;
    TXmlOut &operator=(const TXmlOut &) = delete;

    void Raw(std::string_view s)
    {
        FBuffer.append(s);
        if (FBuffer.size() >= (std::size_t(1) << 16)) {
            FSink.Put(FBuffer);
            FBuffer.clear();
        }
    }

    // The document's bytes as XML text: escaped, and control characters as their pictures
    // (U+2401 to U+241F), which the reader turns back when it reads for a lesson file.
    void Text(std::string_view bytes)
    {
        const std::size_t n = bytes.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == '&')
                FBuffer.append("&amp;");
            else if (b == '<')
                FBuffer.append("&lt;");
            else if (b == '>')
                FBuffer.append("&gt;");
            else if (b < 0x20 && b != '\t' && b != '\n')
                AppendUtf8(FBuffer, 0x2400 + b);
            else if (b >= 0x80 && FEncoding == TEncoding::Windows1252)
                AppendUtf8(FBuffer, W1252ToUnicode(b));
            else if (b == 0xEF && i + 2 < n && bytes[i + 1] == '\xBF' &&
                     (bytes[i + 2] == '\xBE' || bytes[i + 2] == '\xBF')) {
                FBuffer.append("\xEF\xBF\xBD"); // U+FFFE and U+FFFF are no XML characters
                i += 2;
            } else {
                FBuffer.push_back(static_cast<char>(b)); // ASCII, or UTF-8 as it is
            }
            if (FBuffer.size() >= (std::size_t(1) << 16)) {
                FSink.Put(FBuffer);
                FBuffer.clear();
            }
        }
    }

    void Element(std::string_view indent, std::string_view tag, std::string_view bytes)
    {
        Raw(indent);
        Raw("<");
        Raw(tag);
        Raw(">");
        Text(bytes);
        Raw("</");
        Raw(tag);
        Raw(">\n");
    }

private:
    TSink &FSink;
    TEncoding FEncoding;
    std::string FBuffer;
};

// The meanings' text in the entry's one <text>, in the form asked for; false when "; " could
// not keep them apart and they stand as lines (a single one with a line break after it, so
// that the reader takes it as lines too).
bool MeaningsText(const std::vector<std::string_view> &meanings, TMeaningsForm form, std::string &text)
{
    const auto join = [&](std::string_view between) {
        text.clear();
        for (std::size_t i = 0; i < meanings.size(); ++i) {
            if (i > 0)
                text.append(between);
            text.append(meanings[i]);
        }
    };
    if (form != TMeaningsForm::Lines) {
        join("; ");
        if (convert_detail::ReadsBackAsSemicolons(text, meanings))
            return true;
    }
    join("\n");
    if (meanings.size() == 1 &&
        !(form == TMeaningsForm::Lines && convert_detail::ReadsBackAsSemicolons(text, meanings)))
        text.push_back('\n');
    return form == TMeaningsForm::Lines;
}

void Translation(TXmlOut &xml, std::string_view id, std::string_view text, std::string_view comment = {})
{
    xml.Raw("   <translation id=\"");
    xml.Raw(id);
    xml.Raw("\">\n");
    xml.Element("    ", "text", text);
    if (!comment.empty())
        xml.Element("    ", "comment", comment);
    xml.Raw("   </translation>\n");
}

void EntryStart(TXmlOut &xml, std::uint32_t id)
{
    xml.Raw("  <entry id=\"");
    xml.Raw(std::to_string(id));
    xml.Raw("\">\n");
}

} // namespace

void convert_detail::SplitAtSemicolons(std::string_view text, std::vector<std::string_view> &out)
{
    out.clear();
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(';', from);
        std::string_view piece =
            text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        while (!piece.empty() && piece.front() == ' ')
            piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ')
            piece.remove_suffix(1);
        if (!piece.empty())
            out.push_back(piece);
        if (at == std::string_view::npos)
            break;
        from = at + 1;
    }
}

bool convert_detail::ReadsBackAsSemicolons(std::string_view text,
                                           const std::vector<std::string_view> &meanings)
{
    thread_local std::vector<std::string_view> pieces;
    SplitAtSemicolons(text, pieces);
    return pieces == meanings;
}

void WriteKvtml(const TVocabDocument &doc, TSink &out, const std::string &title, const TKvtmlOptions &options)
{
    TXmlOut xml(out, doc.Encoding());
    xml.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">\n"
            "<kvtml version=\"2.0\">\n"
            " <information>\n"
            "  <generator>merkwerk-convert</generator>\n");
    // The title and the locale come from outside the document, in UTF-8.
    std::string titleText, localeText;
    {
        TStringSink titleSink(titleText), localeSink(localeText);
        TXmlOut t(titleSink, TEncoding::Utf8), l(localeSink, TEncoding::Utf8);
        t.Text(title);
        l.Text(options.locale);
    }
    xml.Raw("  <title>");
    xml.Raw(titleText);
    xml.Raw("</title>\n"
            " </information>\n"
            " <identifiers>\n"
            "  <identifier id=\"0\">\n"
            "   <name>");
    // The names by which the reader knows a file of ours again.
    xml.Raw(convert_detail::ownWordsIdentifier);
    xml.Raw("</name>\n"
            "   <locale>de</locale>\n"
            "  </identifier>\n"
            "  <identifier id=\"1\">\n"
            "   <name>");
    xml.Raw(convert_detail::ownMeaningsIdentifier);
    xml.Raw("</name>\n"
            "   <locale>");
    xml.Raw(localeText);
    xml.Raw("</locale>\n"
            "  </identifier>\n"
            " </identifiers>\n"
            " <entries>\n");
    const bool synonyms = options.meanings == TMeaningsForm::Synonyms;
    // With synonyms, an entry of several meanings takes as many ids, one after the other.
    std::vector<std::uint32_t> firstId;
    if (synonyms)
        firstId.reserve(doc.EntryCount() + 1);
    std::uint32_t id = 0;
    bool anyPair = false;
    TEntryView entry;
    std::string text;
    for (std::uint32_t e = 0; e < doc.EntryCount(); ++e) {
        TVocabDocument::ReadLine(doc.EntryLine(e), entry);
        if (synonyms)
            firstId.push_back(id);
        if (synonyms && entry.meanings.size() >= 2) {
            anyPair = true;
            for (const std::string_view m : entry.meanings) {
                EntryStart(xml, id++);
                Translation(xml, "0", entry.word, entry.remark);
                Translation(xml, "1", m);
                xml.Raw("  </entry>\n");
            }
            continue;
        }
        MeaningsText(entry.meanings, options.meanings, text);
        EntryStart(xml, id++);
        Translation(xml, "0", entry.word, entry.remark);
        Translation(xml, "1", text);
        xml.Raw("  </entry>\n");
    }
    if (synonyms)
        firstId.push_back(id);
    xml.Raw(" </entries>\n <lessons>\n");
    for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
        xml.Raw("  <container>\n");
        xml.Element("   ", "name", lesson.name);
        xml.Raw("   <inpractice>true</inpractice>\n");
        for (const std::uint32_t e : lesson.entries) {
            const std::uint32_t from = synonyms ? firstId[e] : e, to = synonyms ? firstId[e + 1] : e + 1;
            for (std::uint32_t i = from; i < to; ++i) {
                xml.Raw("   <entry id=\"");
                xml.Raw(std::to_string(i));
                xml.Raw("\"/>\n");
            }
        }
        xml.Raw("  </container>\n");
    }
    xml.Raw(" </lessons>\n");
    if (anyPair) {
        // As Parley links synonyms: each meaning with the next, in the meanings' language.
        xml.Raw(" <synonym>\n");
        for (std::uint32_t e = 0; e < doc.EntryCount(); ++e) {
            for (std::uint32_t i = firstId[e]; i + 1 < firstId[e + 1]; ++i) {
                xml.Raw("  <pair>\n   <entry id=\"");
                xml.Raw(std::to_string(i));
                xml.Raw("\"/>\n   <translation id=\"1\"/>\n   <entry id=\"");
                xml.Raw(std::to_string(i + 1));
                xml.Raw("\"/>\n   <translation id=\"1\"/>\n  </pair>\n");
            }
        }
        xml.Raw(" </synonym>\n");
    }
    xml.Raw("</kvtml>\n");
}

void KvtmlWriteNotes(const TVocabDocument &doc, const TKvtmlOptions &options, TNotes &notes)
{
    if (options.meanings == TMeaningsForm::Lines)
        return;
    std::size_t count = 0;
    std::string names;
    TEntryView entry;
    std::string text;
    for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
        for (const std::uint32_t e : lesson.entries) {
            TVocabDocument::ReadLine(doc.EntryLine(e), entry);
            if (options.meanings == TMeaningsForm::Synonyms && entry.meanings.size() >= 2)
                continue;
            if (MeaningsText(entry.meanings, options.meanings, text))
                continue;
            if (count++ < 3)
                names += (names.empty() ? "" : ", ") + QuotedDocumentText(doc.Encoding(), entry.word) +
                         " (Lektion " + QuotedDocumentText(doc.Encoding(), lesson.name) + ")";
        }
    }
    if (count > 0)
        notes.push_back(
            "Warnung: Einträge, deren Bedeutungen „; “ nicht auseinanderhält (" + std::to_string(count) +
            "; eine Bedeutung mit „;“, mit Leerzeichen am Anfang oder Ende, oder nur aus Leerzeichen): " +
            names + (count > 3 ? ", …" : "") +
            "; sie stehen als Zeilen in ihrem Text, die Merkwerk genau so zurückliest (KDEs Trainer "
            "zeigen dort Leerzeichen).");
}
