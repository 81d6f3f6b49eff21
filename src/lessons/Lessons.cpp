#include "lessons/Lessons.h"

#include "lessons/Errors.h"
#include "lessons/TextFile.h"

#include "files/ReadFile.h"
#include "files/SafeWrite.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace {

const char *const nothingFound = "Nichts gefunden!";

template <class List> void CheckIndex(const List &list, int index, bool endAllowed = false)
{
    const auto count = static_cast<long long>(list.size());
    if (index < 0 || index > count || (index == count && !endAllowed))
        throw EListError(index);
}

char *Put(char *out, std::string_view s)
{
    if (!s.empty())
        std::memcpy(out, s.data(), s.size());
    return out + s.size();
}

char *PutLineEnd(char *out)
{
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

// "L: W - M1 | M2", or "L: W" for an entry without meanings.
std::string ResultLine(const std::string &lessonName, const TVocabel &entry)
{
    std::string line;
    line.reserve(lessonName.size() + 2 + entry.LineSize() + 16);
    line.append(lessonName).append(": ").append(entry.VokabelView());
    entry.AppendBedeutungen(line, " - ", " | ");
    return line;
}

// The three ways lines reach a lesson or a lesson set, each through the reader that builds it
// line by line: a list, bytes in memory, a file. The reader changes its target only when the
// reading ends (or breaks off in the file's format), so a file that cannot be opened or read
// changes nothing.
template <class Reader, class Target> void ReadLines(Target &target, const std::vector<std::string> &lines)
{
    Reader reader(target);
    for (const std::string &line : lines)
        reader.Line(line);
    reader.Finish();
}

template <class Reader, class Target> void ReadText(Target &target, std::string_view bytes)
{
    Reader reader(target);
    TextLineSplitter splitter;
    const auto line = [&reader](std::string_view l) { reader.Line(l); };
    splitter.Feed(bytes, line);
    splitter.Finish(line);
    reader.Finish();
}

template <class Reader, class Target> void ReadFile(Target &target, const std::filesystem::path &path)
{
    Reader reader(target);
    TextLineSplitter splitter;
    const auto line = [&reader](std::string_view l) { reader.Line(l); };
    ReadTextFileChunks(
        path, [] {},
        [&](std::string_view chunk) {
            splitter.Feed(chunk, line);
            return !splitter.Ended();
        });
    splitter.Finish(line);
    reader.Finish();
}

} // namespace

// ---- TSearchText

TSearchText::TSearchText(std::string_view text)
    : FText(text), FHoldsCaret(text.find('^') != std::string_view::npos)
{}

// Haystacks are short words and meanings: a plain loop beats a call per entry.
inline bool TSearchText::FoundIn(std::string_view s) const
{
    const std::size_t n = FText.size();
    if (n == 0 || s.size() < n)
        return false;
    const char first = FText[0];
    const char *const text = FText.data();
    const char *p = s.data();
    for (const char *const last = p + (s.size() - n); p <= last; ++p) {
        if (*p != first)
            continue;
        std::size_t k = 1;
        while (k < n && p[k] == text[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// ---- TVocabel::TLine

const char *TVocabel::TLine::Data() const
{
    if (!OnHeap())
        return FBytes;
    const char *heap;
    std::memcpy(&heap, FBytes, sizeof heap);
    return heap;
}

void TVocabel::TLine::Release()
{
    if (OnHeap())
        delete[] Data();
    FSize = 0;
}

char *TVocabel::TLine::Reset(std::size_t size)
{
    Release();
    if (size <= inlineSize) {
        FSize = static_cast<std::uint32_t>(size);
        return FBytes;
    }
    char *heap = new char[size];
    std::memcpy(FBytes, &heap, sizeof heap);
    FSize = static_cast<std::uint32_t>(size);
    return heap;
}

void TVocabel::TLine::Assign(std::string_view line, std::size_t wordEnd, std::size_t remarkStart)
{
    if (!line.empty())
        std::memcpy(Reset(line.size()), line.data(), line.size());
    else
        Reset(0);
    FWordEnd = static_cast<std::uint32_t>(wordEnd);
    FRemarkStart = static_cast<std::uint32_t>(remarkStart);
}

// ---- TVocabel

bool TVocabel::PackLine(std::string_view line)
{
    // The recomposed line is at most one byte longer ("^" in front of a line without one).
    if (line.size() >= UINT32_MAX)
        return false;
    // One pass for the first and the last "^" and whether two stand in a row. The "^" are
    // few, so memchr from one to the next touches every byte once.
    constexpr std::size_t none = std::string_view::npos;
    const char *const data = line.data();
    const char *const end = data + line.size();
    const auto *caret =
        static_cast<const char *>(line.empty() ? nullptr : std::memchr(data, '^', line.size()));
    const std::size_t first = caret ? static_cast<std::size_t>(caret - data) : none;
    std::size_t lastCaret = first;
    bool doubled = false;
    while (caret) {
        lastCaret = static_cast<std::size_t>(caret - data);
        const auto *next =
            static_cast<const char *>(std::memchr(caret + 1, '^', static_cast<std::size_t>(end - caret - 1)));
        doubled = doubled || next == caret + 1;
        caret = next;
    }
    if (first == none) {
        char *out = FLine.Reset(line.size() + 1);
        *out = '^';
        Put(out + 1, line);
        FLine.FWordEnd = 0;
        FLine.FRemarkStart = 1;
        return true;
    }
    if (!doubled) {
        FLine.Assign(line, first, lastCaret + 1); // the usual case: the line is as it is written
        return true;
    }
    // Two "^" in a row give an empty piece, which is no meaning: drop one "^" of each pair.
    std::size_t size = line.size();
    for (std::size_t i = first + 1; i <= lastCaret; ++i) {
        if (line[i] == '^' && line[i - 1] == '^')
            --size;
    }
    char *const begin = FLine.Reset(size);
    char *out = Put(begin, line.substr(0, first + 1));
    for (std::size_t i = first + 1; i <= lastCaret; ++i) {
        if (line[i] != '^' || line[i - 1] != '^')
            *out++ = line[i];
    }
    FLine.FRemarkStart = static_cast<std::uint32_t>(out - begin);
    Put(out, line.substr(lastCaret + 1));
    FLine.FWordEnd = static_cast<std::uint32_t>(first);
    return true;
}

std::string_view TVocabel::PackedBedeutungen() const
{
    // Each meaning followed by its "^".
    return FLine.View().substr(FLine.FWordEnd + 1, FLine.FRemarkStart - FLine.FWordEnd - 1);
}

TVocabel::TFields &TVocabel::Fields() const
{
    if (!FFields) {
        auto fields = std::make_unique<TFields>();
        const std::string_view line = FLine.View();
        fields->FVokabel.assign(line.substr(0, FLine.FWordEnd));
        const std::string_view meanings = PackedBedeutungen();
        fields->FBedeutungen.reserve(
            static_cast<std::size_t>(std::count(meanings.begin(), meanings.end(), '^')));
        for (std::size_t start = 0, caret; (caret = meanings.find('^', start)) != std::string_view::npos;
             start = caret + 1)
            fields->FBedeutungen.emplace_back(meanings.substr(start, caret - start));
        fields->FBemerkung.assign(line.substr(FLine.FRemarkStart));
        FFields = std::move(fields);
    }
    return *FFields;
}

void TVocabel::SetVokabel(const std::string &s)
{
    Fields().FVokabel = s;
}

void TVocabel::SetBedeutungen(const std::vector<std::string> &list)
{
    std::vector<std::string> &meanings = Fields().FBedeutungen;
    // Given its own list, which holds no empty meaning: nothing changes. Emptying first
    // would lose what is to be kept.
    if (&list == &meanings)
        return;
    meanings.clear();
    for (const std::string &s : list)
        AddBedeutung(s);
}

void TVocabel::AddBedeutung(const std::string &s)
{
    if (!s.empty())
        Fields().FBedeutungen.push_back(s);
}

void TVocabel::SetBemerkung(const std::string &s)
{
    Fields().FBemerkung = s;
}

const std::vector<std::string> &TVocabel::GetBedeutungen() const
{
    return Fields().FBedeutungen;
}

std::string TVocabel::GetBemerkung() const
{
    return FFields ? FFields->FBemerkung : std::string(FLine.View().substr(FLine.FRemarkStart));
}

std::string_view TVocabel::VokabelView() const
{
    return FFields ? std::string_view(FFields->FVokabel) : FLine.View().substr(0, FLine.FWordEnd);
}

bool TVocabel::BedeutungContains(const TSearchText &text) const
{
    if (!FFields) {
        // A text without "^" found among the meanings lies within one of them, and no meaning
        // read from a line holds "^".
        return !text.HoldsCaret() && text.FoundIn(PackedBedeutungen());
    }
    for (const std::string &m : FFields->FBedeutungen) {
        if (text.FoundIn(m))
            return true;
    }
    return false;
}

void TVocabel::AppendBedeutungen(std::string &out, std::string_view first, std::string_view between) const
{
    std::string_view separator = first;
    const auto add = [&](std::string_view m) {
        out.append(separator).append(m);
        separator = between;
    };
    if (FFields) {
        for (const std::string &m : FFields->FBedeutungen)
            add(m);
        return;
    }
    const std::string_view meanings = PackedBedeutungen();
    for (std::size_t start = 0, caret; (caret = meanings.find('^', start)) != std::string_view::npos;
         start = caret + 1)
        add(meanings.substr(start, caret - start));
}

std::size_t TVocabel::LineSize() const
{
    if (!FFields)
        return FLine.View().size();
    std::size_t size = FFields->FVokabel.size() + 1 + FFields->FBemerkung.size();
    for (const std::string &m : FFields->FBedeutungen)
        size += m.size() + 1;
    return size;
}

char *TVocabel::PutLine(char *out) const
{
    if (!FFields)
        return Put(out, FLine.View());
    out = Put(out, FFields->FVokabel);
    *out++ = '^';
    for (const std::string &m : FFields->FBedeutungen) {
        out = Put(out, m);
        *out++ = '^';
    }
    return Put(out, FFields->FBemerkung);
}

bool TVocabel::HoldsNul() const
{
    const auto nul = [](std::string_view s) { return s.find('\0') != std::string_view::npos; };
    if (!FFields)
        return nul(FLine.View());
    return nul(FFields->FVokabel) || nul(FFields->FBemerkung) ||
           std::any_of(FFields->FBedeutungen.begin(), FFields->FBedeutungen.end(), nul);
}

std::string TVocabel::BuildLine() const
{
    std::string line(LineSize(), '\0');
    PutLine(line.data());
    return line;
}

std::string TVocabel::GetLine()
{
    if (FFields) {
        // The fields may hold "^", so the places in the cache mean nothing: it is only a cache.
        std::string line = BuildLine();
        FLine.Assign(line, 0, 1);
        return line;
    }
    return std::string(FLine.View());
}

std::shared_ptr<TVocabel> TVocabel::FromLine(std::string_view line, TEntryArena *arena)
{
    auto entry = arena ? std::allocate_shared<TVocabel>(TEntryAllocator<TVocabel>(*arena))
                       : std::make_shared<TVocabel>();
    if (!entry->PackLine(line))
        entry->ReadLineIntoFields(line);
    return entry;
}

void TVocabel::SetLine(const std::string &line)
{
    // Only an entry without meanings can take the line as it is; otherwise the meanings read
    // are added to those held.
    const bool packedWithoutMeanings = !FFields && FLine.FRemarkStart == FLine.FWordEnd + 1;
    if (!packedWithoutMeanings || !PackLine(line))
        ReadLineIntoFields(line);
}

void TVocabel::ReadLineIntoFields(std::string_view line)
{
    TFields &fields = Fields();
    const std::size_t first = line.find('^');
    if (first == std::string_view::npos) {
        fields.FVokabel.clear();
        fields.FBemerkung.assign(line);
        return;
    }
    fields.FVokabel.assign(line.substr(0, first));
    std::string_view rest = line.substr(first + 1);
    for (std::size_t caret; (caret = rest.find('^')) != std::string_view::npos;
         rest = rest.substr(caret + 1)) {
        if (caret > 0) // two "^" in a row give an empty piece: no meaning
            fields.FBedeutungen.emplace_back(rest.substr(0, caret));
    }
    fields.FBemerkung.assign(rest);
}

// ---- TVocabulary

// Builds a lesson from the lines of a single-lesson file as they arrive. The lesson changes
// only when the reading ends, so a file that fails to read midway leaves it as it was.
class TVocabulary::TReader {
public:
    explicit TReader(TVocabulary &lesson) : FLesson(lesson) {}

    void Line(std::string_view line)
    {
        if (FNamed) {
            FItems.push_back(TVocabel::FromLine(line, FArena.Next()));
        } else {
            FName.assign(line);
            FNamed = true;
        }
    }

    void Finish()
    {
        FLesson.FItems = std::move(FItems);
        if (!FNamed)
            throw EListError(0); // no name line: the lesson keeps its name and has no entries
        FLesson.FName = std::move(FName);
    }

private:
    TVocabulary &FLesson;
    TEntryArena FArena;
    std::vector<std::shared_ptr<TVocabel>> FItems;
    std::string FName;
    bool FNamed = false;
};

void TVocabulary::AddVokabel(std::shared_ptr<TVocabel> entry)
{
    FItems.push_back(std::move(entry));
}

void TVocabulary::InsertVokabel(int index, std::shared_ptr<TVocabel> entry)
{
    CheckIndex(FItems, index, true);
    FItems.insert(FItems.begin() + index, std::move(entry));
}

void TVocabulary::DeleteVokabel(int index)
{
    CheckIndex(FItems, index);
    FItems.erase(FItems.begin() + index);
}

void TVocabulary::ExchangeVokabeln(int index1, int index2)
{
    CheckIndex(FItems, index1);
    CheckIndex(FItems, index2);
    std::swap(FItems[index1], FItems[index2]);
}

void TVocabulary::Append(const TVocabulary &other)
{
    // Both taken before anything changes, so that appending a lesson to itself is sound.
    const std::size_t n = other.FItems.size();
    const std::string otherName = other.FName;
    // Grown geometrically: a quiz lesson is built by appending lesson after lesson, and an
    // exact reserve each time would copy the whole list again for every lesson.
    if (FItems.capacity() < FItems.size() + n)
        FItems.reserve(std::max(FItems.size() + n, 2 * FItems.capacity()));
    for (std::size_t i = 0; i < n; ++i)
        FItems.push_back(other.FItems[i]);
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
    FLines = BuildLines();
    return FLines;
}

void TVocabulary::SetLines(const std::vector<std::string> &lines)
{
    ReadLines<TReader>(*this, lines);
}

void TVocabulary::SetText(std::string_view bytes)
{
    ReadText<TReader>(*this, bytes);
}

void TVocabulary::LoadFromFile(const std::filesystem::path &path)
{
    ReadFile<TReader>(*this, path);
}

std::size_t TVocabulary::TextSize() const
{
    std::size_t size = FName.size() + 2;
    for (const auto &entry : FItems)
        size += entry->LineSize() + 2;
    return size;
}

char *TVocabulary::PutText(char *out) const
{
    out = PutLineEnd(Put(out, FName));
    for (const auto &entry : FItems)
        out = PutLineEnd(entry->PutLine(out));
    return out;
}

std::string TVocabulary::BuildText() const
{
    std::string text(TextSize(), '\0');
    PutText(text.data());
    return text;
}

void TVocabulary::WriteText(TTextWriter &out) const
{
    out.Commit(PutLineEnd(Put(out.Room(FName.size() + 2), FName)));
    for (const auto &entry : FItems)
        out.Commit(PutLineEnd(entry->PutLine(out.Room(entry->LineSize() + 2))));
}

void TVocabulary::RefuseNul() const
{
    if (FName.find('\0') != std::string::npos ||
        std::any_of(FItems.begin(), FItems.end(), [](const auto &entry) { return entry->HoldsNul(); }))
        throw ENulError();
}

void TVocabulary::SaveToFile(const std::filesystem::path &path)
{
    RefuseNul();
    // The lines go straight into the file's bytes, chunk by chunk; the line caches are only
    // ever seen through GetLines, which composes them anew.
    WriteTextFile(path, TextSize(), [this](TTextWriter &out) { WriteText(out); });
}

// ---- TLessons

// Builds lessons from the lines of a lesson file as they arrive: a lesson's lines run up to the
// next empty line, the first of them is its name. The set changes only when the reading ends,
// so a file that fails to read midway leaves it as it was; an empty group ends the reading
// with the lessons completed before it.
class TLessons::TReader {
public:
    explicit TReader(TLessons &set) : FSet(set) {}

    void Line(std::string_view line)
    {
        if (line.empty()) {
            if (!FCurrent) {
                FSet.FItems = std::move(FItems);
                throw EListError(0); // an empty group: nothing to name the lesson
            }
            FItems.push_back(std::move(FCurrent));
        } else if (FCurrent) {
            FCurrent->FItems.push_back(TVocabel::FromLine(line, FArena.Next()));
        } else {
            FCurrent = std::make_unique<TVocabulary>();
            FCurrent->FName.assign(line);
        }
    }

    void Finish()
    {
        if (FCurrent)
            FItems.push_back(std::move(FCurrent));
        FSet.FItems = std::move(FItems);
    }

private:
    TLessons &FSet;
    TEntryArena FArena;
    std::vector<std::unique_ptr<TVocabulary>> FItems;
    std::unique_ptr<TVocabulary> FCurrent;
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
        const std::vector<std::string> &lessonLines = lesson->GetLines();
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
    ReadLines<TReader>(*this, lines);
}

void TLessons::SetText(std::string_view bytes)
{
    ReadText<TReader>(*this, bytes);
}

void TLessons::LoadFromFile(const std::filesystem::path &path)
{
    ReadFile<TReader>(*this, path);
}

std::size_t TLessons::TextSize() const
{
    // The lines of BuildLines: each lesson's lines, one empty line between two lessons.
    std::size_t size = 0;
    for (const auto &lesson : FItems)
        size += lesson->TextSize();
    if (FItems.size() > 1)
        size += 2 * (FItems.size() - 1);
    return size;
}

std::string TLessons::BuildText() const
{
    std::string text(TextSize(), '\0');
    char *out = text.data();
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0)
            out = PutLineEnd(out);
        out = FItems[i]->PutText(out);
    }
    return text;
}

void TLessons::SaveToFile(const std::filesystem::path &path)
{
    for (const auto &lesson : FItems) {
        if (lesson->FName.empty())
            throw ELessonNameError();
        lesson->RefuseNul();
    }
    WriteTextFile(path, TextSize(), [this](TTextWriter &out) {
        for (std::size_t i = 0; i < FItems.size(); ++i) {
            if (i > 0)
                out.Append("\r\n");
            FItems[i]->WriteText(out);
        }
    });
}

std::vector<std::string> TLessons::SearchVokabel(const std::string &text) const
{
    const TSearchText searched(text);
    std::vector<std::string> result;
    for (const auto &lesson : FItems) {
        for (const auto &entry : lesson->FItems) {
            if (searched.FoundIn(entry->VokabelView()))
                result.push_back(ResultLine(lesson->FName, *entry));
        }
    }
    if (result.empty())
        result.emplace_back(nothingFound);
    return result;
}

std::vector<std::string> TLessons::SearchBedeutung(const std::string &text) const
{
    const TSearchText searched(text);
    std::vector<std::string> result;
    for (const auto &lesson : FItems) {
        for (const auto &entry : lesson->FItems) {
            if (entry->BedeutungContains(searched))
                result.push_back(ResultLine(lesson->FName, *entry));
        }
    }
    if (result.empty())
        result.emplace_back(nothingFound);
    return result;
}
