#pragma once

// Collects a file's bytes as they are produced and hands them to the file in large chunks, so
// that a save never holds the whole text in memory. After a failed write the rest is dropped.

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

class TTextWriter {
public:
    // `limit`: the bytes a test lets through (TFileFaults::writeLimit), else SIZE_MAX.
    TTextWriter(int fd, std::size_t limit, std::size_t sizeHint);
    TTextWriter(const TTextWriter &) = delete;
    TTextWriter &operator=(const TTextWriter &) = delete;

    // Room for n bytes at the end of the buffer; Commit(end) then takes what was put there.
    char *Room(std::size_t n)
    {
        if (FBuffer.size() - FUsed < n)
            MakeRoom(n);
        return FBuffer.data() + FUsed;
    }
    void Commit(const char *end) { FUsed = static_cast<std::size_t>(end - FBuffer.data()); }
    void Append(std::string_view s)
    {
        char *out = Room(s.size());
        if (!s.empty())
            std::memcpy(out, s.data(), s.size());
        Commit(out + s.size());
    }
    // Writes what is buffered; false when any write so far failed.
    bool Flush();
    std::size_t Written() const { return FWritten; }

private:
    void MakeRoom(std::size_t n);

    int FFd;
    std::size_t FLimit;
    std::string FBuffer;
    std::size_t FUsed = 0;
    std::size_t FWritten = 0;
    bool FFailed = false;
};

// Produces a file's text: exactly the announced number of bytes.
using TTextProducer = std::function<void(TTextWriter &)>;
