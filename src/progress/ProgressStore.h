#pragma once

// Where the learning progress is kept: one state per entry key. The quiz reaches it only
// through this interface, so its tests use the store in memory.

#include "files/Errors.h"
#include "progress/EntryKey.h"
#include "progress/Leitner.h"

#include <string>
#include <unordered_map>
#include <vector>

// The progress cannot be kept or read; what() is the German reason, without the lead-in.
class EProgressError : public Exception {
public:
    using Exception::Exception;
};

class TProgressStore {
public:
    virtual ~TProgressStore() = default;
    // One judged answer, in one transaction of its own: the entry's state moves by Answered.
    // Throws EProgressError.
    virtual void Record(TEntryKey key, bool right, TSeconds when) = 0;
    // The state of each key, in the keys' order; a key never answered gives the new state.
    // Throws EProgressError.
    virtual std::vector<TEntryState> Lookup(const std::vector<TEntryKey> &keys) = 0;
    // A note for the user about something the store did on its own (a damaged file moved
    // aside), once; empty when there is none.
    virtual std::string TakeNotice() { return {}; }
};

class TMemoryProgressStore : public TProgressStore {
public:
    void Record(TEntryKey key, bool right, TSeconds when) override;
    std::vector<TEntryState> Lookup(const std::vector<TEntryKey> &keys) override;

    const std::unordered_map<TEntryKey, TEntryState> &States() const { return FStates; }

private:
    std::unordered_map<TEntryKey, TEntryState> FStates;
};
