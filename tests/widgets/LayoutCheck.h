#pragma once

// What a user sees go wrong in a window's layout: a text that needs more room than its
// control gives it (by the control's own font and style), a list row that cuts the ink of its
// letters (umlauts, accents, descenders), two visible controls side by side that overlap,
// or a control that sticks out of its container.

#include <QFont>

#include <string>
#include <vector>

class QWidget;

// The problems of one window, each a line naming window, control and sizes.
std::vector<std::string> LayoutProblems(const QWidget *window);
// The problems of every visible window of the program, joined; empty when all is well.
std::string LayoutProblemsOfVisibleWindows();

// The application font the platform gave at start: the desktop's, before the tests set theirs.
QFont DesktopFont();
// The window tests run at a font no larger than the designed one, where every design unit
// is one pixel and the windows' geometry is the design's.
QFont DesignPixelsFont();
// Sets the application's font; windows made afterwards take it. Call before CreateForms.
void UseApplicationFont(const QFont &font);
