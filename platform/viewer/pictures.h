// Where F12 puts its screenshot: the folder the desktop names for pictures
// (XDG_PICTURES_DIR, as `xdg-user-dir PICTURES` reads it from
// user-dirs.dirs), or the current folder when that names none other than
// the home folder; and how the title spells a path, the home as "~".
#pragma once

#include <string>
#include <string_view>

namespace vk::viewer {

// The value user-dirs.dirs gives XDG_PICTURES_DIR (the last line that sets
// it, "$HOME" spelled out as `home`), "" when none does.
std::string pictures_dir_in(std::string_view user_dirs, const std::string& home);

// The folder for screenshots: the pictures folder named in
// $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/user-dirs.dirs), else in
// the environment's XDG_PICTURES_DIR, when it is an existing folder other
// than the home folder; "" for the current folder.
std::string pictures_folder();

// `path` made whole (a relative one from the current folder), with the home
// folder `home` at its start written "~".
std::string path_for_title(const std::string& path, const std::string& home);

}  // namespace vk::viewer
