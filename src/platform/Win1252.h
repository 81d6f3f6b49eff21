#pragma once

// The one conversion between the program's Windows-1252 bytes and Unicode. Every control
// shows and returns text through it.

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

// The Unicode character a Windows-1252 byte stands for. The five bytes Windows-1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so
// they round-trip unchanged.
char16_t W1252ToUnicode(unsigned char byte);

// The byte for a Unicode character, or '?' when Windows-1252 cannot hold it.
char W1252FromUnicode(char32_t ch);

QString W1252ToQString(std::string_view bytes);
// A character outside Windows-1252 (a surrogate pair counts as one) becomes a single '?'.
std::string QStringToW1252(QStringView text);

// For messages, which are UTF-8.
inline QString Utf8ToQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
