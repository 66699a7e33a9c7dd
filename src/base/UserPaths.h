#pragma once
// Per-user folders (XDG) and the user and computer names.

#include <filesystem>
#include <string>

namespace plova {

// $XDG_CONFIG_HOME/plova, else ~/.config/plova.
std::filesystem::path ConfigFolder();
// $XDG_STATE_HOME/plova, else ~/.local/state/plova.
std::filesystem::path StateFolder();
// $XDG_RUNTIME_DIR/plova, else /tmp/plova-<uid>.
std::filesystem::path RuntimeFolder();

// Creates the folder (and its parents) if needed and makes it private
// (mode 0700). Raises EFileError when it cannot.
void EnsurePrivateFolder(const std::filesystem::path& dir);

// Login name of the current user (getpwuid), else $USER, else the uid.
std::string UserName();
// Host name.
std::string ComputerName();

} // namespace plova
