#include "files/SafeWrite.h"

#include "files/Errors.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::optional<std::size_t> writeLimitForTest;
std::optional<int> tempErrorForTest;
std::optional<int> reserveErrorForTest;

// Large enough that the system calls cost nothing beside the copying, small enough to stay in
// the cache.
constexpr std::size_t kChunk = std::size_t(1) << 20;

bool WriteAll(int fd, const char *p, std::size_t left)
{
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
    return true;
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

// Only a privileged process may set these; a new file gets its own from the system.
bool PrivilegedAttribute(std::string_view name)
{
    return name.starts_with("security.") || name.starts_with("trusted.");
}

// Gives the file open at fd the extended attributes of the file at `from`, the access control
// list (an attribute too) included. False when one could not be carried over.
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

// The signals that end a program, held back for the span of a save and delivered after it, so
// that a save either completes or has not begun, and leaves no temporary file. Caught rather
// than blocked: another thread that does not block them would take them and end the program
// mid-save. A signal that is ignored stays ignored.
constexpr int kHeldSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
volatile std::sig_atomic_t heldSignal = 0;

extern "C" void HoldSignal(int signal)
{
    if (heldSignal == 0)
        heldSignal = signal;
}

class HeldSignals {
public:
    HeldSignals()
    {
        struct sigaction hold {};
        hold.sa_handler = HoldSignal;
        hold.sa_flags = SA_RESTART;
        ::sigfillset(&hold.sa_mask);
        for (std::size_t i = 0; i < std::size(kHeldSignals); ++i) {
            FCaught[i] = ::sigaction(kHeldSignals[i], nullptr, &FOld[i]) == 0 &&
                         FOld[i].sa_handler != SIG_IGN && ::sigaction(kHeldSignals[i], &hold, nullptr) == 0;
        }
    }
    ~HeldSignals()
    {
        for (std::size_t i = 0; i < std::size(kHeldSignals); ++i) {
            if (FCaught[i])
                ::sigaction(kHeldSignals[i], &FOld[i], nullptr);
        }
        const int signal = heldSignal;
        heldSignal = 0;
        if (signal != 0)
            ::kill(::getpid(), signal); // to whatever handles it now; by default, the end
    }
    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;

private:
    struct sigaction FOld[std::size(kHeldSignals)] = {};
    bool FCaught[std::size(kHeldSignals)] = {};
};

// Gives the file open at fd the owner and group of `old`, or the group alone where that is
// all that differs (a user may give a file any group they belong to). False when the file
// would change hands: then the save must not replace the old one by it.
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

// Removes the temporary file unless the rename took it.
struct TempFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~TempFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!kept)
            ::unlink(path.c_str());
    }
};

// A hidden name beside the target that fits the folder's name length, however long the
// target's own name is.
std::string TempTemplate(const fs::path &folder, const fs::path &target)
{
    long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0 || nameMax > 255)
        nameMax = 255;
    const std::string name = target.filename().string();
    const std::size_t room = static_cast<std::size_t>(nameMax) - 8; // "." and ".XXXXXX"
    return (folder / ("." + name.substr(0, std::min(name.size(), room)) + ".XXXXXX")).string();
}

enum class TReplace { Replaced, NoTempFile, OwnerNotKept, WriteFailed, RenameFailed };

// `error` is the errno of a temporary file that could not be made, or of a refused rename.
// With `ownerOrNothing`, a file that cannot keep the old owner and group is not written.
TReplace ReplaceFile(const fs::path &target, std::size_t size, const TTextProducer &produce,
                     const struct stat *old, bool ownerOrNothing, int &error)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    TempFile temp{TempTemplate(folder, target)};
    if (tempErrorForTest) {
        error = *tempErrorForTest;
        temp.kept = true; // nothing was made
        return TReplace::NoTempFile;
    }
    temp.fd = ::mkostemp(temp.path.data(), O_CLOEXEC);
    if (temp.fd < 0) {
        error = errno;
        temp.kept = true;
        return TReplace::NoTempFile;
    }

    // The owner first: a change of owner or group clears the set-id bits.
    if (old && !KeepOwner(temp.fd, *old) && ownerOrNothing)
        return TReplace::OwnerNotKept;
    const mode_t mode = old ? (old->st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = ::fchmod(temp.fd, mode) == 0;
    ok = ok && (!old || CopyAttributes(target, temp.fd));
    if (ok) {
        TTextWriter writer(temp.fd, writeLimitForTest.value_or(SIZE_MAX), size);
        produce(writer);
        ok = writer.Flush() && writer.Written() == size && ::fsync(temp.fd) == 0;
    }
    const int fd = temp.fd;
    temp.fd = -1;
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        return TReplace::WriteFailed;
    if (::rename(temp.path.c_str(), target.c_str()) != 0) {
        error = errno;
        return TReplace::RenameFailed;
    }
    temp.kept = true;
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
        if (reserveErrorForTest) {
            error = *reserveErrorForTest;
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
    TTextWriter writer(fd, writeLimitForTest.value_or(SIZE_MAX), size);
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

TTextWriter::TTextWriter(int fd, std::size_t limit, std::size_t sizeHint)
    : FFd(fd), FLimit(limit), FBuffer(std::clamp(sizeHint, std::size_t(4096), kChunk), '\0')
{}

void TTextWriter::MakeRoom(std::size_t n)
{
    Flush();
    if (FBuffer.size() < n)
        FBuffer.resize(n); // one line longer than a chunk
}

bool TTextWriter::Flush()
{
    if (FUsed > 0 && !FFailed) {
        std::size_t n = FUsed;
        if (FLimit - FWritten < n) {
            n = FLimit - FWritten;
            FFailed = true;
        }
        if (WriteAll(FFd, FBuffer.data(), n)) {
            // Start putting the chunk on the disk while the next one is made, so the closing
            // fsync waits for little more than the last chunk. Only a hint: fsync still decides.
            ::sync_file_range(FFd, static_cast<off_t>(FWritten), static_cast<off_t>(n),
                              SYNC_FILE_RANGE_WRITE);
            FWritten += n;
        } else {
            FFailed = true;
        }
    }
    FUsed = 0;
    return !FFailed;
}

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

    const HeldSignals held;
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

void SetTextFileWriteLimitForTest(std::optional<std::size_t> bytes)
{
    writeLimitForTest = bytes;
}

void SetTempFileErrorForTest(std::optional<int> error)
{
    tempErrorForTest = error;
}

void SetReserveErrorForTest(std::optional<int> error)
{
    reserveErrorForTest = error;
}
