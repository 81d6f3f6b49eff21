#pragma once

// Failures the file layer feigns for tests, where the real ones (a full disk, a refused
// folder, a bad sector) cannot be had on demand. A TFileFaultsForTest sets them for its own
// life and puts back what was set before when it goes; they hold for every thread.

#include <cstddef>
#include <cstdint>
#include <optional>

struct TFileFaults {
    // Every write to a file stops after that many bytes of it and reports a short write.
    std::optional<std::size_t> writeLimit = std::nullopt;
    // Making the temporary file of a save fails with that errno.
    std::optional<int> tempFileError = std::nullopt;
    // Reserving room for an in-place write fails with that errno.
    std::optional<int> reserveError = std::nullopt;
    // Every ReadSomeAt that starts at that byte fails (EIO).
    std::optional<std::uint64_t> readFailsAt = std::nullopt;
};

class TFileFaultsForTest {
public:
    explicit TFileFaultsForTest(const TFileFaults &faults);
    ~TFileFaultsForTest();
    TFileFaultsForTest(const TFileFaultsForTest &) = delete;
    TFileFaultsForTest &operator=(const TFileFaultsForTest &) = delete;

private:
    TFileFaults FBefore;
};

// What is feigned now, for the file layer itself.
TFileFaults FeignedFileFaults();
