#pragma once

// The lesson data's own errors, both refusals to save; the rest of the family (EListError,
// EFOpenError and the others) lives with the files.

#include "files/Errors.h"

// "Eine Lektion ohne Namen kann nicht gespeichert werden": its empty name line would read back
// as the end of a lesson, and the saved file would no longer load.
class ELessonNameError : public Exception {
public:
    ELessonNameError();
};

// "Eine Lektion mit einem Nullzeichen kann nicht gespeichert werden": the text of a lesson file
// ends at its first NUL byte, so everything behind it would be lost at the next load.
class ENulError : public Exception {
public:
    ENulError();
};

// Refuses an index outside a list, as the lists of the class library do; with `endAllowed`
// the place behind the last item counts (an insertion there).
template <class List> void CheckIndex(const List &list, int index, bool endAllowed = false)
{
    const auto count = static_cast<long long>(list.size());
    if (index < 0 || index > count || (index == count && !endAllowed))
        throw EListError(index);
}
