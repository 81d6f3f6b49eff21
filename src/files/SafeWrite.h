#pragma once

// The one safe writer of every file the program writes: lesson files, exported lessons, the
// settings file, the registry store, the desktop's files. Nothing it writes is ever left
// half-made where the old file was.

#include "files/TextWriter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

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
// A file larger than the process may write (the file-size limit, `ulimit -f`) is not begun:
// WriteFailed, nothing touched.
// The signals that end the program (SIGTERM, SIGINT, SIGHUP, SIGQUIT) are held back for the
// span of the save and delivered after it, and the file-size limit's signal is ignored
// (files/SaveSignals): a save completes, or has not begun, and leaves no temporary file.
TWriteResult WriteFileSafely(const std::filesystem::path &path, std::size_t size,
                             const TTextProducer &produce, bool inPlace);

// WriteFileSafely, in place where needed, with the program's messages: EFSizeLimitError when
// the file would be larger than the file-size limit, EFCreateError (with path.string()) when
// the file cannot be created, EWriteError when not all bytes could be written.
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

// The file-size limit (RLIMIT_FSIZE) when a file of `size` bytes would exceed it.
std::optional<std::uint64_t> FileSizeLimitBelow(std::size_t size);
