/*
 * Derives the settings file's place from the executable's folder, asking the file system anew at
 * each call; only the folder set for tests is kept between calls.
 */
#include "platform/AppPaths.h"

#include "platform/XdgPaths.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
fs::path &exeDirOverride()
{
    static fs::path dir;
    return dir;
}

constexpr const char *kSettingsName = "vokabel.ini";

fs::path ownSettingsFile()
{
    return XdgConfigHome() / "merkwerk" / kSettingsName;
}

// /usr and everything below it, by the path's own components.
bool inUsr(const fs::path &dir)
{
    // An absolute path's first component is "/", so the second decides: "/usr/bin" matches,
    // "/usrlocal" does not.
    auto it = dir.begin();
    return dir.is_absolute() && it != dir.end() && ++it != dir.end() && *it == "usr";
}
} // namespace

fs::path ExeFileName()
{
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

fs::path ExeDir()
{
    if (!exeDirOverride().empty())
        return exeDirOverride();
    return ExeFileName().parent_path();
}

void SetExeDirForTests(const fs::path &dir)
{
    exeDirOverride() = dir;
}

bool SettingsBesideExecutable()
{
    const fs::path dir = ExeDir();
    // Normalising first makes "/opt/../usr/bin" count as below /usr; an empty folder, left by a
    // failed link read, selects the user's own file.
    return !dir.empty() && !inUsr(dir.lexically_normal()) && ::access(dir.c_str(), W_OK) == 0;
}

fs::path SettingsFileName()
{
    return SettingsBesideExecutable() ? ExeDir() / kSettingsName : ownSettingsFile();
}

fs::path SettingsDefaultsFor(const fs::path &path)
{
    // The comparison is purely lexical, so a symbolic link to the user's file gets no defaults.
    if (SettingsBesideExecutable() || path != ownSettingsFile())
        return {};
    return ExeDir() / kSettingsName;
}
