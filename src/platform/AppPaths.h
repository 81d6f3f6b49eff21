#pragma once

// Where the program lives. The settings file sits beside the executable.

#include <filesystem>

// Full path of the running executable (/proc/self/exe).
std::filesystem::path ExeFileName();

// The executable's folder; tests point it elsewhere so that they never touch the real one.
std::filesystem::path ExeDir();
void SetExeDirForTests(const std::filesystem::path &dir);

// ExeDir() / "vokabel.ini", formed anew at every call.
std::filesystem::path SettingsFileName();
