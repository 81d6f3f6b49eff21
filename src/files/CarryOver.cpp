#include "files/CarryOver.h"

#include <cerrno>
#include <string>
#include <string_view>

#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Only a privileged process may set these; a new file gets its own from the system.
bool PrivilegedAttribute(std::string_view name)
{
    return name.starts_with("security.") || name.starts_with("trusted.");
}

} // namespace

bool CopyAttributes(const fs::path &from, int fd)
{
    std::string names;
    for (int attempt = 0;; ++attempt) {
        const ssize_t n = ::listxattr(from.c_str(), nullptr, 0);
        if (n < 0)
            return errno == ENOTSUP;
        if (n == 0)
            return true;
        names.assign(static_cast<std::size_t>(n), '\0');
        const ssize_t got = ::listxattr(from.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE || attempt == 3) // ERANGE: the list grew in between
            return false;
    }
    std::string value;
    for (std::size_t pos = 0; pos < names.size();) {
        const std::string name(names.c_str() + pos);
        pos += name.size() + 1;
        const ssize_t n = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (n < 0) {
            if (errno == ENODATA) // removed meanwhile
                continue;
            return false;
        }
        value.assign(static_cast<std::size_t>(n), '\0');
        const ssize_t got = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0)
            return false;
        if (::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0 &&
            !PrivilegedAttribute(name))
            return false;
    }
    return true;
}

bool KeepOwner(int fd, const struct stat &old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid)
        return true;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0)
        return true;
    return now.st_uid == old.st_uid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}
