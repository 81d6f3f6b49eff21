#pragma once

// The Leitner boxes: where an entry stands after an answer, and when it is due again.

#include <array>
#include <cstdint>

// Seconds since the epoch, UTC.
using TSeconds = std::int64_t;

inline constexpr int kBoxCount = 5;
// Days an entry rests in its box before it is due again; index 0 is box 1.
inline constexpr std::array<int, kBoxCount> kBoxDays{1, 2, 4, 8, 16};
inline constexpr TSeconds kSecondsPerDay = TSeconds{24} * 60 * 60;

// What is kept of one entry. Box 0 means never answered ("neu"), which counts as box 1.
struct TEntryState {
    std::int32_t box = 0;
    TSeconds last = 0; // the last answer
    std::int32_t right = 0;
    std::int32_t wrong = 0;
    bool IsNew() const { return box == 0; }
    friend bool operator==(const TEntryState &, const TEntryState &) = default;
};

// The state after one more answer: right moves one box up (to 5 at most), wrong back to box 1.
TEntryState Answered(const TEntryState &before, bool right, TSeconds when);
// New, or its box's interval has passed since its last answer. A clock set back makes nothing
// due early: the time since is then negative.
bool IsDue(const TEntryState &state, TSeconds now);

// What the dialog shows for a set of entries. Box 1 holds the new entries too.
struct TProgressFigures {
    std::int64_t total = 0;
    std::int64_t fresh = 0; // "neu"
    std::int64_t due = 0;
    std::array<std::int64_t, kBoxCount> boxes{};
    friend bool operator==(const TProgressFigures &, const TProgressFigures &) = default;
};
