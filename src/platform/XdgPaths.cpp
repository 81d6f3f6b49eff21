/*
 * Looks each folder up in the environment at every call and falls back to a path below the home
 * folder.
 */
#include "platform/XdgPaths.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path home()
{
    // An empty HOME counts as unset; the user database comes next.
    if (const char *h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

fs::path fromEnv(const char *name, const char *fallback)
{
    // Relative values are invalid and ignored, as the base directory rules ask.
    if (const char *v = std::getenv(name); v && *v == '/')
        return v;
    // The fallback must be relative, since an absolute one would replace home() here.
    return home() / fallback;
}

} // namespace

fs::path XdgDataHome()
{
    return fromEnv("XDG_DATA_HOME", ".local/share");
}

fs::path XdgConfigHome()
{
    return fromEnv("XDG_CONFIG_HOME", ".config");
}
