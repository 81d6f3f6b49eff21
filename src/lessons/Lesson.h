#pragma once

// A lesson (TVocabulary): a name and an ordered list of shared entries, and its single-lesson
// file: the name line, then one entry line per entry.

#include "lessons/EntryList.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TVocabulary {
public:
    TVocabulary() = default;

    void SetName(const std::string &s) { FName = s; }
    std::string GetName() const { return FName; }
    void AddVokabel(TVocabelRef entry);
    void InsertVokabel(int index, TVocabelRef entry);
    void DeleteVokabel(int index);
    void ExchangeVokabeln(int index1, int index2);
    // Appends the other lesson's entries by reference (not copies) and extends the name.
    void Append(const TVocabulary &other);
    // No name and no entries, with room for `entries`: the list's room is kept when it holds
    // them and is no more than twice as large, else the list is made anew.
    void Renew(std::size_t entries);
    const TVocabelList &GetItems() const { return FItems; }
    std::vector<std::string> GetWordList() const;
    std::vector<std::string> BuildLines() const;
    const std::vector<std::string> &GetLines();
    void SetLines(const std::vector<std::string> &lines);
    // Single-lesson file. Saving refuses (ENulError, nothing written) while the name or an
    // entry holds a NUL byte.
    void LoadFromFile(const std::filesystem::path &path);
    void SaveToFile(const std::filesystem::path &path);

    // The same as a file's reading and writing, on bytes held in memory.
    void SetText(std::string_view bytes);
    std::string BuildText() const;

private:
    friend class TLessons;
    friend class TLessonEmitter;
    class TReader;

    TVocabelList FItems;
    std::string FName;
    std::unique_ptr<std::vector<std::string>> FLines; // made by the first GetLines
};
