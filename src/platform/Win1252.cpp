/*
 * Converts one character at a time through a 32-entry table, indexed towards Unicode and searched
 * towards bytes; the string functions loop over the single-character ones.
 */
#include "platform/Win1252.h"

#include <array>

namespace {

// 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t W1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

char W1252FromUnicode(char32_t ch)
{
    // Codes 0x80 to 0x9F must go on to the table: 0x81 is found there and keeps its value, while
    // 0x80 is not and becomes '?'.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

QString W1252ToQString(std::string_view bytes)
{
    // The buffer starts uninitialized, and the loop fills it exactly: each byte gives one 16-bit
    // unit.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *dst = out.data();
    for (const char c : bytes)
        *dst++ = QChar(W1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string QStringToW1252(QStringView text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t code = c.unicode();
        // The bounds test comes before the look ahead; a surrogate without its partner goes
        // through alone and becomes '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        }
        out.push_back(W1252FromUnicode(code));
    }
    return out;
}
