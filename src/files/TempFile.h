#pragma once

// The temporary file of a save: a hidden name beside the target that fits the folder's name
// length, however long the target's own name is. Made with the permission bits 0666, so that
// the system gives it what it gives any new file (the umask, or the folder's default access
// control list); removed again unless the rename took it.

#include <filesystem>
#include <string>

class TTempFile {
public:
    TTempFile() = default;
    ~TTempFile();
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;

    // False, with errno, when no temporary file could be made.
    bool Create(const std::filesystem::path &folder, const std::filesystem::path &target);
    int Fd() const { return FFd; }
    const std::string &Path() const { return FPath; }
    // Closes it: false when the close reported a failed write.
    bool Close();
    // The rename took it: it is the target now.
    void Keep() { FKept = true; }

private:
    std::string FPath;
    int FFd = -1;
    bool FKept = true; // nothing made yet
};
