// Reads arbitrary bytes as a lesson file and as a single-lesson file. Whenever reading
// succeeds, writing and reading again must give the same lessons and entries.
//
// Only what the format can hold is compared, and reading only ever yields that: lines hold no
// CR, LF or NUL, the fields of an entry read from a line hold no "^", and a lesson read from a
// lesson file never has an empty name (an empty line ends a lesson). So the lessons read from
// the bytes themselves must come back unchanged; no filtering of inputs is needed, and a
// difference is a real fault of the reader or the writer. The written bytes must also be a
// fixed point: writing what was read back gives the same bytes again.
//
// Entries of a small reading are entries of their own, with separate fields; those of a large
// one keep the line itself, packed in the reading's arena. The single lesson is read both ways,
// and each entry read is compared with one read field by field from the same line; every field
// must be something an entry line can hold.
//
// The first byte also chooses where the bytes are cut in two for the line splitter, which must
// read a text delivered in pieces (as files are read) like one delivered whole.
//
// The bytes are also read as a file on two threads, split at a lesson boundary behind their
// middle whatever their size: lessons, entries and the format break must be those of reading
// them whole.

#include "lessons/EntryArena.h"
#include "lessons/Errors.h"
#include "lessons/Lessons.h"
#include "lessons/LineScanner.h"
#include "lessons/SplitRead.h"
#include "lessons/TextFile.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Entry {
    std::string word;
    std::vector<std::string> meanings;
    std::string remark;
    bool operator==(const Entry &) const = default;
};

struct Lesson {
    std::string name;
    std::vector<Entry> entries;
    bool operator==(const Lesson &) const = default;
};

Lesson Snapshot(const TVocabulary &lesson)
{
    Lesson out{lesson.GetName(), {}};
    for (const auto &e : lesson.GetItems())
        out.entries.push_back({e->GetVokabel(), e->GetBedeutungen(), e->GetBemerkung()});
    return out;
}

std::vector<Lesson> Snapshot(const TLessons &set)
{
    std::vector<Lesson> out;
    for (const auto &lesson : set.GetItems())
        out.push_back(Snapshot(*lesson));
    return out;
}

bool Holdable(std::string_view field)
{
    return field.find_first_of(std::string_view("^\r\n\0", 4)) == std::string_view::npos;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void LessonSet(std::string_view bytes)
{
    TLessons set;
    try {
        set.SetText(bytes);
    } catch (const EListError &) {
        return; // an empty group: not a readable lesson file
    }
    const std::vector<Lesson> read = Snapshot(set);
    const std::string written = set.BuildText();
    TLessons again;
    again.SetText(written);
    Check(Snapshot(again) == read);
    Check(again.BuildText() == written);
    // The same through the line lists.
    TLessons fromLines;
    fromLines.SetLines(set.GetLines());
    Check(Snapshot(fromLines) == read);
}

void SingleLesson(std::string_view bytes, bool placed)
{
    TVocabulary lesson;
    try {
        // Placed, its entries keep their lines packed in the reading's arena.
        std::optional<TArenaFromForTest> arena;
        if (placed)
            arena.emplace(0);
        lesson.SetText(bytes);
    } catch (const EListError &) {
        return; // no name line: an empty text
    }
    const Lesson read = Snapshot(lesson);
    const std::vector<std::string> lines = SplitTextLines(bytes);
    Check(lines.size() == read.entries.size() + 1 && lines[0] == read.name);
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
        const TVocabelRef made = TVocabel::New(); // an entry of its own keeps separate fields
        TVocabel &byFields = *made;
        byFields.SetLine(lines[i + 1]);
        const Entry &e = read.entries[i];
        Check(e == Entry{byFields.GetVokabel(), byFields.GetBedeutungen(), byFields.GetBemerkung()});
        Check(Holdable(e.word) && Holdable(e.remark));
        for (const std::string &m : e.meanings)
            Check(!m.empty() && Holdable(m));
    }
    const std::string written = lesson.BuildText();
    TVocabulary again;
    again.SetText(written);
    Check(Snapshot(again) == read);
    Check(again.BuildText() == written);
}

void SplitInPieces(std::string_view bytes, std::size_t at)
{
    std::vector<std::string> lines;
    TLineScanner splitter;
    const auto add = [&lines](std::string_view line, const TCarets &) { lines.emplace_back(line); };
    splitter.Feed(bytes.substr(0, at), add);
    splitter.Feed(bytes.substr(at), add);
    splitter.Finish(add);
    Check(lines == SplitTextLines(bytes));
}

// What reading gave: the lessons, and whether it broke off at an empty group.
std::pair<std::vector<Lesson>, bool> Outcome(TLessons &set, const auto &read)
{
    bool broken = false;
    try {
        read(set);
    } catch (const EListError &) {
        broken = true;
    }
    return {Snapshot(set), broken};
}

void SplitFile(std::string_view bytes)
{
    // A file in memory, rewritten for every input; read through its name in /proc.
    static const int fd = ::memfd_create("lessons_fuzz", 0);
    Check(fd >= 0 && ::ftruncate(fd, 0) == 0);
    Check(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    TLessons fromFile;
    const auto split = Outcome(fromFile, [&path](TLessons &s) {
        const TSplitThresholdForTest splitSmall(1);
        s.LoadFromFile(path);
    });
    TLessons whole;
    Check(split == Outcome(whole, [bytes](TLessons &s) { s.SetText(bytes); }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    LessonSet(bytes);
    // A small reading makes entries of their own, a large one places them: both forms are read
    // and compared with entries read field by field.
    SingleLesson(bytes, false);
    SingleLesson(bytes, true);
    SplitFile(bytes);
    if (size > 0)
        SplitInPieces(bytes, data[0] % (size + 1));
    return 0;
}
