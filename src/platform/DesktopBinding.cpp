#include "platform/DesktopBinding.h"

#include "platform/Registry.h"
#include "platform/Win1252.h"
#include "platform/XdgPaths.h"

#include "files/OwnMarks.h"
#include "files/ReadFile.h"
#include "files/SafeWrite.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr const char *kIconName = "application-x-merkwerk-lektion";

// A card with ruled lines and a bookmark: a lesson file.
constexpr const char *kIconSvg =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <rect x="8" y="4" width="32" height="40" rx="3" fill="#fdf6e3" stroke="#586e75" stroke-width="2"/>
  <path d="M14 14h20M14 20h20M14 26h20M14 32h12" stroke="#268bd2" stroke-width="2" stroke-linecap="round"/>
  <path d="M30 4v12l4-3 4 3V4z" fill="#dc322f"/>
</svg>
)";

struct Binding {
    std::string typeName; // Windows-1252
    std::string program;  // the executable's path bytes
};

std::optional<std::string> defaultValue(TRegistry &reg, HKEY parent, const std::string &subKey)
{
    const auto key = reg.OpenKey(parent, subKey, RegAccess::Read);
    if (!key)
        return std::nullopt;
    auto value = reg.ReadStringValue(*key, "");
    reg.CloseKey(*key);
    return value;
}

// The program of an open command as written by the registration: "<path>" "%1".
std::string programOf(std::string command)
{
    for (std::string_view tail : {" \"%1\"", " %1"}) {
        if (command.size() >= tail.size() &&
            command.compare(command.size() - tail.size(), tail.size(), tail) == 0) {
            command.resize(command.size() - tail.size());
            break;
        }
    }
    if (command.size() >= 2 && command.front() == '"' && command.back() == '"')
        return command.substr(1, command.size() - 2);
    return command;
}

// The binding as the shell follows it, or nothing when it is not complete.
std::optional<Binding> readBinding()
{
    TRegistry reg;
    const auto progId = defaultValue(reg, HKEY_CLASSES_ROOT, ".lek");
    if (!progId || progId->empty())
        return std::nullopt;
    std::string verb = defaultValue(reg, HKEY_CLASSES_ROOT, *progId + "\\shell").value_or("");
    if (verb.empty())
        verb = "open";
    const auto command = defaultValue(reg, HKEY_CLASSES_ROOT, *progId + "\\shell\\" + verb + "\\command");
    if (!command || programOf(*command).empty())
        return std::nullopt;
    return Binding{defaultValue(reg, HKEY_CLASSES_ROOT, *progId).value_or(""), programOf(*command)};
}

std::string xmlEscaped(const std::string &utf8)
{
    std::string out;
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // XML holds no control characters but tab and line ends.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out.push_back(c);
        }
    }
    return out;
}

std::string mimePackage(const Binding &b)
{
    const std::string comment = W1252ToQString(b.typeName).toUtf8().toStdString();
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") +
           kLekMimeType + "\">\n    <comment>" + xmlEscaped(comment) + "</comment>\n    <icon name=\"" +
           kIconName + "\"/>\n    <glob pattern=\"*.lek\"/>\n  </mime-type>\n</mime-info>\n";
}

std::string desktopEntry(const std::string &program)
{
    return std::string("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Merkwerk\n"
                       "Exec=") +
           DesktopExecArgument(program) + " %f\n" + "Icon=" + kIconName + "\n" + "MimeType=" + kLekMimeType +
           ";\n" + "NoDisplay=true\n" + "Terminal=false\n";
}

// What one step of the mirror did. Failed: a file that should be there could not be written
// (what was there stays, and no folder made for it is left).
enum class TSync { Same, Changed, Failed };

// Writes or removes one file unless it already is as wanted. Folders made for it are marked
// as the program's; a removal, or a write that failed, takes away those left empty. A removal
// that fails is passed over: the next call tries again.
TSync syncFile(const fs::path &path, const std::optional<std::string> &wanted)
{
    std::error_code ec;
    std::string current;
    const bool exists = ReadWholeFile(path, current);
    if (!wanted) {
        if (!exists || !fs::remove(path, ec))
            return TSync::Same;
        RemoveOwnFolders(path.parent_path());
        return TSync::Changed;
    }
    if (exists && current == *wanted)
        return TSync::Same;
    if (!CreateOwnFolders(path.parent_path()))
        return TSync::Failed;
    if (WriteWholeFile(path, *wanted, false))
        return TSync::Changed;
    RemoveOwnFolders(path.parent_path());
    return TSync::Failed;
}

// A symbolic link at link pointing at target, or no link.
TSync syncLink(const fs::path &link, const std::optional<std::string> &target)
{
    std::error_code ec;
    const bool isLink = fs::is_symlink(link, ec);
    if (!target) {
        if (!isLink || !fs::remove(link, ec))
            return TSync::Same;
        RemoveOwnFolders(link.parent_path());
        return TSync::Changed;
    }
    if (isLink && fs::read_symlink(link, ec) == fs::path(*target))
        return TSync::Same;
    if (!CreateOwnFolders(link.parent_path()))
        return TSync::Failed;
    const fs::path temp = link.parent_path() / ("." + link.filename().string() + ".tmp");
    fs::remove(temp, ec);
    fs::create_symlink(*target, temp, ec);
    if (!ec)
        fs::rename(temp, link, ec);
    if (!ec)
        return TSync::Changed;
    fs::remove(temp, ec);
    RemoveOwnFolders(link.parent_path());
    return TSync::Failed;
}

// mimeapps.list with the default-application line for lesson files set to desktopId or, when
// that is empty, removed; every other line stays as it is.
std::string withDefaultApp(const std::string &bytes, const std::string &desktopId)
{
    const bool set = !desktopId.empty();
    const std::string section = "[Default Applications]";
    const std::string prefix = std::string(kLekMimeType) + "=";
    const std::string line = prefix + desktopId + ";";

    struct Line {
        std::string text, end;
    };
    std::vector<Line> lines;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t lf = bytes.find('\n', pos);
        const std::size_t stop = lf == std::string::npos ? bytes.size() : lf;
        lines.push_back({bytes.substr(pos, stop - pos), lf == std::string::npos ? "" : "\n"});
        pos = stop + 1;
    }
    std::optional<std::size_t> head, last, found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &t = lines[i].text;
        if (!t.empty() && t.front() == '[') {
            if (head)
                break;
            if (t == section)
                head = last = i;
            continue;
        }
        if (!head)
            continue;
        if (!t.empty())
            last = i;
        if (t.compare(0, prefix.size(), prefix) == 0) {
            found = i;
            break;
        }
    }
    if (found) {
        if (set)
            lines[*found].text = line;
        else
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*found));
    } else if (set && head) {
        lines[*last].end = "\n";
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*last) + 1, Line{line, "\n"});
    } else if (set) {
        if (!lines.empty())
            lines.back().end = "\n";
        lines.push_back({section, "\n"});
        lines.push_back({line, "\n"});
    }
    std::string out;
    for (const auto &l : lines)
        out += l.text + l.end;
    return out;
}

constexpr std::string_view kEmptyDefaults = "[Default Applications]\n";

TSync syncDefaultApp(const std::string &desktopId)
{
    const bool set = !desktopId.empty();
    const fs::path path = XdgConfigHome() / "mimeapps.list";
    std::string current;
    const TReadResult read = ReadFileBytes(path, current);
    // Other programs' associations we cannot read must not be replaced by ours alone.
    if (PresentButUnread(read) || (read == TReadResult::Missing && !set))
        return TSync::Same;
    const std::string wanted = withDefaultApp(current, desktopId);
    if (read == TReadResult::Read && wanted == current)
        return TSync::Same;
    if (!set && wanted == kEmptyDefaults && IsOwn(path)) {
        // Made by the program and holding nothing else: taken away again.
        std::error_code ec;
        if (!fs::remove(path, ec))
            return TSync::Same;
        RemoveOwnFolders(path.parent_path());
        return TSync::Changed;
    }
    if (!CreateOwnFolders(path.parent_path()))
        return set ? TSync::Failed : TSync::Same;
    if (!WriteWholeFile(path, wanted, false)) {
        RemoveOwnFolders(path.parent_path());
        return set ? TSync::Failed : TSync::Same;
    }
    if (read == TReadResult::Missing)
        MarkAsOwn(path); // kept through our later rewrites, lost when another program rewrites it
    return TSync::Changed;
}

// Starts a program from PATH with one argument, without a shell, and waits for it. Its output
// goes nowhere: it is no message of ours, and two starts at once would mix theirs. A program
// that is not installed, or fails, is no failure of ours.
void runTool(const char *program, const fs::path &arg)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string argCopy = arg.string();
    std::string programCopy = program;
    char *argv[] = {programCopy.data(), argCopy.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Text a desktop entry can carry as it is: valid UTF-8 without control characters.
bool plainPrintableUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F)
                return false;
            ++i;
            continue;
        }
        std::size_t n = 0;
        char32_t cp = 0;
        if ((b & 0xE0) == 0xC0) {
            n = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp <= 0x9F))
            return false;
        i += n;
    }
    return true;
}

// Whether the Exec line can name the program itself: GLib looks for the program of an Exec
// line before it turns "%%" back into "%", so a "%" breaks it too.
bool execCanName(const std::string &program)
{
    return plainPrintableUtf8(program) && program.find('%') == std::string::npos;
}

// A folder the desktop's cache tool fills: when it was made by the program and holds nothing
// but the tool's cache once our file is gone, it is taken away rather than refreshed.
bool removeOwnCacheFolder(const fs::path &folder, bool (*isCache)(const fs::path &entry))
{
    std::error_code ec;
    if (!IsOwn(folder) || !fs::is_directory(folder, ec))
        return false;
    for (const auto &e : fs::directory_iterator(folder, ec)) {
        if (!isCache(e.path()))
            return false;
    }
    if (ec)
        return false;
    fs::remove_all(folder, ec);
    RemoveOwnFolders(folder.parent_path());
    return !ec;
}

// The program an Exec line starts: its first argument, unquoted, looked up on PATH unless it
// names a path.
fs::path execProgram(const std::string &exec)
{
    std::string program;
    if (!exec.empty() && exec.front() == '"') {
        for (std::size_t i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size())
                ++i;
            program.push_back(exec[i]);
        }
    } else {
        program = exec.substr(0, exec.find(' '));
    }
    if (program.empty() || program.find('/') != std::string::npos)
        return program;
    const char *path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        fs::path candidate = fs::path(dirs.substr(0, colon)) / program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    }
    return {};
}

// A key's value in a desktop entry's main group, or nothing.
std::optional<std::string> entryValue(const std::string &entry, std::string_view key)
{
    bool inMain = false;
    for (std::size_t pos = 0; pos < entry.size();) {
        const std::size_t lf = entry.find('\n', pos);
        const std::string_view line =
            std::string_view(entry).substr(pos, (lf == std::string::npos ? entry.size() : lf) - pos);
        pos = lf == std::string::npos ? entry.size() : lf + 1;
        if (!line.empty() && line.front() == '[')
            inMain = line == "[Desktop Entry]";
        else if (inMain && line.size() > key.size() && line.substr(0, key.size()) == key &&
                 line[key.size()] == '=')
            return std::string(line.substr(key.size() + 1));
    }
    return std::nullopt;
}

// The system's folders of the base directory rules, $XDG_DATA_DIRS or its default.
std::vector<fs::path> xdgDataDirs()
{
    const char *v = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = v && *v ? v : "/usr/local/share:/usr/share";
    std::vector<fs::path> out;
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && dir.front() == '/')
            out.emplace_back(dir);
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    }
    return out;
}

// Whether a system folder already binds lesson files to program: the installed package's MIME
// package for the type and its desktop entry, which opens lesson files with that very program.
// Then the user's own copies would only be second ones.
bool systemBindsTo(const std::string &program)
{
    for (const fs::path &dir : xdgDataDirs()) {
        std::string mime, entry;
        if (!ReadWholeFile(dir / "mime" / "packages" / kSystemMimePackage, mime) ||
            mime.find(std::string("type=\"") + kLekMimeType + "\"") == std::string::npos ||
            !ReadWholeFile(dir / "applications" / kSystemDesktopId, entry))
            continue;
        const auto types = entryValue(entry, "MimeType");
        const auto exec = entryValue(entry, "Exec");
        if (!types || (";" + *types).find(std::string(";") + kLekMimeType + ";") == std::string::npos ||
            !exec)
            continue;
        std::error_code ec;
        const fs::path started = execProgram(*exec);
        if (!started.empty() && fs::equivalent(started, program, ec))
            return true;
    }
    return false;
}

} // namespace

std::string DesktopExecArgument(const std::string &arg)
{
    std::string quoted = "\"";
    for (const char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted.push_back('\\');
        if (c == '%')
            quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    std::string out;
    for (const char c : quoted) {
        if (c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

TMirror MirrorLekBinding()
{
    const auto binding = readBinding();
    const fs::path data = XdgDataHome();
    // Installed for the whole system, the program's type and desktop entry are there already:
    // only the default-application line, naming the system's entry, is the user's.
    const bool bySystem = binding && systemBindsTo(binding->program);
    const auto wanted = [&](auto make) -> std::optional<std::string> {
        return binding && !bySystem ? std::optional<std::string>(make(*binding)) : std::nullopt;
    };

    const TSync mime = syncFile(data / "mime" / "packages" / "merkwerk-lektion.xml", wanted(mimePackage));
    const TSync icon =
        syncFile(data / "icons" / "hicolor" / "scalable" / "mimetypes" / (std::string(kIconName) + ".svg"),
                 wanted([](const Binding &) { return std::string(kIconSvg); }));
    // A program path a desktop entry cannot hold as it is (a "%", a control character, bytes
    // that are not UTF-8) is started through a link.
    const fs::path link = data / "merkwerk" / "merkwerk";
    const bool throughLink =
        binding && !bySystem && !execCanName(binding->program) && execCanName(link.string());
    const TSync linked =
        syncLink(link, throughLink ? std::optional<std::string>(binding->program) : std::nullopt);
    const std::string program = throughLink ? link.string() : binding ? binding->program : "";
    const bool entryWanted = binding && !bySystem && execCanName(program);
    const fs::path entry = data / "applications" / kLekDesktopId;
    const TSync desktop =
        syncFile(entry, entryWanted ? std::optional<std::string>(desktopEntry(program)) : std::nullopt);
    // The default application is named only once its desktop entry is there.
    std::error_code ec;
    const TSync defaults = syncDefaultApp(bySystem                                        ? kSystemDesktopId
                                          : entryWanted && fs::is_regular_file(entry, ec) ? kLekDesktopId
                                                                                          : "");

    // With the last package gone from a mime folder the program made, the database in it
    // describes nothing: the folder goes rather than being rebuilt.
    const bool mimeChanged = mime == TSync::Changed;
    const bool desktopChanged = desktop == TSync::Changed;
    const fs::path mimeFolder = data / "mime";
    if (mimeChanged) {
        const bool gone = !binding && !fs::exists(mimeFolder / "packages") &&
                          removeOwnCacheFolder(mimeFolder, [](const fs::path &) { return true; });
        if (!gone)
            runTool("update-mime-database", mimeFolder);
    }
    const fs::path applications = data / "applications";
    if (desktopChanged) {
        const bool gone = !entryWanted && removeOwnCacheFolder(applications, [](const fs::path &e) {
            return e.filename() == "mimeinfo.cache";
        });
        if (!gone)
            runTool("update-desktop-database", applications);
    }
    const TSync steps[] = {mime, icon, linked, desktop, defaults};
    for (const TSync step : steps) {
        if (step == TSync::Failed)
            return TMirror::Failed;
    }
    for (const TSync step : steps) {
        if (step == TSync::Changed)
            return TMirror::Changed;
    }
    return TMirror::Unchanged;
}
