#pragma once

// The program's windows, created once in the program's order and destroyed in reverse.

// At the program's start, before anything else: the lesson file named on the command line is
// read on a thread of its own while the windows come up (lessons/ReadAhead).
void ReadCommandLineFileAhead(int argc, char **argv);
// Creates every window that does not exist yet, in the program's order, and hands each its
// partners. Each window runs its creation handler in its constructor; an error there is
// shown in the error box and the next window is still created.
void CreateForms();
// Destroys the windows in reverse order and clears their globals; CreateForms can run again.
void DestroyForms();
// DestroyForms at the program's end: the lesson data the windows hold is left to go with the
// process, whose memory the system takes back at once, where releasing a million entries one
// by one would keep the user waiting. It stays reachable, so leak checkers see nothing lost.
void DestroyFormsAtProgramEnd();
