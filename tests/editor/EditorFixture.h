#pragma once

// Every editor test starts the program's windows afresh in the program's temporary world,
// shows the editor from the main window, and answers every box and file dialog from a script.

#include "ProgramWorld.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include "editor/uChoose.h"
#include "editor/uEditName.h"
#include "editor/uEditor.h"
#include "lessons/Lessons.h"
#include "platform/AppPaths.h"
#include "shell/Program.h"
#include "shell/uMainForm.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/ListBox.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

class EditorFixture : public ::testing::Test, protected ProgramWorld {
protected:
    void SetUp() override
    {
        WriteBytes(ini, "[merkwerk]\r\ndateityp=0\r\n");
        for (int i = 0; i <= ParamCount(); ++i)
            originalArgs.push_back(ParamStr(i));
        setArguments({originalArgs.at(0)});
        CreateForms();
        ASSERT_TRUE(fEditor && fChoose && fEditName);
        fMainForm->show();
        fMainForm->btnEdit->click();
    }
    void TearDown() override
    {
        DestroyForms();
        setArguments(originalArgs);
    }

    // Controls and menu items are found by their names.
    template <typename T = QWidget> static T *child(QWidget *window, const char *name)
    {
        auto *c = window->findChild<T *>(QString::fromLatin1(name));
        // ADD_FAILURE is not fatal and, unlike ASSERT_*, may stand in a function that returns a
        // value; the caller then gets a null pointer.
        if (!c)
            ADD_FAILURE() << "no control " << name;
        return c;
    }
    static QAction *item(QWidget *window, const char *name) { return child<QAction>(window, name); }
    static void click(QWidget *window, const char *name) { child<QAbstractButton>(window, name)->click(); }
    static TListBox *list(QWidget *window, const char *name) { return child<TListBox>(window, name); }
    static TEdit *edit(const char *name) { return child<TEdit>(fEditor, name); }
    static TMemo *memo() { return child<TMemo>(fEditor, "memoBedeutungen"); }
    static std::string caption(TForm *window) { return window->Caption().toStdString(); }
    static std::string labelText(QWidget *window, const char *name)
    {
        return child<QLabel>(window, name)->text().toStdString();
    }
    // A click of the user on a list item, which runs the list's click handler.
    static void clickItem(TListBox *box, int row)
    {
        const QRect r = box->visualRect(box->model()->index(row, 0));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, r.center());
    }

    fs::path write(const std::string &name, const std::string &bytes)
    {
        WriteBytes(dir.path() / name, bytes);
        return dir.path() / name;
    }
    // Opens a lesson file through "&Vorhandene Lektionsdatei öffnen...".
    void open(const fs::path &path)
    {
        dialogs.ChooseFile(path);
        item(fEditor, "VorhandeneLektionsdateiffnen1")->trigger();
    }
    // Chooses lesson i in the lesson manager with "Bearbeiten".
    void editLesson(int index)
    {
        // After a successful open the lesson manager is already showing, so the menu item is
        // needed only in the other case.
        if (!fChoose->isVisible())
            item(fEditor, "Auswhlen1")->trigger();
        list(fChoose, "listLessons")->SetItemIndex(index);
        click(fChoose, "btnEdit");
    }
    // A new document with one lesson of that name, selected for editing.
    void newDocumentWithLesson(const std::string &name)
    {
        // New comes first, because Neu1 is disabled until there is a document.
        item(fEditor, "NeueLektionsdateierstelle1")->trigger();
        item(fEditor, "Neu1")->trigger();
        QTest::keyClicks(child<TEdit>(fEditName, "edtNewName"), QString::fromStdString(name));
        click(fEditName, "btnClose");
        editLesson(0);
    }
    void typeEntry(const QString &word, const QString &meanings, const QString &remark)
    {
        QTest::keyClicks(edit("edtVokabel"), word);
        memo()->setPlainText(meanings);
        QTest::keyClicks(edit("edtBemerkung"), remark);
    }
    static std::vector<std::string> words() { return fEditor->Lessons()->GetItems().at(0)->GetWordList(); }
    static std::vector<std::string> lessonNames(const fs::path &path)
    {
        // A separate TLessons, so the names come from the disk and not from the editor's document.
        TLessons lessons;
        lessons.LoadFromFile(path);
        return lessons.GetLessonNames();
    }
    static void setArguments(const std::vector<std::string> &args)
    {
        // The pointers refer to the strings in args and are good only until this function returns.
        std::vector<const char *> argv;
        for (const auto &a : args)
            argv.push_back(a.c_str());
        CaptureArguments(static_cast<int>(argv.size()), argv.data());
    }

    std::vector<std::string> originalArgs;
    ScriptedDialogs dialogs;
};
