#pragma once

// The dialog backend of the window tests: every box and file dialog is recorded, answered
// from a script, and a box the test did not expect fails the test instead of waiting.

#include "widgets/Dialogs.h"

#include <deque>
#include <optional>
#include <vector>

class ScriptedDialogs : public TDialogBackend {
public:
    struct Box {
        QString title;
        QString text;
        TMsgIcon icon;
        QStringList buttons;
        int defaultButton;
        int escapeButton;
        QWidget *owner; // the parent the box was given
    };

    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // restores the previous backend; unused answers fail the test

    // The next box is answered with the button of this caption.
    void Answer(const QString &caption) { FAnswers.push_back(caption); }
    // The next file dialog returns this (nothing: cancelled).
    void ChooseFile(std::optional<std::filesystem::path> path) { FFiles.push_back(std::move(path)); }

    std::vector<Box> boxes;
    std::vector<TFileDialogSetup> fileDialogs;

    int MessageBox(QWidget *parent, const TMessageBoxSetup &box) override;
    std::optional<std::filesystem::path> FileDialog(QWidget *parent, const TFileDialogSetup &dialog) override;

private:
    TDialogBackend *FPrevious;
    std::deque<QString> FAnswers;
    std::deque<std::optional<std::filesystem::path>> FFiles;
};
