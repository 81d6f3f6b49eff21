#include "files/OwnMarks.h"

#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char *kOwnMark = "user.merkwerk.made";

} // namespace

void MarkAsOwn(const fs::path &path)
{
    ::lsetxattr(path.c_str(), kOwnMark, "1", 1, 0); // without marks nothing is ever removed
}

bool IsOwn(const fs::path &path)
{
    char value = 0;
    return ::lgetxattr(path.c_str(), kOwnMark, &value, 1) == 1 && value == '1';
}

bool CreateOwnFolders(const fs::path &folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        missing.push_back(p);
        if (!p.has_relative_path())
            break;
    }
    for (std::size_t i = missing.size(); i-- > 0;) { // the outermost first
        if (::mkdir(missing[i].c_str(), 0777) != 0) {
            if (fs::is_directory(folder, ec))
                return true;
            // A way that ends nowhere leaves nothing behind: what this call made goes again.
            for (std::size_t made = i + 1; made < missing.size(); ++made)
                ::rmdir(missing[made].c_str());
            return false;
        }
        MarkAsOwn(missing[i]);
    }
    return fs::is_directory(folder, ec);
}

void RemoveOwnFolders(const fs::path &folder)
{
    for (fs::path p = folder; p.has_relative_path() && IsOwn(p); p = p.parent_path()) {
        if (::rmdir(p.c_str()) != 0) // not empty, or not ours to change
            return;
    }
}
