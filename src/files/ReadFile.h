#pragma once

// The one reader of every file the program reads: lesson files, the settings file, the
// registry store, the desktop's files. Only a regular file is read, and a pipe or device is
// never waited for.

#include "files/Errors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

// How a read ended. Missing: there is no file (or no folder) of that name. Unreadable: it is
// there but cannot be opened, or is no regular file. ReadFailed: it was open, and a read
// failed on the way. A caller that means to rewrite a file must not replace what it could
// not read.
enum class TReadResult { Read, Missing, Unreadable, ReadFailed };

// There, but not read whole: Unreadable or ReadFailed.
constexpr bool PresentButUnread(TReadResult result)
{
    return result == TReadResult::Unreadable || result == TReadResult::ReadFailed;
}

// A regular file open for reading.
class TReadFile {
public:
    TReadFile() = default;
    ~TReadFile();
    TReadFile(const TReadFile &) = delete;
    TReadFile &operator=(const TReadFile &) = delete;

    // Read when the file is open; Missing or Unreadable when not.
    TReadResult Open(const std::filesystem::path &path);
    // Up to `size` bytes: the count, 0 at the end, -1 when the read failed.
    long ReadSome(char *buffer, std::size_t size);
    // The same from `offset` on, leaving the file's position alone: several threads may read
    // one open file side by side.
    long ReadSomeAt(char *buffer, std::size_t size, std::uint64_t offset);
    // The size the file had when it was opened.
    std::uint64_t Size() const { return FSize; }
    int Fd() const { return FFd; }

private:
    int FFd = -1;
    std::uint64_t FSize = 0;
};

// Reads the whole file in large chunks and hands them to `onChunk` in order; `onChunk`
// returns false to stop early. `onOpened` runs once the file is open, before the first chunk:
// callers change their state only from there on. Read also when stopped early.
template <class OnOpened, class OnChunk>
TReadResult ReadFileChunks(const std::filesystem::path &path, OnOpened &&onOpened, OnChunk &&onChunk)
{
    TReadFile file;
    if (const TReadResult opened = file.Open(path); opened != TReadResult::Read)
        return opened;
    onOpened();
    // A reused chunk stays in the cache and costs no page faults, unlike one buffer the size of
    // the whole file.
    constexpr std::size_t chunkSize = 1 << 18;
    std::string buffer(chunkSize, '\0');
    for (;;) {
        const long n = file.ReadSome(buffer.data(), chunkSize);
        if (n < 0)
            return TReadResult::ReadFailed;
        if (n == 0 || !onChunk(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return TReadResult::Read;
    }
}

// Reads the open file from `begin` up to `end` (or its end, whichever comes first) in large
// chunks through ReadSomeAt; `onChunk` as in ReadFileChunks. Read, or ReadFailed.
template <class OnChunk>
TReadResult ReadFileRange(TReadFile &file, std::uint64_t begin, std::uint64_t end, OnChunk &&onChunk)
{
    if (begin >= end)
        return TReadResult::Read;
    // A short range takes no more than it needs, and the buffer is not zeroed first: a small
    // file read many times over (the fuzz target) otherwise spends its time clearing memory.
    const std::uint64_t known = std::min(end, std::max(file.Size(), begin)) - begin;
    const auto chunkSize = static_cast<std::size_t>(std::clamp<std::uint64_t>(known, 1 << 12, 1 << 18));
    const std::unique_ptr<char[]> buffer(new char[chunkSize]);
    for (std::uint64_t at = begin; at < end;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, end - at));
        const long n = file.ReadSomeAt(buffer.get(), want, at);
        if (n < 0)
            return TReadResult::ReadFailed;
        if (n == 0 || !onChunk(std::string_view(buffer.get(), static_cast<std::size_t>(n))))
            return TReadResult::Read;
        at += static_cast<std::uint64_t>(n);
    }
    return TReadResult::Read;
}

// To the file's end, for ReadFileRange.
constexpr std::uint64_t toFileEnd = std::numeric_limits<std::uint64_t>::max();

// ReadFileChunks with the program's message: EFOpenError (with path.string()) whenever the
// file could not be read whole, whatever the reason.
template <class OnOpened, class OnChunk>
void ReadTextFileChunks(const std::filesystem::path &path, OnOpened &&onOpened, OnChunk &&onChunk)
{
    if (ReadFileChunks(path, onOpened, onChunk) != TReadResult::Read)
        throw EFOpenError(path.string());
}

// The whole file; `bytes` is empty unless it was Read.
TReadResult ReadFileBytes(const std::filesystem::path &path, std::string &bytes);

// ReadFileBytes == Read.
bool ReadWholeFile(const std::filesystem::path &path, std::string &bytes);

// A reading that another thread may call off. While the object lives, every read of this
// thread through a TReadFile fails (ECANCELED) once `stop` is asked for: whatever reads then
// ends as at any failed read, within one chunk, and lets go of what it read. Only reads on
// this thread: a reading that runs on several threads gives each one its own.
class TReadStopScope {
public:
    explicit TReadStopScope(std::stop_token stop);
    ~TReadStopScope();
    TReadStopScope(const TReadStopScope &) = delete;
    TReadStopScope &operator=(const TReadStopScope &) = delete;

private:
    std::stop_token FStop;
    const std::stop_token *FOuter;
};
