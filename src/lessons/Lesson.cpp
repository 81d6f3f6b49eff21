#include "lessons/Lesson.h"

#include "lessons/EntryArena.h"
#include "lessons/Errors.h"
#include "lessons/LessonFile.h"

#include "files/Errors.h"

#include <utility>

// Builds a lesson from the lines of a single-lesson file as they arrive: the first line is its
// name, every further one an entry line. The lesson changes only when the reading ends, so a
// file that fails to read midway leaves it as it was.
class TVocabulary::TReader {
public:
    TReader(TVocabulary &lesson, std::uint64_t bytes) : FLesson(lesson), FStore(bytes) {}

    void Line(std::string_view line, const TCarets &carets)
    {
        if (FNamed) {
            FItems.push_back(FStore.Make(line, carets));
        } else {
            FName.assign(line);
            FNamed = true;
        }
    }

    void Finish()
    {
        FLesson.FItems = FStore.List(FItems);
        if (!FNamed)
            throw EListError(0); // no name line: the lesson keeps its name and has no entries
        FLesson.FName = std::move(FName);
    }

private:
    TVocabulary &FLesson;
    TEntryStore FStore;
    std::vector<TVocabelRef> FItems;
    std::string FName;
    bool FNamed = false;
};

void TVocabulary::Renew(std::size_t entries)
{
    FName.clear();
    FLines.reset();
    if (FItems.capacity() >= entries && FItems.capacity() <= 2 * entries) {
        FItems.clear();
    } else {
        FItems = TVocabelList();
        FItems.reserve(entries);
    }
}

void TVocabulary::AddVokabel(TVocabelRef entry)
{
    FItems.push_back(std::move(entry));
}

void TVocabulary::InsertVokabel(int index, TVocabelRef entry)
{
    CheckIndex(FItems, index, true);
    FItems.insert(static_cast<std::size_t>(index), std::move(entry));
}

void TVocabulary::DeleteVokabel(int index)
{
    CheckIndex(FItems, index);
    FItems.erase(static_cast<std::size_t>(index));
}

void TVocabulary::ExchangeVokabeln(int index1, int index2)
{
    CheckIndex(FItems, index1);
    CheckIndex(FItems, index2);
    FItems[static_cast<std::size_t>(index1)].swap(FItems[static_cast<std::size_t>(index2)]);
}

void TVocabulary::Append(const TVocabulary &other)
{
    // Both taken before anything changes, so that appending a lesson to itself is sound.
    const std::string otherName = other.FName;
    // Grown geometrically (in append): a quiz lesson is built by appending lesson after
    // lesson, and an exact reserve each time would copy the whole list again for every lesson.
    FItems.append(other.FItems);
    if (!FName.empty())
        FName += ", ";
    FName += otherName;
}

std::vector<std::string> TVocabulary::GetWordList() const
{
    std::vector<std::string> words;
    words.reserve(FItems.size());
    for (const auto &entry : FItems)
        words.push_back(entry->GetVokabel());
    return words;
}

std::vector<std::string> TVocabulary::BuildLines() const
{
    std::vector<std::string> lines;
    lines.reserve(FItems.size() + 1);
    lines.push_back(FName);
    for (const auto &entry : FItems)
        lines.push_back(entry->GetLine());
    return lines;
}

const std::vector<std::string> &TVocabulary::GetLines()
{
    if (!FLines)
        FLines = std::make_unique<std::vector<std::string>>();
    *FLines = BuildLines();
    return *FLines;
}

void TVocabulary::SetLines(const std::vector<std::string> &lines)
{
    lessons_detail::ReadLines<TReader>(*this, lines);
}

void TVocabulary::SetText(std::string_view bytes)
{
    lessons_detail::ReadText<TReader>(*this, bytes);
}

void TVocabulary::LoadFromFile(const std::filesystem::path &path)
{
    TReadFile file;
    if (file.Open(path) != TReadResult::Read)
        throw EFOpenError(path.string());
    TReader reader(*this, file.Size());
    bool ended = false;
    if (lessons_detail::ReadRange(reader, file, 0, toFileEnd, ended) != TReadResult::Read)
        throw EFOpenError(path.string());
}
