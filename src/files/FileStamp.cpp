#include "files/FileStamp.h"

#include <ctime>

std::optional<TFileStamp> TFileStamp::Of(const std::filesystem::path &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return TFileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

std::optional<TFileStamp> TFileStamp::BeforeReading(const std::filesystem::path &path)
{
    // The clock first: a change after it is after the reading's start.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::optional<TFileStamp> stamp = Of(path);
    if (!stamp)
        return std::nullopt;
    // Clearly older: at least a whole tick before now (a time in the future never is).
    const time_t trusted = stamp->modified.tv_sec + kTickSeconds;
    if (trusted < now.tv_sec || (trusted == now.tv_sec && stamp->modified.tv_nsec <= now.tv_nsec))
        return stamp;
    return std::nullopt;
}
