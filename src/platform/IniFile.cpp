#include "platform/IniFile.h"

#include "platform/AppPaths.h"
#include "platform/Compare.h"
#include "platform/Hex.h"

#include "files/ReadFile.h"
#include "files/SafeWrite.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

EIniFileException::EIniFileException(const fs::path &path)
    : Exception("nach " + fs::absolute(path).string() + " kann nicht geschrieben werden")
{}

namespace {

// The value arrives through a buffer of 1024 bytes with its terminating zero.
constexpr std::size_t kMaxValue = 1023;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One line of the file: its text and where it ends (the terminator is kept as it was).
struct Line {
    std::size_t begin; // first byte of the text
    std::size_t end;   // one past the text, before the terminator
    std::size_t next;  // first byte of the following line

    std::string_view text(const std::string &bytes) const
    {
        return std::string_view(bytes).substr(begin, end - begin);
    }
};

std::vector<Line> splitLines(const std::string &bytes)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t lf = bytes.find('\n', pos);
        const std::size_t next = lf == std::string::npos ? bytes.size() : lf + 1;
        std::size_t end = lf == std::string::npos ? bytes.size() : lf;
        if (end > pos && bytes[end - 1] == '\r')
            --end;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key value, trimmed
};

Parsed parse(std::string_view text)
{
    const std::string_view t = trimmed(text);
    if (t.empty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        const std::size_t close = t.rfind(']');
        if (close != std::string_view::npos)
            return {Kind::Section, trimmed(t.substr(1, close - 1)), {}};
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return {};
    return {Kind::Key, trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1))};
}

// Where a key sits in the file, if anywhere: the first section of that name, and in it the
// first key of that name.
struct Location {
    std::optional<std::size_t> section; // line index of the section head
    std::optional<std::size_t> key;     // line index of the key line
    std::size_t lastContent = 0;        // last non-blank line of the section
};

Location locate(const std::string &bytes, const std::vector<Line> &lines, const std::string &section,
                const std::string &key)
{
    Location loc;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = parse(lines[i].text(bytes));
        if (!loc.section) {
            if (p.kind == Kind::Section && SameNameIgnoreCase(p.name, section)) {
                loc.section = i;
                loc.lastContent = i;
            }
            continue;
        }
        if (p.kind == Kind::Section)
            break;
        if (!trimmed(lines[i].text(bytes)).empty())
            loc.lastContent = i;
        if (p.kind == Kind::Key && SameNameIgnoreCase(p.name, key)) {
            loc.key = i;
            break;
        }
    }
    return loc;
}

std::string_view unquoted(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Ends a last line that has no LF with CR LF, so that what follows starts a line of its own:
// a lone CR there (which splitLines keeps inside the line) only needs its LF.
void endLine(std::string &out)
{
    if (out.empty() || out.back() == '\n')
        return;
    out += out.back() == '\r' ? "\n" : "\r\n";
}

void removeFolders(const std::vector<fs::path> &made)
{
    for (std::size_t i = made.size(); i-- > 0;) // innermost first
        ::rmdir(made[i].c_str());
}

// Makes the missing folders above a new settings file, private as the base directory rules
// ask; the ones made are returned, the innermost last, so that a failed write can take them away.
std::optional<std::vector<fs::path>> makeFolders(const fs::path &folder)
{
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path f = folder; !f.empty() && !fs::exists(f, ec); f = f.parent_path()) {
        missing.push_back(f);
        if (f == f.parent_path())
            break;
    }
    std::reverse(missing.begin(), missing.end()); // outermost first
    std::vector<fs::path> made;
    for (const fs::path &f : missing) {
        if (::mkdir(f.c_str(), 0700) != 0 && errno != EEXIST) {
            removeFolders(made);
            return std::nullopt;
        }
        made.push_back(f);
    }
    return made;
}

} // namespace

std::int32_t IniStrToIntDef(std::string t, std::int32_t def)
{
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t.replace(0, 2, "$");
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    if (i < t.size() && t[i] == '$') {
        ++i;
        if (i == t.size())
            return def;
        std::uint64_t v = 0;
        for (; i < t.size(); ++i) {
            const int d = HexDigit(t[i]);
            if (d < 0)
                return def;
            v = v * 16 + static_cast<unsigned>(d);
            if (v > 0xFFFFFFFFu)
                return def;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i == t.size())
        return def;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return def;
        v = v * 10 + (t[i] - '0');
        if (v > 2147483648LL)
            return def;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return def;
    return static_cast<std::int32_t>(v);
}

TIniFile::TIniFile(const fs::path &path) : TIniFile(path, SettingsDefaultsFor(path)) {}

TIniFile::TIniFile(const fs::path &path, const fs::path &defaults) : FPath(path), FDefaults(defaults) {}

std::string TIniFile::ReadString(const std::string &section, const std::string &key,
                                 const std::string &def) const
{
    std::string bytes;
    std::string result = def;
    TReadResult read = ReadFileBytes(FPath, bytes);
    if (read == TReadResult::Missing && !FDefaults.empty())
        read = ReadFileBytes(FDefaults, bytes);
    if (read == TReadResult::Read) {
        const std::vector<Line> lines = splitLines(bytes);
        const Location loc = locate(bytes, lines, section, key);
        if (loc.key) {
            const Line &l = lines[*loc.key];
            result = std::string(unquoted(parse(l.text(bytes)).value));
        }
    }
    if (result.size() > kMaxValue)
        result.resize(kMaxValue);
    return result;
}

std::int32_t TIniFile::ReadInteger(const std::string &section, const std::string &key, std::int32_t def) const
{
    return IniStrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(const std::string &section, const std::string &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string &section, const std::string &key, const std::string &value)
{
    std::string bytes;
    const TReadResult read = ReadFileBytes(FPath, bytes);
    if (PresentButUnread(read))
        throw EIniFileException(FPath); // there, but unreadable: never replace what we cannot see
    // A new own settings file starts from the defaults (an unreadable one gives none).
    if (read == TReadResult::Missing && !FDefaults.empty() && !ReadWholeFile(FDefaults, bytes))
        bytes.clear();

    const std::vector<Line> lines = splitLines(bytes);
    const Location loc = locate(bytes, lines, section, key);
    std::string out;
    if (loc.key) {
        // Keep the key's spelling as it stands in the file; replace the value only.
        const Line &l = lines[*loc.key];
        const Parsed p = parse(l.text(bytes));
        out = bytes.substr(0, l.begin) + std::string(p.name) + "=" + value + bytes.substr(l.end);
    } else if (loc.section) {
        const Line &l = lines[loc.lastContent];
        out = bytes.substr(0, l.next);
        endLine(out);
        out += key + "=" + value + "\r\n" + bytes.substr(l.next);
    } else {
        out = bytes;
        endLine(out);
        out += "[" + section + "]\r\n" + key + "=" + value + "\r\n";
    }

    if (out == bytes && read == TReadResult::Read) {
        if (!CanWriteWholeFile(FPath, true))
            throw EIniFileException(FPath);
        return;
    }
    std::vector<fs::path> made;
    if (read == TReadResult::Missing && !FDefaults.empty()) {
        auto folders = makeFolders(FPath.parent_path());
        if (!folders)
            throw EIniFileException(FPath);
        made = std::move(*folders);
    }
    if (!WriteWholeFile(FPath, out, true)) {
        removeFolders(made);
        throw EIniFileException(FPath);
    }
}

void TIniFile::WriteInteger(const std::string &section, const std::string &key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string &section, const std::string &key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}
