/*
 * Finds the program's paths from the /proc/self/exe link, unless a non-empty folder set for tests
 * replaces it.
 */
#include "platform/AppPaths.h"

namespace {
std::filesystem::path &exeDirOverride()
{
    static std::filesystem::path dir;
    return dir;
}
} // namespace

std::filesystem::path ExeFileName()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, ExeDir becomes empty and the settings name relative.
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path ExeDir()
{
    if (!exeDirOverride().empty())
        return exeDirOverride();
    return ExeFileName().parent_path();
}

void SetExeDirForTests(const std::filesystem::path &dir)
{
    exeDirOverride() = dir;
}

std::filesystem::path SettingsFileName()
{
    return ExeDir() / "vokabel.ini";
}
