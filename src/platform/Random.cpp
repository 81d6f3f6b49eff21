#include "platform/Random.h"

#include <chrono>

std::uint32_t RandSeed = 0;

int Random(int n)
{
    return RandomFrom(RandSeed, n);
}

std::uint32_t RandStateAfter(std::uint32_t state, std::uint64_t steps)
{
    // The step is x -> a x + c; doubling composes it with itself: (a, c) -> (a a, a c + c).
    std::uint32_t a = 134775813u;
    std::uint32_t c = 1u;
    while (steps != 0) {
        if (steps & 1u)
            state = a * state + c;
        c = a * c + c;
        a *= a;
        steps >>= 1;
    }
    return state;
}

void Randomize()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto msOfDay = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
    RandSeed = static_cast<std::uint32_t>(msOfDay);
}
