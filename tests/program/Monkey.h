#pragma once

// A monkey for the whole program: seeded random sequences of what a user can do in the
// windows that are open (menus, buttons, typing, pasting, lists, keys, close boxes, clock
// ticks, dialog answers), each step recorded so that a failing run can be replayed and
// shrunk to a short list of steps.

#include "widgets/Dialogs.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

class QWidget;

struct MonkeyStep {
    enum class Kind { Trigger, Click, Type, Paste, Key, Select, DoubleClick, Close, Tick, Restart };
    Kind kind = Kind::Tick;
    QString window; // objectName of the top-level window it acts in
    QString target; // objectName of the control or menu item (Key: the key's name)
    QString text;   // typed or pasted text
    int number = 0; // list row
    // The answers to the boxes and file dialogs that came up during the step, in order:
    // a box's button index, or a file choice's index (-1: cancelled).
    std::vector<int> answers;

    QString ToString() const;
    static bool FromString(const QString &line, MonkeyStep &step);
};

// Answers every box and file dialog: while recording from the random generator, while
// replaying from the step's answers. Records the error boxes it sees.
class MonkeyDialogs : public TDialogBackend {
public:
    MonkeyDialogs();
    ~MonkeyDialogs() override;

    std::vector<std::filesystem::path> files; // what a file dialog may answer
    std::mt19937 *random = nullptr;           // recording when set
    std::vector<int> *answers = nullptr;      // the step's answers
    std::size_t next = 0;                     // replaying: next answer to use
    std::vector<QString> errorBoxes;          // texts of the error boxes of the step

    int MessageBox(QWidget *parent, const TMessageBoxSetup &box) override;
    std::optional<std::filesystem::path> FileDialog(QWidget *parent, const TFileDialogSetup &dialog) override;

private:
    int Answer(int count, int cancel);
    TDialogBackend *FPrevious;
};

class Monkey {
public:
    // After every step: an empty string, or what is wrong.
    using Check = std::function<std::string()>;

    // Sets up: a fresh temporary world is made by `start`, torn down by `stop`.
    std::function<void()> start;
    std::function<void()> stop;
    std::vector<Check> checks;
    MonkeyDialogs dialogs;
    QStringList texts;  // what may be typed
    QStringList pastes; // what may be pasted

    // Runs `count` random steps from `seed`. Returns the steps done and, on failure, the
    // failure text; the failing step is the last one.
    struct Run {
        std::vector<MonkeyStep> steps;
        std::string failure;
        std::map<QString, int> acted; // per kind of step: how many found their target
    };
    Run Record(std::uint32_t seed, int count);
    // Replays steps from a fresh start; the failure text or empty.
    std::string Replay(const std::vector<MonkeyStep> &steps);
    // A shorter list that still fails (any failure), by removing chunks and single steps.
    std::vector<MonkeyStep> Shrink(std::vector<MonkeyStep> steps);

private:
    std::vector<MonkeyStep> Candidates();
    bool Perform(MonkeyStep &step); // false when its target is gone (nothing happens)
    std::string CheckAll();
    std::mt19937 FRandom;
};

// The program's top-level windows that are visible, in a fixed order (by object name).
std::vector<QWidget *> VisibleWindows();
