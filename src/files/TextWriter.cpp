#include "files/TextWriter.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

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
