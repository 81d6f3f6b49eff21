#pragma once

// The lesson data: entries (TVocabel), lessons (TVocabulary) and the lesson set (TLessons),
// their text lines and files, and the lexicon search. All strings are Windows-1252 bytes.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One vocabulary entry: a word, its meanings and a remark. In files it is one entry line:
// the word, "^", each meaning followed by "^", then the remark.
class TVocabel {
public:
    TVocabel() = default;

    void SetVokabel(const std::string &s) { FVokabel = s; }
    void SetBedeutungen(const std::vector<std::string> &list);
    void AddBedeutung(const std::string &s);
    void SetBemerkung(const std::string &s);
    // Reads an entry line into the fields; the meanings read are added to those already held.
    void SetLine(const std::string &line) { ReadLine(line); }
    std::string GetVokabel() const { return FVokabel; }
    std::string_view GetVokabelView() const { return FVokabel; }
    const std::vector<std::string> &GetBedeutungen() const { return FBedeutungen; }
    std::string GetBemerkung() const { return FTail ? FTail->FBemerkung : std::string(); }
    std::string BuildLine() const;
    std::string GetLine(); // recomposes FLine and returns it

    // A new entry read from an entry line.
    static std::shared_ptr<TVocabel> FromLine(std::string_view line);
    void ReadLine(std::string_view line);
    // The length of BuildLine's result, and appending it without a temporary string.
    std::size_t LineSize() const;
    char *PutLine(char *out) const;

private:
    void AssignBemerkung(std::string_view s);

    // A million entries must stay small: the word and short meanings live inside their strings;
    // the remark (mostly empty) and the line cache (only filled by GetLine) live apart.
    struct TTail {
        std::string FBemerkung;
        std::string FLine = "^";
    };

    std::string FVokabel;
    std::vector<std::string> FBedeutungen; // never holds an empty string
    std::unique_ptr<TTail> FTail;          // absent: empty remark, FLine "^"
};

// A lesson: a name and an ordered list of shared entries.
class TVocabulary {
public:
    TVocabulary() = default;

    void SetName(const std::string &s) { FName = s; }
    std::string GetName() const { return FName; }
    void AddVokabel(std::shared_ptr<TVocabel> entry);
    void InsertVokabel(int index, std::shared_ptr<TVocabel> entry);
    void DeleteVokabel(int index);
    void ExchangeVokabeln(int index1, int index2);
    // Appends the other lesson's entries by reference (not copies) and extends the name.
    void Append(const TVocabulary &other);
    const std::vector<std::shared_ptr<TVocabel>> &GetItems() const { return FItems; }
    std::vector<std::string> GetWordList() const;
    std::vector<std::string> BuildLines() const;
    const std::vector<std::string> &GetLines();
    void SetLines(const std::vector<std::string> &lines);
    // Single-lesson file: the name line, then one entry line per entry.
    void LoadFromFile(const std::filesystem::path &path);
    void SaveToFile(const std::filesystem::path &path);

    // The same as a file's reading and writing, on bytes held in memory.
    void SetText(std::string_view bytes);
    std::string BuildText() const;

private:
    friend class TLessons;
    class TReader;

    std::vector<std::shared_ptr<TVocabel>> FItems;
    std::string FName;
    std::vector<std::string> FLines = {std::string()};
};

// The lesson set: the lessons of one lesson file, in file order, separated in the file by one
// empty line each.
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
    void LoadFromFile(const std::filesystem::path &path);
    // Refuses (ELessonNameError, nothing written) while a lesson has an empty name: its empty
    // name line would read back as a separator and the file would no longer load.
    void SaveToFile(const std::filesystem::path &path);
    // Lexicon search: one display line per matching entry, or the single line "Nichts gefunden!".
    std::vector<std::string> SearchVokabel(const std::string &text) const;
    std::vector<std::string> SearchBedeutung(const std::string &text) const;

    // The same as a file's reading and writing, on bytes held in memory.
    void SetText(std::string_view bytes);
    std::string BuildText() const;

private:
    class TReader;

    std::vector<std::unique_ptr<TVocabulary>> FItems;
    std::vector<std::string> FLines;
};
