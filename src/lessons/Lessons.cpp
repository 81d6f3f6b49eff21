#include "lessons/Lessons.h"

#include "lessons/Errors.h"
#include "lessons/LineScanner.h"
#include "lessons/SplitRead.h"
#include "lessons/TextFile.h"

#include "files/ReadFile.h"
#include "files/SafeWrite.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const char *const nothingFound = "Nichts gefunden!";

template <class List> void CheckIndex(const List &list, int index, bool endAllowed = false)
{
    const auto count = static_cast<long long>(list.size());
    if (index < 0 || index > count || (index == count && !endAllowed))
        throw EListError(index);
}

// The first and the last k bytes of n (k <= n <= 2k): two pieces that may overlap, and no call.
template <std::size_t k> void CopyEnds(char *out, const char *in, std::size_t n)
{
    char head[k];
    char tail[k];
    std::memcpy(head, in, k);
    std::memcpy(tail, in + n - k, k);
    std::memcpy(out, head, k);
    std::memcpy(out + n - k, tail, k);
}

// Lines and their pieces are mostly short: copied inline, a million of them cost no million
// calls.
inline char *Put(char *out, std::string_view s)
{
    const std::size_t n = s.size();
    const char *const in = s.data();
    if (n >= 16) {
        if (n <= 32)
            CopyEnds<16>(out, in, n);
        else
            std::memcpy(out, in, n);
    } else if (n >= 8) {
        CopyEnds<8>(out, in, n);
    } else if (n >= 4) {
        CopyEnds<4>(out, in, n);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = in[i];
    }
    return out + n;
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
        reader.Line(line, FindCarets(line));
    reader.Finish();
}

template <class Reader, class Target> void ReadText(Target &target, std::string_view bytes)
{
    Reader reader(target, bytes.size());
    TLineScanner scanner;
    const auto line = [&reader](std::string_view l, const TCarets &carets) { reader.Line(l, carets); };
    scanner.Feed(bytes, line);
    scanner.Finish(line);
    reader.Finish();
}

template <class Reader, class Target> void ReadFile(Target &target, const std::filesystem::path &path)
{
    Reader reader(target);
    TLineScanner scanner;
    const auto line = [&reader](std::string_view l, const TCarets &carets) { reader.Line(l, carets); };
    ReadTextFileChunks(
        path, [] {},
        [&](std::string_view chunk) {
            scanner.Feed(chunk, line);
            return !scanner.Ended();
        });
    scanner.Finish(line);
    reader.Finish();
}

// Where a reading places its entries, and the lists of its lessons behind each other. A reading
// of 8 MiB or more fills the first blocks of both and is given huge pages from them on.
struct TReadingArenas {
    explicit TReadingArenas(std::uint64_t bytes)
    {
        if (bytes >= (std::uint64_t{8} << 20)) {
            entries.StartInHugePages();
            lists.StartInHugePages();
        }
    }
    TEntryArena entries{TVocabel::ReleasePlaced};
    TEntryArena lists{nullptr};
};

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

inline bool TSearchText::FoundInPadded(std::string_view s) const
{
#if defined(__SSE2__)
    // Sixteen places at a time: those where the text's first and last byte both stand.
    const std::size_t n = FText.size();
    if (n == 0 || s.size() < n)
        return false;
    // The last loads end at most 15 bytes past the end of `s`.
    static_assert(TEntryArena::slack >= 16);
    const __m128i firstByte = _mm_set1_epi8(FText[0]);
    const __m128i lastByte = _mm_set1_epi8(FText[n - 1]);
    const char *const p = s.data();
    const std::size_t starts = s.size() - n + 1;
    for (std::size_t i = 0; i < starts; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + n - 1));
        auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstByte), _mm_cmpeq_epi8(b, lastByte))));
        if (starts - i < 16)
            mask &= (std::uint32_t{1} << (starts - i)) - 1;
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(mask));
            if (n <= 2 || std::memcmp(p + at + 1, FText.data() + 1, n - 2) == 0)
                return true;
        }
    }
    return false;
#else
    return FoundIn(s);
#endif
}

// ---- TVocabel

static_assert(sizeof(TVocabel) == sizeof(std::uintptr_t) && alignof(TVocabel) <= TEntryArena::alignment);

TVocabel::~TVocabel()
{
    // A placed entry is never destroyed one by one: its arena block lets go of it.
    if ((FState & placedBit) == 0)
        delete reinterpret_cast<TFields *>(FState);
}

TVocabel::TFields *TVocabel::FieldsIfMade() const
{
    if ((FState & placedBit) == 0)
        return reinterpret_cast<TFields *>(FState);
    if ((FState & fieldsBit) == 0)
        return nullptr;
    std::uintptr_t fields;
    std::memcpy(&fields, Behind(), sizeof fields);
    return reinterpret_cast<TFields *>(fields);
}

std::string_view TVocabel::PackedBedeutungen() const
{
    // Each meaning followed by its "^": from behind the first "^" up to the last one.
    const std::string_view line = PackedLine();
    return line.substr(WordEnd() + 1, LastCaret() - WordEnd());
}

TVocabel::TFields &TVocabel::Fields() const
{
    if (TFields *fields = FieldsIfMade())
        return *fields;
    auto fields = std::make_unique<TFields>();
    if (Packed()) {
        const std::string_view line = PackedLine();
        fields->FVokabel.assign(line.substr(0, WordEnd()));
        const std::string_view meanings = PackedBedeutungen();
        fields->FBedeutungen.reserve(
            static_cast<std::size_t>(std::count(meanings.begin(), meanings.end(), '^')));
        for (std::size_t start = 0, caret; (caret = meanings.find('^', start)) != std::string_view::npos;
             start = caret + 1)
            fields->FBedeutungen.emplace_back(meanings.substr(start, caret - start));
        fields->FBemerkung.assign(line.substr(LastCaret() + 1));
    }
    TFields *made = fields.release();
    if (FState & placedBit) {
        // The line is no longer needed; its room (at least eight bytes) now points to the fields.
        const auto address = reinterpret_cast<std::uintptr_t>(made);
        std::memcpy(Behind(), &address, sizeof address);
        FState |= fieldsBit;
        TEntryArena::NeedsFinal(this);
    } else {
        FState = reinterpret_cast<std::uintptr_t>(made);
    }
    return *made;
}

void TVocabel::ReleasePlaced(char *begin, char *end) noexcept
{
    for (char *p = begin; p < end;) {
        const auto *entry = reinterpret_cast<const TVocabel *>(p);
        if ((entry->FState & fieldsBit) != 0)
            delete entry->FieldsIfMade();
        const std::size_t size = entry->PackedSize();
        p += sizeof(TVocabel) +
             (size + TEntryArena::alignment - 1) / TEntryArena::alignment * TEntryArena::alignment;
    }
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
    if (Packed()) {
        const std::string_view line = PackedLine();
        return std::string(line.substr(LastCaret() + 1));
    }
    const TFields *fields = FieldsIfMade();
    return fields ? fields->FBemerkung : std::string();
}

std::string_view TVocabel::VokabelView() const
{
    if (Packed()) {
        const std::string_view line = PackedLine();
        return line.substr(0, WordEnd());
    }
    const TFields *fields = FieldsIfMade();
    return fields ? std::string_view(fields->FVokabel) : std::string_view();
}

bool TVocabel::BedeutungContains(const TSearchText &text) const
{
    if (Packed()) {
        // A text without "^" found among the meanings lies within one of them, and no meaning
        // read from a line holds "^".
        // Its line lies in an arena block, which may be read past the line's end.
        return !text.HoldsCaret() && text.FoundInPadded(PackedBedeutungen());
    }
    if (const TFields *fields = FieldsIfMade()) {
        for (const std::string &m : fields->FBedeutungen) {
            if (text.FoundIn(m))
                return true;
        }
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
    if (Packed()) {
        const std::string_view meanings = PackedBedeutungen();
        for (std::size_t start = 0, caret; (caret = meanings.find('^', start)) != std::string_view::npos;
             start = caret + 1)
            add(meanings.substr(start, caret - start));
    } else if (const TFields *fields = FieldsIfMade()) {
        for (const std::string &m : fields->FBedeutungen)
            add(m);
    }
}

std::size_t TVocabel::LineSize() const
{
    if (Packed())
        return PackedLine().size();
    const TFields *fields = FieldsIfMade();
    if (!fields)
        return 1;
    std::size_t size = fields->FVokabel.size() + 1 + fields->FBemerkung.size();
    for (const std::string &m : fields->FBedeutungen)
        size += m.size() + 1;
    return size;
}

char *TVocabel::PutLine(char *out) const
{
    if (Packed())
        return Put(out, PackedLine());
    const TFields *fields = FieldsIfMade();
    if (!fields) {
        *out = '^';
        return out + 1;
    }
    out = Put(out, fields->FVokabel);
    *out++ = '^';
    for (const std::string &m : fields->FBedeutungen) {
        out = Put(out, m);
        *out++ = '^';
    }
    return Put(out, fields->FBemerkung);
}

bool TVocabel::HoldsNul() const
{
    if (Packed())
        return (FState & nulBit) != 0;
    const auto nul = [](std::string_view s) { return s.find('\0') != std::string_view::npos; };
    const TFields *fields = FieldsIfMade();
    if (!fields)
        return false;
    return nul(fields->FVokabel) || nul(fields->FBemerkung) ||
           std::any_of(fields->FBedeutungen.begin(), fields->FBedeutungen.end(), nul);
}

std::string TVocabel::BuildLine() const
{
    std::string line(LineSize(), '\0');
    PutLine(line.data());
    return line;
}

std::string TVocabel::GetLine()
{
    return BuildLine();
}

struct TVocabel::TOwn {
    std::size_t refs = 1;
    TVocabel entry;
};

namespace {
// Counted across threads: a reading on another thread may make an entry of its own.
std::atomic<std::size_t> liveOwn{0};
} // namespace

TVocabelRef TVocabel::New()
{
    static_assert(offsetof(TOwn, entry) == ownCountSize);
    auto *own = new TOwn;
    ++liveOwn;
    return TVocabelRef(&own->entry);
}

std::size_t TVocabel::LiveOwn()
{
    return liveOwn.load();
}

void TVocabel::DestroyOwn() const noexcept
{
    delete reinterpret_cast<const TOwn *>(reinterpret_cast<const char *>(this) - offsetof(TOwn, entry));
    --liveOwn;
}

TVocabelRef TVocabel::FromLine(std::string_view line, TEntryArena *arena)
{
    if (arena)
        return FromLine(line, FindCarets(line), *arena);
    TVocabelRef entry = New();
    entry->ReadLineIntoFields(line);
    return entry;
}

TVocabelRef TVocabel::FromLine(std::string_view line, const TCarets &carets, TEntryArena &arena)
{
    // The recomposed line: "^" in front of a line without one, and of two "^" in a row (an
    // empty piece, which is no meaning) only one.
    std::size_t size = line.size();
    if (carets.first == TCarets::none) {
        ++size;
    } else if (carets.doubled) {
        for (std::size_t i = carets.first + 1; i <= carets.last; ++i) {
            if (line[i] == '^' && line[i - 1] == '^')
                --size;
        }
    }
    static_assert(sizeof(std::uintptr_t) * CHAR_BIT >= 2 + 3 * placeBits + 1 &&
                  nulBit >> (2 + 3 * placeBits) == 1);
    if (size > TEntryArena::maxPlace - sizeof(TVocabel) || size > placeMask) {
        TVocabelRef entry = New(); // a line that long is a rarity
        entry->ReadLineIntoFields(line);
        return entry;
    }
    void *const place = arena.Allocate(sizeof(TVocabel) + size);
    auto *const entry = new (place) TVocabel;
    char *const begin = entry->Behind();
    std::size_t wordEnd = 0;
    std::size_t lastCaret = 0;
    if (carets.first == TCarets::none) {
        *begin = '^';
        Put(begin + 1, line);
    } else if (!carets.doubled) {
        Put(begin, line);
        wordEnd = carets.first;
        lastCaret = carets.last;
    } else {
        char *out = Put(begin, line.substr(0, carets.first + 1));
        for (std::size_t i = carets.first + 1; i <= carets.last; ++i) {
            if (line[i] != '^' || line[i - 1] != '^')
                *out++ = line[i];
        }
        Put(out, line.substr(carets.last + 1));
        wordEnd = carets.first;
        lastCaret = static_cast<std::size_t>(out - begin) - 1;
    }
    const bool nul = !carets.noNul && line.find('\0') != std::string_view::npos;
    entry->FState = placedBit | (nul ? nulBit : 0) | (static_cast<std::uintptr_t>(size) << 2) |
                    (static_cast<std::uintptr_t>(wordEnd) << (2 + placeBits)) |
                    (static_cast<std::uintptr_t>(lastCaret) << (2 + 2 * placeBits));
    return TVocabelRef(entry); // the block counted it when it handed out the place
}

void TVocabel::SetLine(const std::string &line)
{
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

// ---- TVocabelList

TVocabelList::~TVocabelList()
{
    std::destroy(begin(), end());
    FreeStorage();
}

void TVocabelList::FreeStorage() noexcept
{
    if (Placed())
        TEntryArena::Release(FData);
    else if (FData)
        std::allocator<TVocabelRef>().deallocate(FData, FCapacity);
}

TVocabelList TVocabelList::Place(std::vector<TVocabelRef> &refs, TEntryArena &arena)
{
    TVocabelList list;
    const std::size_t n = refs.size();
    if (n == 0)
        return list;
    // A list of up to a quarter of the largest place: a block then leaves at most that much
    // unused at its end. A lesson longer than 32,768 entries is a rarity; its list goes to the heap.
    if (n * sizeof(TVocabelRef) <= TEntryArena::maxPlace / 4) {
        list.FData = static_cast<TVocabelRef *>(arena.Allocate(n * sizeof(TVocabelRef)));
    } else {
        list.FData = std::allocator<TVocabelRef>().allocate(n);
        list.FCapacity = n;
    }
    std::uninitialized_move(refs.begin(), refs.end(), list.FData);
    list.FSize = n;
    refs.clear();
    return list;
}

const TVocabelRef &TVocabelList::at(std::size_t i) const
{
    if (i >= FSize)
        throw std::out_of_range("TVocabelList::at");
    return FData[i];
}

void TVocabelList::MoveToHeap(std::size_t capacity)
{
    TVocabelRef *const data = std::allocator<TVocabelRef>().allocate(capacity);
    std::uninitialized_move(begin(), end(), data);
    std::destroy(begin(), end());
    FreeStorage();
    FData = data;
    FCapacity = capacity;
}

void TVocabelList::reserve(std::size_t capacity)
{
    if (capacity > this->capacity())
        MoveToHeap(capacity);
}

void TVocabelList::push_back(TVocabelRef entry)
{
    if (FSize == capacity())
        MoveToHeap(std::max<std::size_t>(4, 2 * FSize));
    new (FData + FSize) TVocabelRef(std::move(entry));
    ++FSize;
}

void TVocabelList::insert(std::size_t index, TVocabelRef entry)
{
    push_back(std::move(entry));
    std::rotate(FData + index, end() - 1, end());
}

void TVocabelList::erase(std::size_t index)
{
    std::move(FData + index + 1, end(), FData + index);
    std::destroy_at(FData + FSize - 1);
    --FSize;
}

// ---- TVocabulary

// Builds a lesson from the lines of a single-lesson file as they arrive. The lesson changes
// only when the reading ends, so a file that fails to read midway leaves it as it was.
class TVocabulary::TReader {
public:
    explicit TReader(TVocabulary &lesson, std::uint64_t bytes = 0) : FLesson(lesson), FArenas(bytes) {}

    void Line(std::string_view line, const TCarets &carets)
    {
        if (FNamed) {
            FItems.push_back(TVocabel::FromLine(line, carets, FArenas.entries));
        } else {
            FName.assign(line);
            FNamed = true;
        }
    }

    void Finish()
    {
        FLesson.FItems = TVocabelList::Place(FItems, FArenas.lists);
        if (!FNamed)
            throw EListError(0); // no name line: the lesson keeps its name and has no entries
        FLesson.FName = std::move(FName);
    }

private:
    TVocabulary &FLesson;
    TReadingArenas FArenas;
    std::vector<TVocabelRef> FItems;
    std::string FName;
    bool FNamed = false;
};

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
    if (!FLines)
        FLines = std::make_unique<std::vector<std::string>>();
    *FLines = BuildLines();
    return *FLines;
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

// Flattened, as the walk that writes the text: a million entries cost a million calls otherwise.
[[gnu::flatten]] std::size_t TVocabulary::TextSize(TTextFor use) const
{
    const bool file = use == TTextFor::File;
    if (file && FName.find('\0') != std::string::npos)
        throw ENulError();
    std::size_t size = FName.size() + 2;
    for (const auto &entry : FItems) {
        if (file && entry->HoldsNul())
            throw ENulError();
        size += entry->LineSize() + 2;
    }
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

[[gnu::flatten]] void TVocabulary::WriteText(TTextWriter &out) const
{
    out.Commit(PutLineEnd(Put(out.Room(FName.size() + 2), FName)));
    for (const auto &entry : FItems)
        out.Commit(PutLineEnd(entry->PutLine(out.Room(entry->LineSize() + 2))));
}

void TVocabulary::SaveToFile(const std::filesystem::path &path)
{
    const std::size_t size = TextSize(TTextFor::File);
    // The lines go straight into the file's bytes, chunk by chunk; the line caches are only
    // ever seen through GetLines, which composes them anew.
    WriteTextFile(path, size, [this](TTextWriter &out) { WriteText(out); });
}

// ---- TLessons

// Builds lessons from the lines of a lesson file as they arrive: a lesson's lines run up to the
// next empty line, the first of them is its name. The set changes only when the reading ends,
// so a file that fails to read midway leaves it as it was; an empty group ends the reading
// with the lessons completed before it.
class TLessons::TReader {
public:
    explicit TReader(TLessons &set, std::uint64_t bytes = 0) : FSet(set), FArenas(bytes) {}

    void Line(std::string_view line, const TCarets &carets)
    {
        if (line.empty()) {
            if (!FCurrent) {
                FSet.FItems = std::move(FItems);
                throw EListError(0); // an empty group: nothing to name the lesson
            }
            Close();
        } else if (FCurrent) {
            FEntries.push_back(TVocabel::FromLine(line, carets, FArenas.entries));
        } else {
            FCurrent = std::make_unique<TVocabulary>();
            FCurrent->FName.assign(line);
        }
    }

    void Finish()
    {
        if (FCurrent)
            Close();
        FSet.FItems = std::move(FItems);
    }

private:
    // A lesson's entries gather in one list, which keeps its room for the next lesson; the
    // lesson gets them exactly sized, behind the lesson before it.
    void Close()
    {
        FCurrent->FItems = TVocabelList::Place(FEntries, FArenas.lists);
        FItems.push_back(std::move(FCurrent));
    }

    TLessons &FSet;
    TReadingArenas FArenas;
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

TPartRead TLessons::ReadPart(TReadFile &file, std::uint64_t begin, std::uint64_t end)
{
    TPartRead result;
    try {
        TLessons part;
        {
            TReader reader(part, std::min(end, file.Size()) - std::min(begin, file.Size()));
            TLineScanner scanner;
            const auto line = [&reader](std::string_view l, const TCarets &carets) {
                reader.Line(l, carets);
            };
            try {
                const TReadResult read = ReadFileRange(file, begin, end, [&](std::string_view chunk) {
                    scanner.Feed(chunk, line);
                    return !scanner.Ended();
                });
                if (read != TReadResult::Read) {
                    result.end = TPartRead::TEnd::Failed;
                    return result;
                }
                if (scanner.Ended())
                    result.end = TPartRead::TEnd::Ended;
                scanner.Finish(line);
                reader.Finish();
            } catch (const EListError &) {
                result.end = TPartRead::TEnd::Broken;
                result.error = std::current_exception();
            }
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
    const auto readPart = [&file](std::uint64_t begin, std::uint64_t end) {
        return ReadPart(file, begin, end);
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

std::size_t TLessons::TextSize(TVocabulary::TTextFor use) const
{
    // The lines of BuildLines: each lesson's lines, one empty line between two lessons.
    std::size_t size = FItems.size() > 1 ? 2 * (FItems.size() - 1) : 0;
    for (const auto &lesson : FItems) {
        if (use == TVocabulary::TTextFor::File && lesson->FName.empty())
            throw ELessonNameError();
        size += lesson->TextSize(use);
    }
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
    // One walk over the entries checks them and sizes the file.
    WriteTextFile(path, TextSize(TVocabulary::TTextFor::File), [this](TTextWriter &out) {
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

// Flattened: the look at each entry is inlined into the walk, with the text's bytes kept at hand.
[[gnu::flatten]] std::vector<std::string> TLessons::SearchBedeutung(const std::string &text) const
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
