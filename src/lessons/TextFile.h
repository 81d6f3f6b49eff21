#pragma once

// The one reader and the one writer of the program's text files (lesson files and
// single-lesson files): Windows-1252 bytes taken as they are, CR LF after every line.

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Splits bytes into lines. A line ends at CR LF, at CR alone or at LF alone (so LF CR is two
// line ends); the text ends at the first NUL byte; a line end at the very end adds no line.
// Bytes may arrive in chunks of any size: a CR LF or a line split between two chunks reads as
// if it came in one piece. Each line is handed to the callback as a view that is valid only
// during the call.
class TextLineSplitter {
public:
    template <class OnLine> void Feed(std::string_view chunk, OnLine &&onLine)
    {
        if (FEnded || chunk.empty())
            return;
        const char *p = chunk.data();
        const char *const end = p + chunk.size();
        if (FPendingCR) {
            FPendingCR = false;
            if (*p == '\n')
                ++p;
        }
        const char *start = p;
        while (p < end) {
            // Every byte that ends something is at most CR; one compare skips the others.
            if (static_cast<unsigned char>(*p) > '\r') {
                ++p;
                continue;
            }
            const char c = *p;
            if (c != '\r' && c != '\n' && c != '\0') {
                ++p;
                continue;
            }
            if (c == '\0') {
                // The text ends here; what it holds of this line comes out in Finish.
                FCarry.append(start, p - start);
                FEnded = true;
                return;
            }
            EmitLine(std::string_view(start, p - start), onLine);
            ++p;
            if (c == '\r') {
                if (p == end)
                    FPendingCR = true;
                else if (*p == '\n')
                    ++p;
            }
            start = p;
        }
        if (start < end)
            FCarry.append(start, end - start);
    }

    // Hands out a last line that had no line end.
    template <class OnLine> void Finish(OnLine &&onLine)
    {
        if (!FCarry.empty()) {
            onLine(std::string_view(FCarry));
            FCarry.clear();
        }
        FEnded = true;
    }

    // True once a NUL byte was met: nothing after it belongs to the text.
    bool Ended() const { return FEnded; }

private:
    template <class OnLine> void EmitLine(std::string_view piece, OnLine &onLine)
    {
        if (FCarry.empty()) {
            onLine(piece);
        } else {
            FCarry.append(piece);
            onLine(std::string_view(FCarry));
            FCarry.clear();
        }
    }

    std::string FCarry;
    bool FPendingCR = false;
    bool FEnded = false;
};

// The lines of a text held in memory.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// Reads the whole file in large chunks and hands them to the callback in order. Raises
// EFOpenError (with path.string()) when the file cannot be opened or read, or is not a regular
// file (a pipe or device is never waited for). `onOpened` runs once
// the file is open, before the first chunk: callers change their state only from there on.
// `onChunk` returns false to stop reading early.
template <class OnOpened, class OnChunk>
void ReadTextFileChunks(const std::filesystem::path &path, OnOpened &&onOpened, OnChunk &&onChunk);

// Collects a file's bytes as they are produced and hands them to the file in large chunks, so
// that a save never holds the whole text in memory. After a failed write the rest is dropped.
class TTextWriter {
public:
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
    std::size_t FLimit; // bytes the test seam lets through
    std::string FBuffer;
    std::size_t FUsed = 0;
    std::size_t FWritten = 0;
    bool FFailed = false;
};

// Produces a file's text: exactly the announced number of bytes.
using TTextProducer = std::function<void(TTextWriter &)>;

// How a safe write ended.
enum class TWriteResult { Written, CannotCreate, WriteFailed };

// The rules every file the program writes follows. The text goes to a temporary file beside
// the target (its name short enough for any target name), is flushed to the disk and renamed
// over the target, so a failure never touches the previous file. The previous file's
// permission bits, owner (where allowed), extended attributes and access control list carry
// over; a chain of symbolic links is followed and left as it is.
// Refused (CannotCreate, nothing touched): a link loop, a target that is not a regular file,
// a file without any write permission bit (for root too) or one the user may not write.
// Only when permissions forbid the temporary file and `inPlace` allows it is the target
// written in place, with its new size reserved before the old bytes are overwritten, so that
// a full disk fails before they change.
TWriteResult WriteFileSafely(const std::filesystem::path &path, std::size_t size,
                             const TTextProducer &produce, bool inPlace);

// WriteFileSafely with the program's messages for lesson files: EFCreateError (with
// path.string()) when the file cannot be created, EWriteError when not all bytes could be
// written.
void WriteTextFile(const std::filesystem::path &path, std::size_t size, const TTextProducer &produce);
void WriteTextFile(const std::filesystem::path &path, std::string_view bytes);

// The file a save replaces: a chain of symbolic links is followed; a dangling link yields the
// path it names; nothing for a loop of links.
std::optional<std::filesystem::path> ResolveLinks(const std::filesystem::path &path);

// Whether the file at `target` (already resolved) may be written: a regular file with at least
// one write permission bit that the user may write. A file without any write bit is read-only
// for root too, as the read-only attribute is on Windows.
bool WritableFile(const std::filesystem::path &target);

// Appends `line` and CR LF.
inline void AppendTextLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.append("\r\n", 2);
}

// Test seams, each undone by passing nothing. Write limit: every following write to a file
// stops after that many bytes of that file and reports a short write, as a full disk would.
// Temporary file: its creation fails with that errno. Reservation: reserving space for an
// in-place write fails with that errno.
void SetTextFileWriteLimitForTest(std::optional<std::size_t> bytes);
void SetTempFileErrorForTest(std::optional<int> error);
void SetReserveErrorForTest(std::optional<int> error);

// ---- implementation of the template

namespace textfile_detail {
// Opens a regular file for reading without blocking on a pipe or device; -1 on failure.
int OpenForReading(const std::filesystem::path &path);
// Reads up to `size` bytes; returns the count, 0 at the end, -1 on failure.
long ReadSome(int fd, char *buffer, std::size_t size);
void Close(int fd);
[[noreturn]] void ThrowOpenError(const std::filesystem::path &path);
} // namespace textfile_detail

template <class OnOpened, class OnChunk>
void ReadTextFileChunks(const std::filesystem::path &path, OnOpened &&onOpened, OnChunk &&onChunk)
{
    struct Fd {
        int fd;
        ~Fd() { textfile_detail::Close(fd); }
    };
    const int fd = textfile_detail::OpenForReading(path);
    if (fd < 0)
        textfile_detail::ThrowOpenError(path);
    Fd guard{fd};
    onOpened();
    // A reused chunk stays in the cache and costs no page faults, unlike one buffer the size of
    // the whole file.
    constexpr std::size_t chunkSize = 1 << 18;
    std::string buffer(chunkSize, '\0');
    for (;;) {
        const long n = textfile_detail::ReadSome(fd, buffer.data(), chunkSize);
        if (n < 0)
            textfile_detail::ThrowOpenError(path);
        if (n == 0)
            break;
        if (!onChunk(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            break;
    }
}
