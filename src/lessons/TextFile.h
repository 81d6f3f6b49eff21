#pragma once

// The one reader and the one writer of the program's text files (lesson files and
// single-lesson files): Windows-1252 bytes taken as they are, CR LF after every line.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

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
// EFOpenError (with path.string()) when the file cannot be opened or read. `onOpened` runs once
// the file is open, before the first chunk: callers change their state only from there on.
// `onChunk` returns false to stop reading early.
template <class OnOpened, class OnChunk>
void ReadTextFileChunks(const std::filesystem::path &path, OnOpened &&onOpened, OnChunk &&onChunk);

// Writes `bytes` (already holding the CR LF line ends) as the file's new content so that a
// failure never destroys the previous file: the bytes go to a temporary file beside the
// target, which is flushed to the disk and then renamed over it. An existing file's permission
// bits are kept; a symbolic link keeps pointing to the file, which is replaced. Where no
// temporary file can be made beside the target, the file is written in place.
// Raises EFCreateError when the file cannot be created (or exists but may not be written),
// EWriteError when not all bytes could be written.
void WriteTextFile(const std::filesystem::path &path, std::string_view bytes);

// The file a save replaces: a chain of symbolic links is followed; a dangling link yields the
// path it names.
std::filesystem::path ResolveLinks(const std::filesystem::path &path);

// How replacing a file through a temporary file ended.
enum class TReplaceResult { Replaced, NoTempFile, WriteFailed, RenameFailed };

// Writes `bytes` to a new temporary file in the folder of `target` (already resolved from
// links), flushes it to the disk and renames it over `target`. `old` is the existing file's
// status, or null for a new file: its permission bits and, where allowed, owner are kept; a
// new file gets 0666 less the umask. On any failure the temporary file is gone and `target`
// is as it was. The write limit of the test seam below applies.
TReplaceResult ReplaceFile(const std::filesystem::path &target, std::string_view bytes,
                           const struct stat *old);

// Appends `line` and CR LF.
inline void AppendTextLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.append("\r\n", 2);
}

// Test seam: when set, every following write to a text file stops after that many bytes in
// total and reports a short write, as a full disk would.
void SetTextFileWriteLimitForTest(std::optional<std::size_t> bytes);

// ---- implementation of the template

namespace textfile_detail {
// Opens for reading; returns -1 on failure.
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
