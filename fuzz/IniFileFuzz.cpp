// Reads arbitrary bytes as the settings file, then reads and writes keys with any section, key
// and value text. Reading never fails and never gives more than 1023 bytes; a write of a value
// without line breaks changes no other key; a plain value written reads back as it was
// written, from the same object and from a fresh one.
//
// A plain value, section and key are those the profile functions keep as they are: no line
// break or NUL, no blank at either end, no quotes around the value, a section without "]" and
// a key without "=", neither starting with ";" or "[" nor empty. The file itself may hold
// anything.

#include "platform/Compare.h"
#include "platform/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A folder of our own, on a memory file system where there is one: saves sync to the disk.
const fs::path &Folder()
{
    static const fs::path folder = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "merkwerk-ini-fuzz-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr);
        return fs::path(pattern);
    }();
    return folder;
}

bool Blank(char c)
{
    return c == ' ' || c == '\t';
}

bool PlainText(std::string_view s)
{
    if (s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    return s.empty() || (!Blank(s.front()) && !Blank(s.back()));
}

bool PlainName(std::string_view s, char forbidden)
{
    return !s.empty() && PlainText(s) && s.find(forbidden) == std::string_view::npos && s.front() != ';' &&
           s.front() != '[';
}

bool PlainValue(std::string_view s)
{
    if (!PlainText(s) || s.size() > 1023)
        return false;
    return !(s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const fs::path path = Folder() / "vokabel.ini";
    fs::remove(path);
    const std::string file = in.ConsumeRandomLengthString(4096);
    if (!file.empty() || in.ConsumeBool())
        std::ofstream(path, std::ios::binary) << file;

    TIniFile ini(path);
    while (in.remaining_bytes() > 0) {
        const std::string section = in.ConsumeRandomLengthString(24);
        const std::string key = in.ConsumeRandomLengthString(24);
        const std::string value = in.ConsumeRandomLengthString(1100);
        const std::string otherSection = in.ConsumeRandomLengthString(24);
        const std::string otherKey = in.ConsumeRandomLengthString(24);

        const std::string read = ini.ReadString(section, key, "\x01");
        Check(read.size() <= 1023);
        (void)ini.ReadInteger(section, key, 7);
        (void)ini.ReadBool(section, key, true);
        const std::string other = ini.ReadString(otherSection, otherKey, "\x01");

        const std::string text =
            in.ConsumeBool() ? value : std::to_string(in.ConsumeIntegral<std::int32_t>());
        bool written = true;
        try {
            ini.WriteString(section, key, text);
        } catch (const EIniFileException &) {
            written = false;
        }
        Check(written); // the file is ours and may always be written
        const bool plain = PlainName(section, ']') && PlainName(key, '=');
        // A value with a line break writes lines of its own (as the profile functions do); the
        // program writes numbers only, so only values that stay one line must keep the rest.
        if (plain && PlainText(text) && PlainName(otherSection, ']') && PlainName(otherKey, '=') &&
            !(SameNameIgnoreCase(section, otherSection) && SameNameIgnoreCase(key, otherKey)))
            Check(ini.ReadString(otherSection, otherKey, "\x01") == other);
        if (plain) {
            const std::string back = ini.ReadString(section, key, "\x01");
            Check(!PlainValue(text) || back == text);
            Check(TIniFile(path).ReadString(section, key, "\x01") == back);
        }
    }
    return 0;
}
