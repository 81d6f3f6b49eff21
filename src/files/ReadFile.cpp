/*
 * Opens regular files and reads them piece by piece, from the file's own position or from a given
 * offset. Both ways first ask whether the calling thread's current TReadStopScope was stopped, and
 * repeat a call that a signal interrupted. ReadFileBytes gathers the chunks into one string.
 */
#include "files/ReadFile.h"

#include "files/TestFaults.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TReadFile::~TReadFile()
{
    if (FFd >= 0)
        ::close(FFd);
}

TReadResult TReadFile::Open(const fs::path &path)
{
    // O_NONBLOCK: opening a pipe without a writer would wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? TReadResult::Missing : TReadResult::Unreadable;
    struct stat st {};
    // Asked of the open descriptor, not the path, so the file checked is the one that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return TReadResult::Unreadable;
    }
    // The old file goes only once the new one is accepted: a failed Open leaves the earlier file
    // and its size in place.
    if (FFd >= 0)
        ::close(FFd);
    FFd = fd;
    FSize = static_cast<std::uint64_t>(st.st_size);
    return TReadResult::Read;
}

namespace {

thread_local const std::stop_token *readStop = nullptr;

bool ReadsStopped()
{
    if (readStop && readStop->stop_requested()) {
        errno = ECANCELED;
        return true;
    }
    return false;
}

} // namespace

// Scopes nest: the inner token hides the outer one until it ends, so they must end in reverse
// order.
TReadStopScope::TReadStopScope(std::stop_token stop) : FStop(std::move(stop)), FOuter(readStop)
{
    readStop = &FStop;
}

TReadStopScope::~TReadStopScope()
{
    readStop = FOuter;
}

long TReadFile::ReadSome(char *buffer, std::size_t size)
{
    if (ReadsStopped())
        return -1;
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

long TReadFile::ReadSomeAt(char *buffer, std::size_t size, std::uint64_t offset)
{
    if (ReadsStopped())
        return -1;
    if (FeignedFileFaults().readFailsAt == offset) {
        errno = EIO;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::pread(FFd, buffer, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

TReadResult ReadFileBytes(const fs::path &path, std::string &bytes)
{
    bytes.clear();
    const TReadResult result = ReadFileChunks(
        path, [] {},
        [&bytes](std::string_view chunk) {
            bytes.append(chunk);
            return true;
        });
    // A read that fails midway has already appended chunks, which must not pass for the whole
    // file.
    if (result != TReadResult::Read)
        bytes.clear();
    return result;
}

bool ReadWholeFile(const fs::path &path, std::string &bytes)
{
    return ReadFileBytes(path, bytes) == TReadResult::Read;
}
