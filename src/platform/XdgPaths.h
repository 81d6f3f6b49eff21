#pragma once

// The per-user folders of the freedesktop base directory rules.

#include <filesystem>

// $XDG_DATA_HOME when set to an absolute path, else ~/.local/share.
std::filesystem::path XdgDataHome();
// $XDG_CONFIG_HOME when set to an absolute path, else ~/.config.
std::filesystem::path XdgConfigHome();
