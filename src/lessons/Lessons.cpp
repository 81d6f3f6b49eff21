#include "lessons/Lessons.h"

#include "lessons/EntryArena.h"
#include "lessons/Errors.h"
#include "lessons/LessonFile.h"
#include "lessons/SplitRead.h"

#include "files/Errors.h"
#include "files/ReadFile.h"

#include <optional>
#include <utility>

// Builds lessons from the lines of a lesson file as they arrive, by the files' grammar. The
// set changes only when the reading ends, so a file that fails to read midway leaves it as it
// was; an empty group ends the reading with the lessons completed before it.
class TLessons::TReader {
public:
    TReader(TLessons &set, std::uint64_t bytes, std::uint64_t arenaFrom = TEntryStore::ArenaFrom())
        : FSet(set), FStore(bytes, arenaFrom)
    {}

    void Line(std::string_view line, const TCarets &carets) { FGrammar.Line(line, carets); }

    void Finish()
    {
        FGrammar.Finish();
        FSet.FItems = std::move(FItems);
    }

    // The grammar's builder.
    void BeginLesson(std::string_view name)
    {
        FCurrent = std::make_unique<TVocabulary>();
        FCurrent->FName.assign(name);
    }
    void Entry(std::string_view line, const TCarets &carets)
    {
        FEntries.push_back(FStore.Make(line, carets));
    }
    // A lesson's entries gather in one list, which keeps its room for the next lesson; the
    // lesson gets them exactly sized.
    void EndLesson()
    {
        FCurrent->FItems = FStore.List(FEntries);
        FItems.push_back(std::move(FCurrent));
    }
    [[noreturn]] void Break()
    {
        FSet.FItems = std::move(FItems);
        throw EListError(0); // an empty group: nothing to name the lesson
    }

private:
    TLessons &FSet;
    TEntryStore FStore;
    TLessonFileGrammar<TReader> FGrammar{*this};
    std::vector<std::unique_ptr<TVocabulary>> FItems;
    std::unique_ptr<TVocabulary> FCurrent;
    std::vector<TVocabelRef> FEntries; // of the current lesson
};

void TLessons::AddLesson(std::unique_ptr<TVocabulary> lesson)
{
    FItems.push_back(std::move(lesson));
}

void TLessons::DeleteLesson(int index)
{
    CheckIndex(FItems, index);
    FItems.erase(FItems.begin() + index);
}

void TLessons::ExchangeLessons(int index1, int index2)
{
    CheckIndex(FItems, index1);
    CheckIndex(FItems, index2);
    std::swap(FItems[index1], FItems[index2]);
}

std::vector<std::string> TLessons::GetLessonNames() const
{
    std::vector<std::string> names;
    names.reserve(FItems.size());
    for (const auto &lesson : FItems)
        names.push_back(lesson->GetName());
    return names;
}

std::vector<std::string> TLessons::BuildLines() const
{
    std::vector<std::string> lines;
    for (const auto &lesson : FItems) {
        const std::vector<std::string> lessonLines = lesson->BuildLines();
        lines.insert(lines.end(), lessonLines.begin(), lessonLines.end());
        lines.emplace_back();
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

const std::vector<std::string> &TLessons::GetLines()
{
    FLines = BuildLines();
    return FLines;
}

void TLessons::SetLines(const std::vector<std::string> &lines)
{
    lessons_detail::ReadLines<TReader>(*this, lines);
}

void TLessons::SetText(std::string_view bytes)
{
    lessons_detail::ReadText<TReader>(*this, bytes);
}

TPartRead TLessons::ReadPart(TReadFile &file, std::uint64_t begin, std::uint64_t end, std::uint64_t arenaFrom)
{
    TPartRead result;
    try {
        TLessons part;
        try {
            TReader reader(part, lessons_detail::RangeBytes(file, begin, end), arenaFrom);
            bool ended = false;
            if (lessons_detail::ReadRange(reader, file, begin, end, ended) != TReadResult::Read) {
                result.end = TPartRead::TEnd::Failed;
                return result;
            }
            if (ended)
                result.end = TPartRead::TEnd::Ended;
        } catch (const EListError &) {
            result.end = TPartRead::TEnd::Broken;
            result.error = std::current_exception();
        }
        result.items = std::move(part.FItems);
    } catch (...) {
        result.items.clear();
        result.end = TPartRead::TEnd::Thrown;
        result.error = std::current_exception();
    }
    return result;
}

void TLessons::LoadFromFile(const std::filesystem::path &path, TThreads threads)
{
    TReadFile file;
    if (file.Open(path) != TReadResult::Read)
        throw EFOpenError(path.string());
    // The choices of this thread hold for both parts, whichever thread reads them.
    const std::uint64_t arenaFrom = TEntryStore::ArenaFrom();
    const auto readPart = [&file, arenaFrom](std::uint64_t begin, std::uint64_t end) {
        return ReadPart(file, begin, end, arenaFrom);
    };
    const std::optional<std::uint64_t> split = threads == TThreads::Two ? FindSplit(file) : std::nullopt;
    TPartRead read = split ? ReadInTwo(*split, readPart) : readPart(0, toFileEnd);
    switch (read.end) {
    case TPartRead::TEnd::Failed:
        throw EFOpenError(path.string());
    case TPartRead::TEnd::Thrown:
        std::rethrow_exception(read.error);
    case TPartRead::TEnd::Broken:
        FItems = std::move(read.items);
        std::rethrow_exception(read.error);
    case TPartRead::TEnd::Done:
    case TPartRead::TEnd::Ended:
        FItems = std::move(read.items);
        break;
    }
}
