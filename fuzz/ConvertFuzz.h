#pragma once

// What the converter's fuzz targets share: bytes handed to a reader as a file would be, and
// the document compared after a round trip.

#include "convert/Formats.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

// The bytes as an open file, read from its start.
class TFuzzSource {
public:
    explicit TFuzzSource(std::string_view bytes)
    {
        FSource.fd = ::memfd_create("fuzz", MFD_CLOEXEC);
        if (FSource.fd < 0 ||
            ::write(FSource.fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::lseek(FSource.fd, 0, SEEK_SET) != 0)
            std::abort();
        FSource.name = "fuzz";
        FSource.baseName = "fuzz";
    }
    ~TFuzzSource() { ::close(FSource.fd); }
    TFuzzSource(const TFuzzSource &) = delete;
    TFuzzSource &operator=(const TFuzzSource &) = delete;
    const TSource &Source() const { return FSource; }

private:
    TSource FSource;
};

inline void FuzzCheck(bool ok)
{
    if (!ok)
        std::abort();
}

// Same lessons with the same entry lines in the same order.
inline bool SameDocument(const TVocabDocument &a, const TVocabDocument &b)
{
    if (a.Lessons().size() != b.Lessons().size())
        return false;
    for (std::size_t l = 0; l < a.Lessons().size(); ++l) {
        const auto &x = a.Lessons()[l];
        const auto &y = b.Lessons()[l];
        if (x.name != y.name || x.entries.size() != y.entries.size())
            return false;
        for (std::size_t e = 0; e < x.entries.size(); ++e) {
            if (a.EntryLine(x.entries[e]) != b.EntryLine(y.entries[e]))
                return false;
        }
    }
    return true;
}

// Whatever a reader gives, a lesson file can hold: no "^" but the separators, no line
// break or NUL, no empty lesson name.
inline void CheckHoldable(const TVocabDocument &doc)
{
    for (const auto &lesson : doc.Lessons()) {
        FuzzCheck(!lesson.name.empty() &&
                  lesson.name.find_first_of(std::string_view("^\r\n\0", 4)) == std::string::npos);
        for (const std::uint32_t e : lesson.entries) {
            const std::string_view line = doc.EntryLine(e);
            FuzzCheck(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
            TEntryView view;
            TVocabDocument::ReadLine(line, view);
            for (const std::string_view m : view.meanings)
                FuzzCheck(!m.empty());
        }
    }
}
