#pragma once

// Splits a text file's bytes into lines and finds the "^" of every line on the way: one pass
// over the bytes, 64 at a time (one bit per byte for each kind that matters), instead of one
// for the lines and another for each line's "^". The one line splitter of the program: lesson
// files, texts in memory and the converter's lesson files all go through it. A line ends at
// CR LF, at CR alone or at LF alone (so LF CR is two line ends); the text ends at the first
// NUL byte; a line end at the very end adds no line. Bytes may arrive in chunks of any size:
// a CR LF or a line split between two chunks reads as if it came in one piece.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Where the "^" of a line stand: the first, the last, and whether two stand in a row.
struct TCarets {
    static constexpr std::size_t none = std::string_view::npos;
    std::size_t first = none;
    std::size_t last = none;
    bool doubled = false;
    bool noNul = false; // the line is known to hold no NUL byte, as every line of a scanner

    void Add(std::size_t at)
    {
        if (first == none)
            first = at;
        else if (at == last + 1)
            doubled = true;
        last = at;
    }
};

inline TCarets FindCarets(std::string_view line)
{
    TCarets carets;
    for (std::size_t at = line.find('^'); at != std::string_view::npos; at = line.find('^', at + 1))
        carets.Add(at);
    return carets;
}

class TLineScanner {
public:
    // Hands every complete line of the chunk to onLine(line, carets); the view is valid only
    // during the call. A line split between two chunks reads as if it came in one piece.
    template <class OnLine> void Feed(std::string_view chunk, OnLine &&onLine)
    {
        if (FEnded || chunk.empty())
            return;
        const char *p = chunk.data();
        const char *const end = p + chunk.size();
        if (FPendingCR) {
            FPendingCR = false;
            if (*p == '\n')
                ++p;
        }
        if (!FCarry.empty()) {
            const char *q = p;
            while (q < end && !EndsLine(*q))
                ++q;
            FCarry.append(p, static_cast<std::size_t>(q - p));
            if (q == end)
                return;
            if (*q == '\0') {
                FEnded = true;
                return;
            }
            onLine(std::string_view(FCarry), Scanned(FindCarets(FCarry)));
            FCarry.clear();
            p = Past(q, end);
        }
        Scan(p, end, onLine);
    }

    // Hands out a last line that had no line end.
    template <class OnLine> void Finish(OnLine &&onLine)
    {
        if (!FCarry.empty()) {
            onLine(std::string_view(FCarry), Scanned(FindCarets(FCarry)));
            FCarry.clear();
        }
        FEnded = true;
    }

    // True once a NUL byte was met: nothing after it belongs to the text.
    bool Ended() const { return FEnded; }

private:
    static bool EndsLine(char c) { return c == '\n' || c == '\r' || c == '\0'; }

    // The text ends at its first NUL: no line handed out holds one.
    static TCarets Scanned(TCarets carets)
    {
        carets.noNul = true;
        return carets;
    }

    // Past the line end at q (not NUL), a CR LF taken whole.
    const char *Past(const char *q, const char *end)
    {
        if (*q == '\r') {
            if (q + 1 == end)
                FPendingCR = true;
            else if (q[1] == '\n')
                return q + 2;
        }
        return q + 1;
    }

    // The bytes of one window of 64, one bit each, by what they are.
    struct TMarks {
        std::uint64_t carets = 0, crs = 0, lfs = 0, nuls = 0;
    };

    static TMarks MarksOf(const char *p)
    {
        TMarks m;
#if defined(__SSE2__)
        for (int k = 0; k < 4; ++k) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + static_cast<std::ptrdiff_t>(16 * k)));
            const auto bits = [&v](char c) {
                return static_cast<std::uint64_t>(
                    static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))));
            };
            m.carets |= bits('^') << (16 * k);
            m.crs |= bits('\r') << (16 * k);
            m.lfs |= bits('\n') << (16 * k);
            m.nuls |= bits('\0') << (16 * k);
        }
#else
        for (int i = 0; i < 64; ++i) {
            const std::uint64_t bit = std::uint64_t{1} << i;
            m.carets |= p[i] == '^' ? bit : 0;
            m.crs |= p[i] == '\r' ? bit : 0;
            m.lfs |= p[i] == '\n' ? bit : 0;
            m.nuls |= p[i] == '\0' ? bit : 0;
        }
#endif
        return m;
    }

    // The bits lo to hi - 1 (0 <= lo <= hi <= 64).
    static std::uint64_t Range(std::ptrdiff_t lo, std::ptrdiff_t hi)
    {
        const auto below = [](std::ptrdiff_t n) {
            return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
        };
        return below(hi) & ~below(lo);
    }

    // The line is read a window of 64 bytes at a time: one bit per byte for each kind that
    // matters, so that the work goes by the lines and not by the bytes. Of a line's "^" only
    // the first, the last and whether two stand in a row are kept.
    template <class OnLine> void Scan(const char *p, const char *const end, OnLine &onLine)
    {
        const char *start = p;       // of the line being read
        const char *first = nullptr; // its first "^", if any yet
        const char *last = nullptr;  // and its last
        bool doubled = false;
        std::uint64_t prevCR = 0;    // bit 0: the window before ended in CR
        std::uint64_t prevCaret = 0; // bit 0: the window before ended in "^"
        // Takes in the "^" of the line within the window's bits [lo, hi).
        const auto take = [&](const char *base, const TMarks &m, std::uint64_t paired, std::ptrdiff_t hi) {
            const std::ptrdiff_t lo = start > base ? start - base : 0;
            if (lo >= hi)
                return;
            const std::uint64_t carets = m.carets & Range(lo, hi);
            if (carets == 0)
                return;
            if (!first)
                first = base + std::countr_zero(carets);
            last = base + (63 - std::countl_zero(carets));
            // A pair's bit stands at its second "^"; its first one belongs to the line too,
            // since the byte before a line is a line end, never "^".
            if (paired & Range(lo, hi))
                doubled = true;
        };
        for (const char *base = p; base < end; base += 64) {
            const std::ptrdiff_t left = end - base;
            TMarks m;
            if (left >= 64) {
                m = MarksOf(base);
            } else {
                char window[64];
                std::memset(window, 'x', sizeof window);
                std::memcpy(window, base, static_cast<std::size_t>(left));
                m = MarksOf(window);
            }
            const std::uint64_t skipped = m.lfs & ((m.crs << 1) | prevCR); // LF of a CR LF
            const std::uint64_t paired = m.carets & ((m.carets << 1) | prevCaret);
            prevCR = m.crs >> 63;
            prevCaret = m.carets >> 63;
            std::uint64_t ends = (m.crs | m.lfs) & ~skipped;
            const std::ptrdiff_t nul = m.nuls ? std::countr_zero(m.nuls) : 64;
            ends &= Range(0, nul);
            while (ends != 0) {
                const int i = std::countr_zero(ends);
                ends &= ends - 1;
                take(base, m, paired, i);
                const char *const q = base + i;
                TCarets carets;
                carets.noNul = true;
                if (first) {
                    carets.first = static_cast<std::size_t>(first - start);
                    carets.last = static_cast<std::size_t>(last - start);
                    carets.doubled = doubled;
                }
                onLine(std::string_view(start, static_cast<std::size_t>(q - start)), carets);
                first = last = nullptr;
                doubled = false;
                start = q + 1;
                if (*q == '\r') {
                    if (start == end)
                        FPendingCR = true;
                    else if (*start == '\n')
                        ++start;
                }
            }
            if (nul < 64) {
                // The text ends here; what it holds of this line comes out in Finish.
                const char *const stop = base + nul;
                if (start < stop)
                    FCarry.assign(start, static_cast<std::size_t>(stop - start));
                FEnded = true;
                return;
            }
            take(base, m, paired, std::min<std::ptrdiff_t>(left, 64));
        }
        if (start < end)
            FCarry.assign(start, static_cast<std::size_t>(end - start));
    }

    std::string FCarry;
    bool FPendingCR = false;
    bool FEnded = false;
};
