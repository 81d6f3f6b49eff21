#pragma once

// The lesson file named on the command line is read on a thread of its own from the program's
// start, while the windows come up; the window that reads it first finds it read. What it
// finds is what reading the file then would give: lessons read whole, from a file unchanged
// since (the same stamp). Anything else (a file that breaks off, cannot be read or changed
// since, another file) is read by the window itself, with its messages, as without this.

#include "files/FileStamp.h"
#include "lessons/Lessons.h"

#include <filesystem>
#include <memory>
#include <optional>

class TReadAhead {
public:
    // Starts reading `path`, a regular file, on a thread of its own.
    static void Start(const std::filesystem::path &path);
    // Waits until the reading has ended.
    static void Wait();
    // For the file read ahead: ends the reading ahead, waiting for it, and gives its lessons
    // when they were read whole and the file is still as it was then, with the stamp it had;
    // otherwise nothing, and whatever was read is let go. For another file: nothing, at once.
    static std::unique_ptr<TLessons> Take(const std::filesystem::path &path,
                                          std::optional<TFileStamp> &stamp);
    // LoadFromFile for the windows: the lessons read ahead when Take gives them, else the file
    // read now. The file's stamp from before the reading (nothing when it had none).
    static std::optional<TFileStamp> Load(TLessons &lessons, const std::filesystem::path &path);
    // At the program's end: waits, and gives what nobody took, for the program to leave to
    // the process with the rest of its lesson data.
    static std::unique_ptr<TLessons> EndAtProgramEnd();
};
