#pragma once

// The window benchmarks' dialogs: every box is answered with its first button and every file
// dialog with the file set last.

#include "widgets/Dialogs.h"

#include <filesystem>
#include <optional>

class Answerer : public TDialogBackend {
public:
    int MessageBox(QWidget *, const TMessageBoxSetup &) override { return 0; }
    std::optional<std::filesystem::path> FileDialog(QWidget *, const TFileDialogSetup &) override { return file; }
    std::filesystem::path file;
};
