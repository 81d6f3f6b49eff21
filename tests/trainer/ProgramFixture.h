#pragma once

// The whole program's windows for one test, in the program's temporary world (settings file,
// registry store and desktop files in a temporary folder): no command-line argument,
// CreateForms() before and DestroyForms() after. Message boxes and file dialogs are scripted.

#include "ProgramWorld.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include "platform/AppPaths.h"
#include "shell/Program.h"
#include "widgets/Application.h"

#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ProgramTest : public ::testing::Test, protected ProgramWorld {
protected:
    void SetUp() override
    {
        SetArguments({});
        CreateForms();
    }
    void TearDown() override
    {
        DestroyForms();
        SetArguments({});
    }

    // The program's command line after its own name.
    static void SetArguments(const std::vector<std::string> &args)
    {
        std::vector<const char *> argv{"Merkwerk"};
        for (const auto &a : args)
            argv.push_back(a.c_str());
        CaptureArguments(static_cast<int>(argv.size()), argv.data());
    }

    // A lesson file from lines; each gets CR LF.
    std::filesystem::path lessonFile(const std::string &name, const std::vector<std::string> &lines)
    {
        std::string bytes;
        for (const auto &l : lines)
            bytes += l + "\r\n";
        const auto path = dir.path() / name;
        WriteBytes(path, bytes);
        return path;
    }

    template <typename T> static T *find(const QObject *parent, const char *name)
    {
        T *child = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Where Tab goes from w: the next control in the focus chain that takes Tab and can.
    static QWidget *nextTabStop(QWidget *w)
    {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled());
        return w;
    }

    ScriptedDialogs dialogs;
};
