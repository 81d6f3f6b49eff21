/*
 * Reads and replaces whole files, and makes and clears away folders that carry a mark. Permission
 * checks apply to the file that links lead to, and the writing itself is left to WriteFileSafely.
 * Writing needs the target's folder to stand already, so for a new path CreateOwnFolders has to
 * run first. The mark it sets as an extended attribute is what later lets RemoveOwnFolders tell
 * these folders from others.
 */
#include "platform/AtomicFile.h"

#include "lessons/TextFile.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// root passes every access() check, so the permission bits decide for it: a folder with no
// write bit at all is read-only, as the read-only attribute is on Windows.
bool writableFolder(const fs::path &p)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(p.c_str(), W_OK) == 0;
}

constexpr const char *kOwnMark = "user.merkwerk.made";

fs::path folderOf(const fs::path &path)
{
    fs::path dir = path.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

} // namespace

bool CanReplaceFile(const fs::path &path)
{
    const auto target = ResolveLinks(path);
    if (!target)
        return false;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(*target, ec)))
        return WritableFile(*target) && writableFolder(folderOf(*target));
    // For a new file the nearest existing folder decides: for /a/b/c.txt with /a/b missing, /a
    // must be writable.
    fs::path dir = folderOf(*target);
    while (!fs::exists(dir, ec)) {
        if (!dir.has_relative_path())
            return false;
        dir = dir.parent_path();
    }
    return writableFolder(dir);
}

bool WriteFileAtomically(const fs::path &path, std::string_view bytes)
{
    const auto target = ResolveLinks(path);
    if (!target || !writableFolder(folderOf(*target)))
        return false;
    return WriteFileSafely(
               path, bytes.size(), [bytes](TTextWriter &out) { out.Append(bytes); }, false) ==
           TWriteResult::Written;
}

TReadResult ReadFileBytes(const fs::path &path, std::string &bytes)
{
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO; the fstat check then turns
    // away whatever is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? TReadResult::Missing : TReadResult::Unreadable;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return TReadResult::Unreadable;
    std::string chunk(1 << 16, '\0');
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Drops what was read before the failure, so that no partial content is left.
            bytes.clear();
            return TReadResult::Unreadable;
        }
        if (n == 0)
            return TReadResult::Read;
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

bool ReadWholeFile(const fs::path &path, std::string &bytes)
{
    return ReadFileBytes(path, bytes) == TReadResult::Read;
}

void MarkAsOwn(const fs::path &path)
{
    ::lsetxattr(path.c_str(), kOwnMark, "1", 1, 0); // without marks nothing is ever removed
}

bool IsOwn(const fs::path &path)
{
    char value = 0;
    // A value longer than one byte makes the call fail, so only exactly "1" counts.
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
        // This also fails for a folder that has appeared since the search, so only folders made
        // here get the mark.
        if (::mkdir(missing[i].c_str(), 0777) != 0)
            return fs::is_directory(folder, ec);
        MarkAsOwn(missing[i]);
    }
    return fs::is_directory(folder, ec);
}

void RemoveOwnFolders(const fs::path &folder)
{
    // Climbs from the innermost folder and stops at the first one unmarked; rmdir takes only empty
    // folders, so one still in use ends it too.
    for (fs::path p = folder; p.has_relative_path() && IsOwn(p); p = p.parent_path()) {
        if (::rmdir(p.c_str()) != 0) // not empty, or not ours to change
            return;
    }
}
