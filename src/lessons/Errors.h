#pragma once

// The lesson data's own error; the rest of the family lives with the files.

#include "files/Errors.h"

// "Eine Lektion ohne Namen kann nicht gespeichert werden": its empty name line would read back
// as the end of a lesson, and the saved file would no longer load.
class ELessonNameError : public Exception {
public:
    ELessonNameError();
};
