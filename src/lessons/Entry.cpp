/*
 * Makes entries, switches them between their forms and turns them into lines and back. FState
 * decides every path: a reading method takes a packed line straight from the bytes behind the
 * entry, and otherwise goes through FieldsIfMade. The setters go through Fields, which unpacks a
 * placed entry at its first change and leaves it moved for good. Own entries carry their own count
 * and are deleted when it reaches zero, whereas placed ones are counted per arena block and go
 * with it. Both routes from a line, Place and ReadLineIntoFields, drop empty meanings, so an entry
 * reads the same in either form.
 */
#include "lessons/Entry.h"

#include "lessons/LineScanner.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <type_traits>

using lessons_detail::Put;

// The entry is nothing but its FState word: the packed line starts right behind it, and the word
// must be able to hold a pointer.
static_assert(sizeof(TVocabel) == sizeof(std::uintptr_t) && alignof(TVocabel) <= alignof(std::uintptr_t));

namespace {
// Counted across threads: a reading on another thread may make entries of their own.
std::atomic<std::size_t> liveOwn{0};
} // namespace

// ---- Making and letting go

TVocabel::~TVocabel()
{
    // A placed entry is never destroyed one by one: its arena block lets go of it.
    if ((FState & placedBit) == 0)
        delete reinterpret_cast<TFields *>(FState);
}

// The count starts at 1 in TOwn and the returned reference takes that one over, so nothing is
// counted here. FState stays 0, which reads as the line "^" until a setter makes the fields.
TVocabelRef TVocabel::New()
{
    // Own() casts the entry's address to the TOwn around it, which is only valid while the entry
    // is its first member.
    static_assert(std::is_standard_layout_v<TOwn> && offsetof(TOwn, entry) == 0);
    auto *own = new TOwn;
    ++liveOwn;
    return TVocabelRef(&own->entry);
}

// The runs of references into one block, counted a run at a time: a list of a million
// references read from one file has about a hundred runs.
template <class Count, class CountOwn>
void TVocabelRef::CountRuns(const TVocabelRef *begin, const TVocabelRef *end, Count count,
                            CountOwn countOwn) noexcept
{
    const TVocabel *runStart = nullptr;
    std::size_t run = 0;
    for (const TVocabelRef *ref = begin; ref != end; ++ref) {
        TVocabel *const entry = ref->get();
        // An untagged reference is null or an own entry. It does not end the run: for a1, own, a2,
        // b1, with a and b in two blocks, the calls are countOwn(own), count(a1, 2), count(b1, 1).
        if ((ref->FBits & placedTag) == 0) {
            if (entry)
                countOwn(entry);
            continue;
        }
        if (run != 0 && !TEntryArena::SameBlock(runStart, entry)) {
            count(runStart, run);
            run = 0;
        }
        if (run++ == 0)
            runStart = entry;
    }
    // The last run has no successor in another block to end it.
    if (run != 0)
        count(runStart, run);
}

void TVocabelRef::RetainAll(const TVocabelRef *begin, const TVocabelRef *end) noexcept
{
    CountRuns(
        begin, end, [](const TVocabel *place, std::size_t n) { TEntryArena::Retain(place, n); },
        [](TVocabel *own) { ++own->Own().refs; });
}

void TVocabelRef::ReleaseAll(const TVocabelRef *begin, const TVocabelRef *end) noexcept
{
    CountRuns(
        begin, end, [](const TVocabel *place, std::size_t n) { TEntryArena::Release(place, n); },
        [](TVocabel *own) {
            if (--own->Own().refs == 0)
                own->DestroyOwn();
        });
}

std::size_t TVocabel::LiveOwn()
{
    return liveOwn.load();
}

void TVocabel::DestroyOwn() noexcept
{
    // Deleting the TOwn also runs ~TVocabel, which frees the fields; with FState 0 that deletes a
    // null pointer.
    delete &Own();
    --liveOwn;
}

TVocabelRef TVocabel::FromLine(std::string_view line)
{
    TVocabelRef entry = New();
    entry->ReadLineIntoFields(line);
    return entry;
}

// Example for a doubled caret: "a^^b^c" has its first "^" at 1 and its last at 4. The size drops
// from 6 to 5, "a^b^c" is stored, and the word ends at 1 with the last caret at 3.
TVocabelRef TVocabel::Place(std::string_view line, const TCarets &carets, TEntryArena &arena)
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
    // Two form bits, three numbers of 20 bits and the NUL bit take 63 bits, with nulBit directly
    // above the numbers.
    static_assert(sizeof(std::uintptr_t) * CHAR_BIT >= 2 + 3 * placeBits + 1 &&
                  nulBit >> (2 + 3 * placeBits) == 1);
    // The size must fit both an arena place and its 20-bit number in FState, at most 1048575. Both
    // caret positions lie below the size, so they fit as well.
    if (PlaceSize(size) > TEntryArena::maxPlace || size > placeMask)
        return FromLine(line); // a line that long is a rarity
    auto *const entry = new (arena.Allocate(PlaceSize(size))) TVocabel;
    char *const begin = entry->Behind();
    std::size_t wordEnd = 0;
    std::size_t lastCaret = 0;
    // Without a "^" the whole line is the remark. The "^" put in front is both first and last, so
    // both positions stay 0.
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
        // Dropped carets shift the last one to the left, so its place is taken from the output,
        // not from carets.last.
        lastCaret = static_cast<std::size_t>(out - begin) - 1;
    }
    const bool nul = !carets.noNul && line.find('\0') != std::string_view::npos;
    entry->FState = placedBit | (nul ? nulBit : 0) | (static_cast<std::uintptr_t>(size) << 2) |
                    (static_cast<std::uintptr_t>(wordEnd) << (2 + placeBits)) |
                    (static_cast<std::uintptr_t>(lastCaret) << (2 + 2 * placeBits));
    return TVocabelRef(entry); // the block counted it when it handed out the place
}

void TVocabel::ReleaseMoved(char *begin, char *end) noexcept
{
    for (char *p = begin; p < end;) {
        const auto *entry = reinterpret_cast<const TVocabel *>(p);
        if ((entry->FState & movedBit) != 0)
            delete entry->FieldsIfMade();
        // The step must equal the room each place took in the block. It can still be computed for
        // a moved entry, because moving keeps the length in FState.
        p += TEntryArena::Rounded(PlaceSize(entry->PackedSize()));
    }
}

// ---- The fields

TVocabel::TFields *TVocabel::FieldsIfMade() const
{
    if ((FState & placedBit) == 0)
        return reinterpret_cast<TFields *>(FState);
    // Null here means that the line is still packed, not that the entry is empty; callers test
    // Packed() first.
    if ((FState & movedBit) == 0)
        return nullptr;
    std::uintptr_t fields;
    std::memcpy(&fields, Behind(), sizeof fields);
    return reinterpret_cast<TFields *>(fields);
}

TVocabel::TFields &TVocabel::Fields()
{
    if (TFields *fields = FieldsIfMade())
        return *fields;
    // Held by a unique_ptr until filled: if a copy throws, the fields are freed and the entry is
    // unchanged.
    auto fields = std::make_unique<TFields>();
    if (Packed()) {
        // The copies must be made before the pointer is stored, since it overwrites the start of
        // the line. A view from VokabelView taken before the move is invalid afterwards.
        const std::string_view line = PackedLine();
        fields->FVokabel.assign(line.substr(0, WordEnd()));
        fields->FBedeutungen = GetBedeutungen();
        fields->FBemerkung.assign(line.substr(LastCaret() + 1));
    }
    TFields *made = fields.release();
    const auto address = reinterpret_cast<std::uintptr_t>(made);
    if (FState & placedBit) {
        // The line is no longer needed; its room (at least eight bytes) now points to the fields.
        std::memcpy(Behind(), &address, sizeof address);
        FState |= movedBit;
        // Free walks a block for moved entries only when its moved count is above zero; without
        // this call the fields would leak.
        TEntryArena::HoldsMoved(this);
    } else {
        FState = address;
    }
    return *made;
}

void TVocabel::SetVokabel(const std::string &s)
{
    Fields().FVokabel = s;
}

void TVocabel::SetBedeutungen(const std::vector<std::string> &list)
{
    std::vector<std::string> meanings;
    meanings.reserve(list.size());
    for (const std::string &s : list) {
        // An empty meaning would be written as "^^" and lost when the line is read again.
        if (!s.empty())
            meanings.push_back(s);
    }
    Fields().FBedeutungen = std::move(meanings);
}

void TVocabel::AddBedeutung(const std::string &s)
{
    // Tested before Fields() is called, so an empty string leaves a placed entry packed.
    if (!s.empty())
        Fields().FBedeutungen.push_back(s);
}

void TVocabel::SetBemerkung(const std::string &s)
{
    Fields().FBemerkung = s;
}

void TVocabel::SetLine(const std::string &line)
{
    ReadLineIntoFields(line);
}

// "a^b^^c^d" gives the word "a", the meanings "b" and "c" and the remark "d". A line without "^"
// is all remark, and meanings already held stay.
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

// ---- Reading

std::vector<std::string> TVocabel::GetBedeutungen() const
{
    if (Packed()) {
        std::vector<std::string> meanings;
        const std::string_view packed = PackedBedeutungen();
        // Each packed meaning ends with its own "^", so the number of carets is the number of
        // meanings: 2 for "b^c^".
        meanings.reserve(static_cast<std::size_t>(std::count(packed.begin(), packed.end(), '^')));
        for (std::size_t start = 0, caret; (caret = packed.find('^', start)) != std::string_view::npos;
             start = caret + 1)
            meanings.emplace_back(packed.substr(start, caret - start));
        return meanings;
    }
    const TFields *fields = FieldsIfMade();
    return fields ? fields->FBedeutungen : std::vector<std::string>();
}

std::string TVocabel::GetBemerkung() const
{
    if (Packed())
        return std::string(PackedLine().substr(LastCaret() + 1));
    const TFields *fields = FieldsIfMade();
    return fields ? fields->FBemerkung : std::string();
}

std::string_view TVocabel::FieldsVokabel() const
{
    const TFields *fields = FieldsIfMade();
    return fields ? std::string_view(fields->FVokabel) : std::string_view();
}

bool TVocabel::FieldsBedeutungContain(const TSearchText &text) const
{
    const TFields *fields = FieldsIfMade();
    return fields && std::any_of(fields->FBedeutungen.begin(), fields->FBedeutungen.end(),
                                 [&text](const std::string &m) { return text.FoundIn(m); });
}

// With ": " and ", " the meanings b and c append ": b, c". Without meanings nothing is appended,
// not even `first`.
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

// Must agree byte for byte with PutFieldsLine, as BuildLine sizes its string by it. Word "ab",
// meanings "c" and "de", remark "f": 2 + 1 + 1, then 2 and 3, makes 9 for "ab^c^de^f".
std::size_t TVocabel::FieldsLineSize() const
{
    const TFields *fields = FieldsIfMade();
    if (!fields)
        return 1;
    std::size_t size = fields->FVokabel.size() + 1 + fields->FBemerkung.size();
    for (const std::string &m : fields->FBedeutungen)
        size += m.size() + 1;
    return size;
}

// The caller provides FieldsLineSize() bytes. No terminator is written; the result points behind
// the last byte.
char *TVocabel::PutFieldsLine(char *out) const
{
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

bool TVocabel::FieldsHoldNul() const
{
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
