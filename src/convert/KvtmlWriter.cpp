// Writing KVTML 2.0: two identifiers ("Vokabel", "Bedeutungen"), one entry per entry of the
// document with a translation for each, and a container for each lesson. Written piece by
// piece into the sink, UTF-8 straight from the document's bytes, so that a text of any size
// costs no copy of itself.

#include "convert/Formats.h"

#include "platform/Win1252.h"

namespace {

class TStringSink : public TSink {
public:
    explicit TStringSink(std::string &s) : FS(s) {}
    void Put(std::string_view bytes) override { FS.append(bytes); }

private:
    std::string &FS;
};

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

} // namespace

void WriteKvtml(const TVocabDocument &doc, TSink &out, const std::string &title)
{
    TXmlOut xml(out, doc.Encoding());
    xml.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">\n"
            "<kvtml version=\"2.0\">\n"
            " <information>\n"
            "  <generator>merkwerk-convert</generator>\n");
    // The title comes from a file name (UTF-8) whatever the document's encoding.
    std::string titleText;
    {
        TStringSink sink(titleText);
        TXmlOut t(sink, TEncoding::Utf8);
        t.Text(title);
    }
    xml.Raw("  <title>");
    xml.Raw(titleText);
    xml.Raw("</title>\n"
            " </information>\n"
            " <identifiers>\n"
            "  <identifier id=\"0\">\n"
            "   <name>Vokabel</name>\n"
            "  </identifier>\n"
            "  <identifier id=\"1\">\n"
            "   <name>Bedeutungen</name>\n"
            "  </identifier>\n"
            " </identifiers>\n"
            " <entries>\n");
    TEntryView entry;
    std::string meanings;
    for (std::uint32_t e = 0; e < doc.EntryCount(); ++e) {
        TVocabDocument::ReadLine(doc.EntryLine(e), entry);
        const std::string id = std::to_string(e);
        xml.Raw("  <entry id=\"");
        xml.Raw(id);
        xml.Raw("\">\n   <translation id=\"0\">\n");
        xml.Element("    ", "text", entry.word);
        if (!entry.remark.empty())
            xml.Element("    ", "comment", entry.remark);
        xml.Raw("   </translation>\n   <translation id=\"1\">\n");
        meanings.clear();
        for (const std::string_view m : entry.meanings) {
            if (!meanings.empty())
                meanings.push_back('\n');
            meanings.append(m);
        }
        xml.Element("    ", "text", meanings);
        xml.Raw("   </translation>\n  </entry>\n");
    }
    xml.Raw(" </entries>\n <lessons>\n");
    for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
        xml.Raw("  <container>\n");
        xml.Element("   ", "name", lesson.name);
        xml.Raw("   <inpractice>true</inpractice>\n");
        for (const std::uint32_t e : lesson.entries) {
            xml.Raw("   <entry id=\"");
            xml.Raw(std::to_string(e));
            xml.Raw("\"/>\n");
        }
        xml.Raw("  </container>\n");
    }
    xml.Raw(" </lessons>\n</kvtml>\n");
}
