/*
 * Stands between the quiz and a progress store, and turns the store's exceptions into a single
 * message and neutral results. Record and Lookup both fetch the store through store(), which opens
 * it on first use, and then pass on any notice it has left. Count builds on Lookup, so it still
 * gives figures when the store fails: every entry then counts as new and due.
 */
#include "progress/LearningProgress.h"

#include <algorithm>
#include <chrono>

std::string ProgressProblemText(const std::string &reason)
{
    return "Der Lernstand kann nicht gespeichert werden: " + reason;
}

TLearningProgress::TLearningProgress(TOpener open, TClock clock)
    : FOpen(std::move(open)), FClock(std::move(clock))
{}

TSeconds TLearningProgress::SystemClock()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TProgressStore *TLearningProgress::store()
{
    // After a failed opening this is skipped and null is returned, so only the first caller sees
    // the exception; later calls quietly do without a store.
    if (!FStore && !FOpenFailed) {
        try {
            FStore = FOpen();
        } catch (...) {
            FOpenFailed = true;
            throw;
        }
        // Opening may already have left a notice, which is told before the store's first use.
        passOnNotice();
    }
    return FStore.get();
}

void TLearningProgress::failed(const std::exception &error) noexcept
{
    if (FTold)
        return;
    // Set before the call, so that a teller that throws, or that leads back into this class, does
    // not cause a second message.
    FTold = true;
    if (FTell) {
        try {
            FTell(TNotice::Problem, ProgressProblemText(error.what()));
        } catch (...) {
            // A box that cannot be shown must not stop the quiz either.
        }
    }
}

void TLearningProgress::passOnNotice() noexcept
{
    if (!FStore)
        return;
    // An exception here is dropped: the store's work is already done, and a lost notice must not
    // count as a failure to save.
    try {
        const std::string notice = FStore->TakeNotice();
        if (!notice.empty() && FTell)
            FTell(TNotice::MovedAside, notice);
    } catch (...) {
    }
}

void TLearningProgress::Record(TEntryKey key, bool right) noexcept
{
    try {
        if (TProgressStore *s = store()) {
            s->Record(key, right, FClock());
            passOnNotice();
        }
    } catch (const std::exception &error) {
        failed(error);
    } catch (...) {
        failed(EProgressError("unbekannter Fehler"));
    }
}

std::vector<TEntryState> TLearningProgress::Lookup(const std::vector<TEntryKey> &keys) noexcept
{
    try {
        if (TProgressStore *s = store()) {
            std::vector<TEntryState> states = s->Lookup(keys);
            passOnNotice();
            return states;
        }
    } catch (const std::exception &error) {
        failed(error);
    } catch (...) {
        failed(EProgressError("unbekannter Fehler"));
    }
    // Even this allocation can throw, and an exception leaving a noexcept function would end the
    // program; the last resort is an empty result.
    try {
        return std::vector<TEntryState>(keys.size());
    } catch (...) {
        return {};
    }
}

TProgressFigures TLearningProgress::Count(const std::vector<TEntryKey> &keys, std::vector<int> *due)
{
    TProgressFigures figures;
    // The states come in the order of the keys, so index i below is also the position reported in
    // `due`.
    const std::vector<TEntryState> states = Lookup(keys);
    const TSeconds now = FClock();
    if (due)
        due->clear();
    // Counted from the states and not from the keys, so the total always equals the sum of the
    // boxes.
    figures.total = static_cast<std::int64_t>(states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        const TEntryState &state = states[i];
        if (state.IsNew())
            ++figures.fresh;
        // A new entry counts in `fresh` and in box 1 as well, so `fresh` must not be added to the
        // boxes. The clamp keeps a stored box outside 1 to 5 from indexing past the array.
        const int box = state.IsNew() ? 1 : std::clamp(state.box, 1, kBoxCount);
        ++figures.boxes[static_cast<std::size_t>(box - 1)];
        if (IsDue(state, now)) {
            ++figures.due;
            if (due)
                due->push_back(static_cast<int>(i));
        }
    }
    return figures;
}
