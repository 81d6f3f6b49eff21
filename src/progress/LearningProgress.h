#pragma once

// The learning progress as the quiz uses it: records answers and counts figures through a
// store, and never lets a failure of the store stop the quiz. The store is opened at its
// first use. The first failure is told once ("Der Lernstand kann nicht gespeichert werden:
// ..."); the quiz goes on as if nothing were kept. A store that could not be opened is not
// tried again; one that failed to write is, at the next answer.

#include "progress/Leitner.h"
#include "progress/ProgressStore.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TLearningProgress {
public:
    using TOpener = std::function<std::unique_ptr<TProgressStore>()>; // may throw
    using TClock = std::function<TSeconds()>;
    enum class TNotice { Problem, MovedAside };
    using TTell = std::function<void(TNotice kind, const std::string &utf8)>;

    explicit TLearningProgress(TOpener open, TClock clock = SystemClock);

    // Who tells the user; nobody when unset.
    void SetTell(TTell tell) { FTell = std::move(tell); }
    void SetClock(TClock clock) { FClock = std::move(clock); }
    TSeconds Now() const { return FClock(); }

    // One judged answer of the entry with this key, at Now().
    void Record(TEntryKey key, bool right) noexcept;
    // The states of the keys; all new when they cannot be read.
    std::vector<TEntryState> Lookup(const std::vector<TEntryKey> &keys) noexcept;
    // The figures of the keys at Now(), and which of them (by position) are due.
    TProgressFigures Count(const std::vector<TEntryKey> &keys, std::vector<int> *due = nullptr);

    // Whether the failure was told already.
    bool Told() const { return FTold; }

    static TSeconds SystemClock();

private:
    TProgressStore *store();
    void failed(const std::exception &error) noexcept;
    void passOnNotice() noexcept;

    TOpener FOpen;
    TClock FClock;
    TTell FTell;
    std::unique_ptr<TProgressStore> FStore;
    bool FOpenFailed = false;
    bool FTold = false;
};

// The text told for a failure whose reason is given.
std::string ProgressProblemText(const std::string &reason);
