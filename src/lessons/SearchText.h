#pragma once

// A search text, prepared once for the lexicon search through many entries. Inline: it is
// asked once per entry, a million times in one search.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class TSearchText {
public:
    explicit TSearchText(std::string_view text)
        : FText(text), FHoldsCaret(text.find('^') != std::string_view::npos)
    {}

    // Whether the text occurs in `s` as one run of equal bytes; an empty text never does.
    bool FoundIn(std::string_view s) const;
    // The same, for `s` that may be read up to `padding` bytes past its end.
    static constexpr std::size_t padding = 16;
    bool FoundInPadded(std::string_view s) const;
    bool HoldsCaret() const { return FHoldsCaret; }

private:
    std::string_view FText;
    bool FHoldsCaret;
};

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
    static_assert(padding >= 16);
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
