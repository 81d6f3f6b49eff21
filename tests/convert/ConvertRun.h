#pragma once

// merkwerk-convert run as a user runs it, in a folder of its own: exit status, what it says on
// standard error and writes to standard output.

#include "Bytes.h"
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

struct TRun {
    int status;
    std::string out, err;
};

// The address space a run may take beyond `memoryBytes`: the program and its libraries.
inline constexpr std::size_t convertBaseMemory = std::size_t(150) << 20;

// Runs the command in `dir` with the arguments (a shell word list), standard input from
// `stdinFile`; with `memoryBytes`, its address space is bounded to that plus the base, so
// that a run that would take more fails instead.
inline TRun RunConvert(const std::filesystem::path &dir, const std::string &args,
                       const std::string &stdinFile = "/dev/null",
                       [[maybe_unused]] std::size_t memoryBytes = 0)
{
    std::string limit;
    // A sanitizer's shadow memory takes more address space than any bound would leave.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (memoryBytes > 0)
        limit = "ulimit -v " + std::to_string((memoryBytes + convertBaseMemory) / 1024) + " && ";
#endif
    const std::string cmd = "cd '" + dir.string() + "' && " + limit + "'" MERKWERK_CONVERT "' " + args +
                            " <" + stdinFile + " >stdout.txt 2>stderr.txt";
    const int raw = std::system(cmd.c_str());
    TRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir / "stdout.txt"),
           ReadBytes(dir / "stderr.txt")};
    std::filesystem::remove(dir / "stdout.txt");
    std::filesystem::remove(dir / "stderr.txt");
    return r;
}
