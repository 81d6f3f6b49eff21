#include "lessons/Errors.h"

ELessonNameError::ELessonNameError() : Exception("Eine Lektion ohne Namen kann nicht gespeichert werden") {}

ENulError::ENulError() : Exception("Eine Lektion mit einem Nullzeichen kann nicht gespeichert werden") {}
