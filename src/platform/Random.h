#pragma once

// The program's one pseudo-random generator: a 32-bit linear congruential generator whose
// sequence for a given seed is fixed, so that quizzes can be replayed in tests.

#include <cstdint>

// The generator's state. Tests set it directly to replay a known sequence.
extern std::uint32_t RandSeed;

// A number from 0 to n - 1 for n >= 1 (0 for n <= 0). Advances the state first.
int Random(int n);

// Seeds the state from the UTC time of day in milliseconds.
void Randomize();
