#include "progress/EntryKey.h"

namespace {

// Little-endian whatever the machine, so that a database keeps its keys on another one.
std::uint64_t load(const char *p, std::size_t n)
{
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i)
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return w;
}

// The 64-bit finaliser of MurmurHash3: every input bit reaches every output bit.
constexpr std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

} // namespace

TEntryKey EntryKey(std::string_view identity)
{
    // Eight bytes at a time, each word mixed into the state; the length goes in last, so
    // that trailing zero bytes change the key. The value is kept in every database written,
    // so it must never change.
    constexpr std::uint64_t k = 0x9e3779b97f4a7c15ULL;
    std::uint64_t h = 0x6a09e667f3bcc908ULL;
    const char *p = identity.data();
    std::size_t n = identity.size();
    while (n >= 8) {
        h = mix(h ^ (load(p, 8) * k)) + k;
        p += 8;
        n -= 8;
    }
    h = mix(h ^ (load(p, n) * k)) + k;
    h = mix(h ^ identity.size());
    return static_cast<TEntryKey>(h);
}
