#pragma once

// What tells whether a file is still the one that was read: the same file (device and
// inode), the same size and the same time of its last change.

#include <filesystem>
#include <optional>

#include <sys/stat.h>

struct TFileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    // Nothing when the file cannot be looked at.
    static std::optional<TFileStamp> Of(const std::filesystem::path &path);

    // The stamp to keep for a reading that starts now, to tell later that the file is unchanged
    // since. A change keeps the time of the last one when both fall within one tick of the file
    // system's clock (a second on ext2, two on FAT): so the stamp of a file changed less than a
    // tick (kTickSeconds) ago proves nothing, and it is nothing then; the file must be read again when asked.
    static std::optional<TFileStamp> BeforeReading(const std::filesystem::path &path);
    static constexpr long kTickSeconds = 2;

    bool operator==(const TFileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};
