#include "lessons/TextFile.h"

#include "lessons/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::optional<std::size_t> writeLimitForTest;

// Writes every byte, or as many as the test seam allows; false when not all were written.
bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t left = bytes.size();
    bool cut = false;
    if (writeLimitForTest && *writeLimitForTest < left) {
        left = *writeLimitForTest;
        cut = true;
    }
    const char *p = bytes.data();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return !cut;
}

void WriteInPlace(const fs::path &target, std::string_view bytes, const std::string &shown)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EFCreateError(shown);
    const bool written = WriteAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
        throw EWriteError();
}

mode_t CurrentUmask()
{
    // The only portable way to read it; the program changes files from one thread only.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void SyncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // the rename is done; a failure here cannot be undone or reported usefully
    ::close(fd);
}

} // namespace

std::vector<std::string> SplitTextLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    TextLineSplitter splitter;
    const auto add = [&lines](std::string_view line) { lines.emplace_back(line); };
    splitter.Feed(bytes, add);
    splitter.Finish(add);
    return lines;
}

fs::path ResolveLinks(const fs::path &path)
{
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (ec || !fs::is_symlink(st))
            return p;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec)
            return p;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p; // a loop of links: creating the file fails later with the usual message
}

TReplaceResult ReplaceFile(const fs::path &target, std::string_view bytes, const struct stat *old)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string hidden(1, '.');
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string temp = (folder / hidden).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return TReplaceResult::NoTempFile;

    const mode_t mode = old ? (old->st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = ::fchmod(fd, mode) == 0;
    if (ok && old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid())) {
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Only a privileged user may give the file away; the bits are kept regardless.
        }
    }
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return TReplaceResult::WriteFailed;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return TReplaceResult::RenameFailed;
    }
    SyncFolder(folder);
    return TReplaceResult::Replaced;
}

void WriteTextFile(const fs::path &path, std::string_view bytes)
{
    const std::string shown = path.string();
    const fs::path target = ResolveLinks(path);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        // Renaming over a file we may not write would bypass its protection.
        if (S_ISDIR(old.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            throw EFCreateError(shown);
        if (!S_ISREG(old.st_mode)) {
            WriteInPlace(target, bytes, shown); // a device or pipe cannot be replaced
            return;
        }
    }

    switch (ReplaceFile(target, bytes, exists ? &old : nullptr)) {
    case TReplaceResult::Replaced:
        return;
    case TReplaceResult::NoTempFile:
        // A folder we may not write can still hold a file we may write.
        WriteInPlace(target, bytes, shown);
        return;
    case TReplaceResult::WriteFailed:
        throw EWriteError();
    case TReplaceResult::RenameFailed:
        throw EFCreateError(shown);
    }
}

void SetTextFileWriteLimitForTest(std::optional<std::size_t> bytes)
{
    writeLimitForTest = bytes;
}

namespace textfile_detail {

int OpenForReading(const fs::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long ReadSome(int fd, char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

void Close(int fd)
{
    ::close(fd);
}

void ThrowOpenError(const fs::path &path)
{
    throw EFOpenError(path.string());
}

} // namespace textfile_detail
