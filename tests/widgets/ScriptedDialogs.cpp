/*
 * Answers the program's message boxes and file dialogs from two queues that a test fills
 * beforehand. An object is the dialog backend while it lives and puts the previous one back when
 * destroyed. Requests are recorded first and then take the front entry of their queue. An empty
 * queue adds a test failure and returns the escape button or no path, so the caller can go on.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::ScriptedDialogs() : FPrevious(SetDialogBackend(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    SetDialogBackend(FPrevious);
    for (const QString &a : FAnswers)
        ADD_FAILURE() << "expected box not shown, answer " << a.toStdString();
    if (!FFiles.empty())
        ADD_FAILURE() << FFiles.size() << " expected file dialog(s) not shown";
}

int ScriptedDialogs::MessageBox(QWidget *parent, const TMessageBoxSetup &box)
{
    boxes.push_back(
        {box.title, box.text, box.icon, box.buttons, box.defaultButton, box.escapeButton, parent});
    if (FAnswers.empty()) {
        ADD_FAILURE() << "unexpected box \"" << box.title.toStdString() << "\": " << box.text.toStdString();
        return box.escapeButton;
    }
    const QString answer = FAnswers.front();
    FAnswers.pop_front();
    const auto index = box.buttons.indexOf(answer);
    if (index < 0) {
        ADD_FAILURE() << "box \"" << box.text.toStdString() << "\" has no button " << answer.toStdString();
        return box.escapeButton;
    }
    // The position among the box's buttons: "&Nein" in {"&Ja", "&Nein"} gives 1. The caption has
    // to match exactly, '&' included.
    return static_cast<int>(index);
}

std::optional<std::filesystem::path> ScriptedDialogs::FileDialog(QWidget *, const TFileDialogSetup &dialog)
{
    fileDialogs.push_back(dialog);
    if (FFiles.empty()) {
        ADD_FAILURE() << "unexpected file dialog";
        return std::nullopt;
    }
    auto path = FFiles.front();
    FFiles.pop_front();
    return path;
}
