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
    static std::optional<TFileStamp> Of(const std::filesystem::path &path)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return std::nullopt;
        return TFileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }

    bool operator==(const TFileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};
