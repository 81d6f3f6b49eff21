#include "platform/DesktopBinding.h"

#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"
#include "platform/XdgPaths.h"

#include <cerrno>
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

// Writes or removes one file unless it already is as wanted; true when it changed.
bool syncFile(const fs::path &path, const std::optional<std::string> &wanted)
{
    std::error_code ec;
    std::string current;
    const bool exists = ReadWholeFile(path, current);
    if (!wanted)
        return exists && fs::remove(path, ec);
    if (exists && current == *wanted)
        return false;
    fs::create_directories(path.parent_path(), ec);
    return WriteFileAtomically(path, *wanted);
}

// A symbolic link at link pointing at target, or no link; true when it changed.
bool syncLink(const fs::path &link, const std::optional<std::string> &target)
{
    std::error_code ec;
    const bool isLink = fs::is_symlink(link, ec);
    if (!target)
        return isLink && fs::remove(link, ec);
    if (isLink && fs::read_symlink(link, ec) == fs::path(*target))
        return false;
    fs::create_directories(link.parent_path(), ec);
    const fs::path temp = link.parent_path() / ("." + link.filename().string() + ".tmp");
    fs::remove(temp, ec);
    fs::create_symlink(*target, temp, ec);
    if (!ec)
        fs::rename(temp, link, ec);
    if (ec)
        fs::remove(temp, ec);
    return !ec;
}

// mimeapps.list with the default-application line for lesson files set or removed; every
// other line stays as it is.
std::string withDefaultApp(const std::string &bytes, bool set)
{
    const std::string section = "[Default Applications]";
    const std::string prefix = std::string(kLekMimeType) + "=";
    const std::string line = prefix + kLekDesktopId + ";";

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

bool syncDefaultApp(bool set)
{
    const fs::path path = XdgConfigHome() / "mimeapps.list";
    std::string current;
    const bool exists = ReadWholeFile(path, current);
    if (!exists && !set)
        return false;
    const std::string wanted = withDefaultApp(current, set);
    if (exists && wanted == current)
        return false;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return WriteFileAtomically(path, wanted);
}

// Starts a program from PATH with one argument, without a shell, and waits for it. A program
// that is not installed is no failure.
void runTool(const char *program, const fs::path &arg)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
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

bool MirrorLekBinding()
{
    const auto binding = readBinding();
    const fs::path data = XdgDataHome();
    const auto wanted = [&](auto make) -> std::optional<std::string> {
        return binding ? std::optional<std::string>(make(*binding)) : std::nullopt;
    };

    const bool mimeChanged =
        syncFile(data / "mime" / "packages" / "merkwerk-lektion.xml", wanted(mimePackage));
    const bool iconChanged =
        syncFile(data / "icons" / "hicolor" / "scalable" / "mimetypes" / (std::string(kIconName) + ".svg"),
                 wanted([](const Binding &) { return std::string(kIconSvg); }));
    // GLib looks for the program of an Exec line before it turns "%%" back into "%", and so
    // drops an entry whose program path holds a "%". Such a program is started through a link.
    const fs::path link = data / "merkwerk" / "merkwerk";
    const bool throughLink = binding && binding->program.find('%') != std::string::npos &&
                             link.string().find('%') == std::string::npos;
    const bool linkChanged =
        syncLink(link, throughLink ? std::optional<std::string>(binding->program) : std::nullopt);
    const std::string program = throughLink ? link.string() : binding ? binding->program : "";
    const bool desktopChanged = syncFile(data / "applications" / kLekDesktopId,
                                         wanted([&](const Binding &) { return desktopEntry(program); }));
    const bool defaultChanged = syncDefaultApp(binding.has_value());

    if (mimeChanged)
        runTool("update-mime-database", data / "mime");
    if (desktopChanged)
        runTool("update-desktop-database", data / "applications");
    return mimeChanged || iconChanged || linkChanged || desktopChanged || defaultChanged;
}
