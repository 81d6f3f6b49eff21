#pragma once

// The program's one pseudo-random generator: a 32-bit linear congruential generator whose
// sequence for a given seed is fixed, so that quizzes can be replayed in tests.

#include <cstdint>

// The generator's state. Tests set it directly to replay a known sequence.
extern std::uint32_t RandSeed;

// A number from 0 to n - 1 for n >= 1 (0 for n <= 0). Advances the state first.
int Random(int n);

// The same draw from a state of the caller's, for work that draws away from the UI thread.
inline int RandomFrom(std::uint32_t &state, int n)
{
    state = state * 134775813u + 1u;
    if (n <= 0)
        return 0;
    return static_cast<int>((static_cast<std::uint64_t>(state) * static_cast<std::uint32_t>(n)) >> 32);
}

// The state `steps` draws after `state`, without drawing them (log steps multiplications).
std::uint32_t RandStateAfter(std::uint32_t state, std::uint64_t steps);

// Seeds the state from the UTC time of day in milliseconds.
void Randomize();
