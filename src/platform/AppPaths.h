#pragma once

// Where the program lives, and where its settings file is.

#include <filesystem>

// Full path of the running executable (/proc/self/exe).
std::filesystem::path ExeFileName();

// The executable's folder; tests point it elsewhere so that they never touch the real one.
std::filesystem::path ExeDir();
void SetExeDirForTests(const std::filesystem::path &dir);

// Whether the settings file sits beside the executable: its folder may be written by the user
// and is no system folder (below /usr nothing is written at run time, for root neither).
bool SettingsBesideExecutable();

// The settings file, formed anew at every call: ExeDir() / "vokabel.ini" where the settings
// sit beside the executable; otherwise the user's own, $XDG_CONFIG_HOME/merkwerk/vokabel.ini.
std::filesystem::path SettingsFileName();

// The file the user's own settings file starts from: ExeDir() / "vokabel.ini" when the
// settings do not sit beside the executable (an administrator may place one there) and path
// is the user's own settings file; otherwise empty.
std::filesystem::path SettingsDefaultsFor(const std::filesystem::path &path);
