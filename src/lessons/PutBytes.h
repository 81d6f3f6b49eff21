#pragma once

// Copying the short pieces of lines: a million entries written cost no million calls.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace lessons_detail {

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

// Writes `s` at `out`; returns the end of what it wrote.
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

} // namespace lessons_detail
