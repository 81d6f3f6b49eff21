#pragma once

// The lesson file named on the command line is read on a thread of its own from the program's
// start, while the windows come up; the window that reads it first finds it read. What it
// finds is what reading the file then would give: lessons read whole, from a file unchanged
// since (the same stamp, taken when its last change was clearly before the reading began).
// Anything else (a file that breaks off, cannot be read, changed since or changed just before,
// another file) is read by the window itself, with its messages, as without this.
//
// The reading stops, and lets go of what it read, when another file is asked for, when
// another reading starts and at the program's end: it is called off through the file reader
// (TReadStopScope), so a stopped reading ends within one chunk.

#include "files/FileStamp.h"
#include "lessons/Lessons.h"

#include <filesystem>
#include <memory>
#include <optional>

class TReadAhead {
public:
    // Starts reading `path`, a regular file, on a thread of its own; a reading before it is
    // stopped and let go.
    static void Start(const std::filesystem::path &path);
    // Waits until the reading has ended.
    static void Wait();
    // For the file read ahead: ends the reading ahead, waiting for it, and gives its lessons
    // when they were read whole and the file is still as it was then, with the stamp it had;
    // otherwise nothing, and whatever was read is let go. For another file: stops the reading
    // and lets go of it, and gives nothing.
    static std::unique_ptr<TLessons> Take(const std::filesystem::path &path,
                                          std::optional<TFileStamp> &stamp);
    // LoadFromFile for the windows: the lessons read ahead when Take gives them, else the file
    // read now. The file's stamp from before the reading (nothing when it had none, or when
    // its last change was too recent to tell a later one by it).
    static std::optional<TFileStamp> Load(TLessons &lessons, const std::filesystem::path &path);
    // At the program's end: stops the reading, and gives what was read whole before that and
    // nobody took, for the program to leave to the process with the rest of its lesson data.
    static std::unique_ptr<TLessons> EndAtProgramEnd();
};
