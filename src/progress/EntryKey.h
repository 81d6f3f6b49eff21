#pragma once

// What identifies an entry's progress: its word and its meanings as stored, in their order,
// as the bytes of its entry line up to the remark ("word^meaning^meaning^"). The remark is not
// part of it; a lesson or file neither. Kept as a 64-bit hash of those bytes: eight bytes a
// record, and for a million entries a chance of one in ten million that two share one.

#include <cstdint>
#include <string_view>

using TEntryKey = std::int64_t;

TEntryKey EntryKey(std::string_view identity);
