#pragma once

// What the window benchmarks share: dialogs answered by script, and a temporary world for the
// program (executable folder with its settings file, XDG folders), removed again at the end.

#include "platform/AppPaths.h"
#include "widgets/Dialogs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

// Answers every box with its first button and every file dialog with the file set last.
class Answerer : public TDialogBackend {
public:
    int MessageBox(QWidget *, const TMessageBoxSetup &) override { return 0; }
    std::optional<std::filesystem::path> FileDialog(QWidget *, const TFileDialogSetup &) override
    {
        return file;
    }
    std::filesystem::path file;
};

struct BenchWorld {
    explicit BenchWorld(const std::string &name)
        : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir / "prog");
        std::ofstream(dir / "prog" / "vokabel.ini") << "[merkwerk]\r\ndateityp=0\r\n";
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        SetExeDirForTests(dir / "prog");
    }
    ~BenchWorld()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    BenchWorld(const BenchWorld &) = delete;
    BenchWorld &operator=(const BenchWorld &) = delete;

    const std::filesystem::path dir;
};
