#include "lessons/Lessons.h"

#include "lessons/Errors.h"
#include "lessons/TextFile.h"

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

// A plain substring test on bytes; an empty text matches nothing.
bool Contains(std::string_view haystack, std::string_view text)
{
    return !text.empty() && haystack.find(text) != std::string_view::npos;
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
    const std::string_view word = entry.GetVokabelView();
    const std::vector<std::string> &meanings = entry.GetBedeutungen();
    std::size_t size = lessonName.size() + 2 + word.size();
    for (const std::string &m : meanings)
        size += 3 + m.size();
    std::string line;
    line.reserve(size);
    line.append(lessonName).append(": ").append(word);
    const char *separator = " - ";
    for (const std::string &m : meanings) {
        line.append(separator, 3).append(m);
        separator = " | ";
    }
    return line;
}

} // namespace

// ---- TVocabel

void TVocabel::SetBedeutungen(const std::vector<std::string> &list)
{
    if (&list == &FBedeutungen) {
        // Given its own list: emptying first would lose what is to be kept.
        const std::vector<std::string> copy = list;
        SetBedeutungen(copy);
        return;
    }
    FBedeutungen.clear();
    for (const std::string &s : list)
        AddBedeutung(s);
}

void TVocabel::AddBedeutung(const std::string &s)
{
    if (!s.empty())
        FBedeutungen.push_back(s);
}

void TVocabel::SetBemerkung(const std::string &s)
{
    AssignBemerkung(s);
}

void TVocabel::AssignBemerkung(std::string_view s)
{
    if (FTail)
        FTail->FBemerkung.assign(s);
    else if (!s.empty())
        FTail.reset(new TTail{std::string(s)});
}

std::size_t TVocabel::LineSize() const
{
    std::size_t size = FVokabel.size() + 1;
    for (const std::string &m : FBedeutungen)
        size += m.size() + 1;
    if (FTail)
        size += FTail->FBemerkung.size();
    return size;
}

char *TVocabel::PutLine(char *out) const
{
    out = Put(out, FVokabel);
    *out++ = '^';
    for (const std::string &m : FBedeutungen) {
        out = Put(out, m);
        *out++ = '^';
    }
    if (FTail)
        out = Put(out, FTail->FBemerkung);
    return out;
}

std::string TVocabel::BuildLine() const
{
    std::string line(LineSize(), '\0');
    PutLine(line.data());
    return line;
}

std::string TVocabel::GetLine()
{
    if (!FTail)
        FTail = std::make_unique<TTail>();
    FTail->FLine = BuildLine();
    return FTail->FLine;
}

std::shared_ptr<TVocabel> TVocabel::FromLine(std::string_view line)
{
    auto entry = std::make_shared<TVocabel>();
    entry->ReadLine(line);
    return entry;
}

void TVocabel::ReadLine(std::string_view line)
{
    const std::size_t first = line.find('^');
    if (first == std::string_view::npos) {
        FVokabel.clear();
        AssignBemerkung(line);
        return;
    }
    FVokabel.assign(line.substr(0, first));
    std::string_view rest = line.substr(first + 1);

    // Count the meanings first so that the list is allocated once, at its final size.
    std::size_t count = 0;
    std::size_t lastCaret = std::string_view::npos;
    for (std::size_t start = 0, caret; (caret = rest.find('^', start)) != std::string_view::npos;
         start = caret + 1) {
        count += caret > start ? 1 : 0; // two "^" in a row give an empty piece: no meaning
        lastCaret = caret;
    }
    if (count > 0) {
        FBedeutungen.reserve(FBedeutungen.size() + count);
        for (std::size_t start = 0, caret; (caret = rest.find('^', start)) != std::string_view::npos;
             start = caret + 1) {
            if (caret > start)
                FBedeutungen.emplace_back(rest.substr(start, caret - start));
        }
    }
    AssignBemerkung(lastCaret == std::string_view::npos ? rest : rest.substr(lastCaret + 1));
}

// ---- TVocabulary

// Builds a lesson from the lines of a single-lesson file as they arrive.
class TVocabulary::TReader {
public:
    explicit TReader(TVocabulary &lesson) : FLesson(lesson) { FLesson.FItems.clear(); }

    void Line(std::string_view line)
    {
        if (FNamed) {
            FLesson.FItems.push_back(TVocabel::FromLine(line));
        } else {
            FLesson.FName.assign(line);
            FNamed = true;
        }
    }

    void Finish() const
    {
        if (!FNamed)
            throw EListError(0); // no name line: the lesson keeps its name and has no entries
    }

private:
    TVocabulary &FLesson;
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
    FItems.reserve(FItems.size() + n);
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
    TReader reader(*this);
    for (const std::string &line : lines)
        reader.Line(line);
    reader.Finish();
}

void TVocabulary::SetText(std::string_view bytes)
{
    TReader reader(*this);
    TextLineSplitter splitter;
    const auto line = [&reader](std::string_view l) { reader.Line(l); };
    splitter.Feed(bytes, line);
    splitter.Finish(line);
    reader.Finish();
}

void TVocabulary::LoadFromFile(const std::filesystem::path &path)
{
    std::optional<TReader> reader;
    TextLineSplitter splitter;
    const auto line = [&reader](std::string_view l) { reader->Line(l); };
    ReadTextFileChunks(
        path, [&] { reader.emplace(*this); },
        [&](std::string_view chunk) {
            splitter.Feed(chunk, line);
            return !splitter.Ended();
        });
    splitter.Finish(line);
    reader->Finish();
}

std::string TVocabulary::BuildText() const
{
    std::size_t size = FName.size() + 2;
    for (const auto &entry : FItems)
        size += entry->LineSize() + 2;
    std::string text(size, '\0');
    char *out = PutLineEnd(Put(text.data(), FName));
    for (const auto &entry : FItems)
        out = PutLineEnd(entry->PutLine(out));
    return text;
}

void TVocabulary::SaveToFile(const std::filesystem::path &path)
{
    // The lines go straight into the file's bytes; the line caches are only ever seen through
    // GetLines, which composes them anew.
    WriteTextFile(path, BuildText());
}

// ---- TLessons

// Builds lessons from the lines of a lesson file as they arrive: a lesson's lines run up to the
// next empty line, the first of them is its name.
class TLessons::TReader {
public:
    explicit TReader(TLessons &set) : FSet(set) { FSet.FItems.clear(); }

    void Line(std::string_view line)
    {
        if (line.empty()) {
            if (!FCurrent)
                throw EListError(0); // an empty group: nothing to name the lesson
            FSet.FItems.push_back(std::move(FCurrent));
        } else if (FCurrent) {
            FCurrent->FItems.push_back(TVocabel::FromLine(line));
        } else {
            FCurrent = std::make_unique<TVocabulary>();
            FCurrent->FName.assign(line);
        }
    }

    void Finish()
    {
        if (FCurrent)
            FSet.FItems.push_back(std::move(FCurrent));
    }

private:
    TLessons &FSet;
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
    TReader reader(*this);
    for (const std::string &line : lines)
        reader.Line(line);
    reader.Finish();
}

void TLessons::SetText(std::string_view bytes)
{
    TReader reader(*this);
    TextLineSplitter splitter;
    const auto line = [&reader](std::string_view l) { reader.Line(l); };
    splitter.Feed(bytes, line);
    splitter.Finish(line);
    reader.Finish();
}

void TLessons::LoadFromFile(const std::filesystem::path &path)
{
    std::optional<TReader> reader;
    TextLineSplitter splitter;
    const auto line = [&reader](std::string_view l) { reader->Line(l); };
    ReadTextFileChunks(
        path, [&] { reader.emplace(*this); },
        [&](std::string_view chunk) {
            splitter.Feed(chunk, line);
            return !splitter.Ended();
        });
    splitter.Finish(line);
    reader->Finish();
}

std::string TLessons::BuildText() const
{
    // The lines of BuildLines: each lesson's lines, one empty line between two lessons.
    std::size_t size = 0;
    for (const auto &lesson : FItems) {
        size += lesson->FName.size() + 2;
        for (const auto &entry : lesson->FItems)
            size += entry->LineSize() + 2;
    }
    if (FItems.size() > 1)
        size += 2 * (FItems.size() - 1);
    std::string text(size, '\0');
    char *out = text.data();
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0)
            out = PutLineEnd(out);
        out = PutLineEnd(Put(out, FItems[i]->FName));
        for (const auto &entry : FItems[i]->FItems)
            out = PutLineEnd(entry->PutLine(out));
    }
    return text;
}

void TLessons::SaveToFile(const std::filesystem::path &path)
{
    for (const auto &lesson : FItems) {
        if (lesson->FName.empty())
            throw ELessonNameError();
    }
    WriteTextFile(path, BuildText());
}

std::vector<std::string> TLessons::SearchVokabel(const std::string &text) const
{
    std::vector<std::string> result;
    for (const auto &lesson : FItems) {
        for (const auto &entry : lesson->FItems) {
            if (Contains(entry->GetVokabelView(), text))
                result.push_back(ResultLine(lesson->FName, *entry));
        }
    }
    if (result.empty())
        result.emplace_back(nothingFound);
    return result;
}

std::vector<std::string> TLessons::SearchBedeutung(const std::string &text) const
{
    std::vector<std::string> result;
    for (const auto &lesson : FItems) {
        for (const auto &entry : lesson->FItems) {
            for (const std::string &meaning : entry->GetBedeutungen()) {
                if (Contains(meaning, text)) {
                    result.push_back(ResultLine(lesson->FName, *entry));
                    break;
                }
            }
        }
    }
    if (result.empty())
        result.emplace_back(nothingFound);
    return result;
}
