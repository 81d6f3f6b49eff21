/*
 * Each draw steps the shared RandSeed modulo 2^32, then scales it into the range.
 */
#include "platform/Random.h"

#include <chrono>

std::uint32_t RandSeed = 0;

int Random(int n)
{
    RandSeed = RandSeed * 134775813u + 1u;
    if (n <= 0)
        return 0;
    // The upper half of the 64-bit product is state * n / 2^32, below n: 0x80000000 with n = 6
    // gives 3.
    return static_cast<int>((static_cast<std::uint64_t>(RandSeed) * static_cast<std::uint32_t>(n)) >> 32);
}

void Randomize()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto msOfDay = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
    RandSeed = static_cast<std::uint32_t>(msOfDay);
}
