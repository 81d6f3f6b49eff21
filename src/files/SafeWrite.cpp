#include "files/SafeWrite.h"

#include "files/CarryOver.h"
#include "files/Errors.h"
#include "files/SaveSignals.h"
#include "files/TempFile.h"
#include "files/TestFaults.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void SyncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // the rename is done; a failure here cannot be undone or reported usefully
    ::close(fd);
}

enum class TReplace { Replaced, NoTempFile, OwnerNotKept, WriteFailed, RenameFailed };

// `error` is the errno of a temporary file that could not be made, or of a refused rename.
// With `ownerOrNothing`, a file that cannot keep the old owner and group is not written.
TReplace ReplaceFile(const fs::path &target, std::size_t size, const TTextProducer &produce,
                     const struct stat *old, bool ownerOrNothing, int &error)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    TTempFile temp;
    if (const std::optional<int> feigned = FeignedFileFaults().tempFileError) {
        error = *feigned;
        return TReplace::NoTempFile;
    }
    if (!temp.Create(folder, target)) {
        error = errno;
        return TReplace::NoTempFile;
    }

    // The owner first: a change of owner or group clears the set-id bits. A new file keeps the
    // bits the system gave the temporary file.
    if (old && !KeepOwner(temp.Fd(), *old) && ownerOrNothing)
        return TReplace::OwnerNotKept;
    bool ok = !old || (::fchmod(temp.Fd(), old->st_mode & 07777) == 0 && CopyAttributes(target, temp.Fd()));
    if (ok) {
        TTextWriter writer(temp.Fd(), FeignedFileFaults().writeLimit.value_or(SIZE_MAX), size);
        produce(writer);
        ok = writer.Flush() && writer.Written() == size && ::fsync(temp.Fd()) == 0;
    }
    ok = temp.Close() && ok;
    if (!ok)
        return TReplace::WriteFailed;
    if (::rename(temp.Path().c_str(), target.c_str()) != 0) {
        error = errno;
        return TReplace::RenameFailed;
    }
    temp.Keep();
    SyncFolder(folder);
    return TReplace::Replaced;
}

// For a file that cannot be replaced without harm: no temporary file may be made beside it or
// renamed over it, a new file could not keep its owner or group, or it has other names. The
// new size is reserved before anything is overwritten, so a full disk fails with the old
// bytes intact; a later failure leaves the file holding what was written.
TWriteResult WriteInPlace(const fs::path &target, std::size_t size, const TTextProducer &produce)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return TWriteResult::CannotCreate;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return TWriteResult::CannotCreate;
    if (size > 0) {
        int error = 0;
        if (const std::optional<int> feigned = FeignedFileFaults().reserveError) {
            error = *feigned;
        } else {
            while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0) {
                if (errno != EINTR) {
                    error = errno;
                    break;
                }
            }
        }
        // A file system that cannot reserve is written without; every other refusal is final.
        if (error != 0 && error != EOPNOTSUPP && error != ENOSYS)
            return TWriteResult::WriteFailed;
    }
    TTextWriter writer(fd, FeignedFileFaults().writeLimit.value_or(SIZE_MAX), size);
    produce(writer);
    const bool written = writer.Flush() && writer.Written() == size;
    const bool cut = ::ftruncate(fd, static_cast<off_t>(writer.Written())) == 0;
    return written && cut && ::fsync(fd) == 0 ? TWriteResult::Written : TWriteResult::WriteFailed;
}

// root passes every access() check, so the permission bits decide for it: a folder with no
// write bit at all is read-only, as the read-only attribute is on Windows.
bool WritableFolder(const fs::path &p)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(p.c_str(), W_OK) == 0;
}

fs::path FolderOf(const fs::path &path)
{
    fs::path dir = path.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

} // namespace

std::optional<fs::path> ResolveLinks(const fs::path &path)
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
    return std::nullopt; // a loop, or a chain no system would follow
}

bool WritableFile(const fs::path &target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

TWriteResult WriteFileSafely(const fs::path &path, std::size_t size, const TTextProducer &produce,
                             bool inPlace)
{
    const std::optional<fs::path> resolved = ResolveLinks(path);
    if (!resolved)
        return TWriteResult::CannotCreate;
    const fs::path &target = *resolved;

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return TWriteResult::CannotCreate; // a loop further up, a name too long, ...
    // Renaming over a file we may not write would bypass its protection; a pipe or device is
    // no lesson file.
    if (exists && !WritableFile(target))
        return TWriteResult::CannotCreate;

    // Past the file-size limit not a byte is written: in place that would leave the file cut.
    if (FileSizeLimitBelow(size))
        return TWriteResult::WriteFailed;
    const TSaveSignals signals;
    // Another name of the file would keep the old text, and a folder we may not write (by its
    // bits, for root too) takes no new file: both are written in place straight away.
    if (inPlace && exists && (old.st_nlink > 1 || !WritableFolder(FolderOf(target))))
        return WriteInPlace(target, size, produce);

    int error = 0;
    switch (ReplaceFile(target, size, produce, exists ? &old : nullptr, inPlace, error)) {
    case TReplace::Replaced:
        return TWriteResult::Written;
    case TReplace::OwnerNotKept:
        return WriteInPlace(target, size, produce);
    case TReplace::NoTempFile:
    case TReplace::RenameFailed:
        // A folder we may not write, or a sticky one, can still hold a file we may write; a
        // full disk or any other trouble must not send us to overwrite the only copy.
        if (inPlace && (error == EACCES || error == EPERM))
            return WriteInPlace(target, size, produce);
        return TWriteResult::CannotCreate;
    case TReplace::WriteFailed:
        return TWriteResult::WriteFailed;
    }
    return TWriteResult::CannotCreate;
}

void WriteTextFile(const fs::path &path, std::size_t size, const TTextProducer &produce)
{
    if (const std::optional<std::uint64_t> limit = FileSizeLimitBelow(size))
        throw EFSizeLimitError(path.string(), *limit);
    switch (WriteFileSafely(path, size, produce, true)) {
    case TWriteResult::Written:
        return;
    case TWriteResult::CannotCreate:
        throw EFCreateError(path.string());
    case TWriteResult::WriteFailed:
        throw EWriteError();
    }
}

void WriteTextFile(const fs::path &path, std::string_view bytes)
{
    WriteTextFile(path, bytes.size(), [bytes](TTextWriter &out) { out.Append(bytes); });
}

bool CanWriteWholeFile(const fs::path &path, bool inPlace)
{
    const auto target = ResolveLinks(path);
    if (!target)
        return false;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(*target, ec)))
        return WritableFile(*target) && (inPlace || WritableFolder(FolderOf(*target)));
    fs::path dir = FolderOf(*target);
    while (!fs::exists(dir, ec)) {
        if (!dir.has_relative_path())
            return false;
        dir = dir.parent_path();
    }
    return WritableFolder(dir);
}

bool WriteWholeFile(const fs::path &path, std::string_view bytes, bool inPlace)
{
    const auto target = ResolveLinks(path);
    if (!target)
        return false;
    // Only an existing file may be written where its folder may not be written.
    std::error_code ec;
    if (!WritableFolder(FolderOf(*target)) && !(inPlace && fs::exists(fs::symlink_status(*target, ec))))
        return false;
    return WriteFileSafely(
               path, bytes.size(), [bytes](TTextWriter &out) { out.Append(bytes); }, inPlace) ==
           TWriteResult::Written;
}

std::optional<std::uint64_t> FileSizeLimitBelow(std::size_t size)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size <= limit.rlim_cur)
        return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}
