/*
 * Gives the error for a nameless lesson its fixed message; throwers pass none.
 */
#include "lessons/Errors.h"

ELessonNameError::ELessonNameError() : Exception("Eine Lektion ohne Namen kann nicht gespeichert werden") {}
