#pragma once

// The whole program's windows for one test: a settings file, registry store and desktop
// files in a temporary folder, no command-line argument, CreateForms() before and
// DestroyForms() after. Message boxes and file dialogs are scripted.

#include "../platform/TempDir.h"
#include "ScriptedDialogs.h"

#include "platform/AppPaths.h"
#include "shell/Program.h"
#include "widgets/Application.h"

#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(exeDir);
        fs::create_directories(bin);
        // Stand-ins for the desktop's cache tools, which the file-type binding runs.
        for (const char *tool : {"update-mime-database", "update-desktop-database"}) {
            writeBytes(bin / tool, "#!/bin/sh\nexit 0\n");
            fs::permissions(bin / tool, fs::perms::owner_all);
        }
        SetExeDirForTests(exeDir);
        SetArguments({});
        CreateForms();
    }
    void TearDown() override
    {
        DestroyForms();
        SetArguments({});
        SetExeDirForTests({});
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
        writeBytes(path, bytes);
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

    TempDir dir;
    std::filesystem::path exeDir = dir.path() / "prog";
    std::filesystem::path bin = dir.path() / "bin";
    ScopedEnv dataHome{"XDG_DATA_HOME", (dir.path() / "data").string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    ScopedEnv path{"PATH", bin.string()};
    ScriptedDialogs dialogs;
};
