/*
 * Works out an entry's next state and its due time from the values passed in alone, without
 * reading a clock.
 */
#include "progress/Leitner.h"

#include <algorithm>

TEntryState Answered(const TEntryState &before, bool right, TSeconds when)
{
    TEntryState after = before;
    // A new entry counts as box 1, so a first right answer leads to box 2.
    const int box = std::max(before.box, 1);
    after.box = right ? std::min(box + 1, kBoxCount) : 1;
    after.last = when;
    if (right)
        ++after.right;
    else
        ++after.wrong;
    return after;
}

bool IsDue(const TEntryState &state, TSeconds now)
{
    if (state.IsNew())
        return true;
    const int box = std::clamp(state.box, 1, kBoxCount);
    // Box 3 rests 4 days, 345600 seconds, and is due from exactly that second on.
    return now - state.last >= kBoxDays[static_cast<std::size_t>(box - 1)] * kSecondsPerDay;
}
