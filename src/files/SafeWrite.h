#pragma once

// The one safe writer of every file the program writes: lesson files, exported lessons, the
// settings file, the registry store, the desktop's files. Nothing it writes is ever left
// half-made where the old file was.

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
// permission bits, owner and group (or the group alone, where only that may be given),
// extended attributes and access control list carry over; a chain of symbolic links is
// followed and left as it is.
// Refused (CannotCreate, nothing touched): a link loop, a target that is not a regular file,
// a file without any write permission bit (for root too) or one the user may not write.
// Where `inPlace` allows it, an existing file is written in place instead when a new file
// would do harm: it has other names (hard links), a new file could not keep its owner or
// group, or the folder refuses the temporary file or the rename for permissions (a folder
// without write bits, a sticky folder). In place, the new size is reserved before the old
// bytes are overwritten, so that a full disk fails before they change.
// The signals that end the program (SIGTERM, SIGINT, SIGHUP, SIGQUIT) are held back for the
// span of the save and delivered after it: a save completes, or has not begun, and leaves no
// temporary file.
TWriteResult WriteFileSafely(const std::filesystem::path &path, std::size_t size,
                             const TTextProducer &produce, bool inPlace);

// WriteFileSafely, in place where needed, with the program's messages: EFCreateError (with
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

// Whether WriteWholeFile(path, ..., inPlace) could write: an existing file is a regular file
// that is not read-only (a file without any write permission bit counts as read-only even
// for root), and, unless it may be written in place, its folder is writable; a missing file
// needs a writable folder (or nearest existing ancestor, when the folder is still missing).
bool CanWriteWholeFile(const std::filesystem::path &path, bool inPlace);

// WriteFileSafely for a text held in memory; creates path when missing (the folder must
// exist). Without `inPlace` the file is only ever replaced whole (registry store, desktop
// files), and nothing is written where the folder may not be written. False on any failure,
// and then the old file is unchanged (or, written in place, holds what was written).
bool WriteWholeFile(const std::filesystem::path &path, std::string_view bytes, bool inPlace);

// Test seams, each undone by passing nothing. Write limit: every following write to a file
// stops after that many bytes of that file and reports a short write, as a full disk would.
// Temporary file: its creation fails with that errno. Reservation: reserving space for an
// in-place write fails with that errno.
void SetTextFileWriteLimitForTest(std::optional<std::size_t> bytes);
void SetTempFileErrorForTest(std::optional<int> error);
void SetReserveErrorForTest(std::optional<int> error);
