#pragma once

// The lesson set (TLessons): the lessons of one lesson file, in file order, separated in the
// file by one empty line each; its reading and the lexicon search. The lesson data lives in
// Entry (entries and their references), EntryList (a lesson's list), Lesson (a lesson),
// LessonFile (the files' grammar) and LessonWriting (the one walk that writes them).

#include "lessons/Lesson.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TReadFile;
struct TPartRead;

class TLessons {
public:
    TLessons() = default;

    void AddLesson(std::unique_ptr<TVocabulary> lesson);
    void DeleteLesson(int index);
    void ExchangeLessons(int index1, int index2);
    const std::vector<std::unique_ptr<TVocabulary>> &GetItems() const { return FItems; }
    std::vector<std::string> GetLessonNames() const;
    std::vector<std::string> BuildLines() const;
    const std::vector<std::string> &GetLines();
    void SetLines(const std::vector<std::string> &lines);
    // A large file is read by two threads (TThreads::Two), unless nobody waits for it yet.
    enum class TThreads { Two, One };
    void LoadFromFile(const std::filesystem::path &path, TThreads threads = TThreads::Two);
    // Refuses (ELessonNameError, nothing written) while a lesson has an empty name: its empty
    // name line would read back as a separator and the file would no longer load. Refuses
    // (ENulError, nothing written) while a lesson holds a NUL byte.
    void SaveToFile(const std::filesystem::path &path);
    // Lexicon search: one display line per matching entry, or the single line "Nichts gefunden!".
    std::vector<std::string> SearchVokabel(const std::string &text) const;
    std::vector<std::string> SearchBedeutung(const std::string &text) const;

    // The same as a file's reading and writing, on bytes held in memory.
    void SetText(std::string_view bytes);
    std::string BuildText() const;

private:
    friend class TLessonEmitter;
    class TReader;

    // Reads the lessons of the file's bytes [begin, end), from a lesson's start, placing its
    // entries from `arenaFrom` bytes on.
    static TPartRead ReadPart(TReadFile &file, std::uint64_t begin, std::uint64_t end,
                              std::uint64_t arenaFrom);

    std::vector<std::unique_ptr<TVocabulary>> FItems;
    std::vector<std::string> FLines;
};
