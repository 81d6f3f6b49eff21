#pragma once

// The program's world for one test, below one temporary folder: the executable's folder
// (where the settings file lives) as the program's own, the XDG data and config folders
// (registry store, desktop files), and stand-ins for the desktop's cache tools, which the
// file-type binding runs, as the only tools on PATH. Undone when the object goes.

#include "Bytes.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include "platform/AppPaths.h"

#include <filesystem>

class ProgramWorld {
public:
    ProgramWorld()
    {
        namespace fs = std::filesystem;
        fs::create_directories(exeDir);
        fs::create_directories(bin);
        for (const char *tool : {"update-mime-database", "update-desktop-database"}) {
            WriteBytes(bin / tool, "#!/bin/sh\nexit 0\n");
            fs::permissions(bin / tool, fs::perms::owner_all);
        }
        SetExeDirForTests(exeDir);
    }
    ~ProgramWorld() { SetExeDirForTests({}); }
    ProgramWorld(const ProgramWorld &) = delete;
    ProgramWorld &operator=(const ProgramWorld &) = delete;

    TempDir dir;
    std::filesystem::path exeDir = dir.path() / "prog";
    std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::path ini = exeDir / "vokabel.ini";
    ScopedEnv dataHome{"XDG_DATA_HOME", (dir.path() / "data").string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    ScopedEnv path{"PATH", bin.string()};
};
