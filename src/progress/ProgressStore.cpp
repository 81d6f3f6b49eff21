/*
 * Keeps the states in a map that lives only as long as the object, moving them by the Leitner
 * rule.
 */
#include "progress/ProgressStore.h"

void TMemoryProgressStore::Record(TEntryKey key, bool right, TSeconds when)
{
    // An unknown key is inserted here as a new state.
    TEntryState &state = FStates[key];
    state = Answered(state, right, when);
}

std::vector<TEntryState> TMemoryProgressStore::Lookup(const std::vector<TEntryKey> &keys)
{
    std::vector<TEntryState> states;
    states.reserve(keys.size());
    for (const TEntryKey key : keys) {
        // Uses find, so that looking up a key does not insert it.
        const auto it = FStates.find(key);
        states.push_back(it == FStates.end() ? TEntryState{} : it->second);
    }
    return states;
}
