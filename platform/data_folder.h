// The user's own data folder, where a program started from its menu entry
// works: $XDG_DATA_HOME/vesk/, the RPG family in its rpg/. It is laid out
// from the installed default data, and a file already there is the user's
// work and is never replaced.
#pragma once

#include <string>

namespace vk {

// $XDG_DATA_HOME/vesk when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/vesk. Throws std::runtime_error without a home folder.
std::string user_data_folder();

// The default data set beside this program: <prefix>/share/vesk/data once
// installed, build/data in the build tree, and data-en in their place when
// the screens speak English; "" when there is none.
std::string default_data_folder();

// Copies every file of `from` (and of its folders) that `to` lacks, making
// the folders; a file that is there, whatever it holds, stays. A file
// appears whole or not at all. Throws std::runtime_error naming what
// could not be made.
void lay_out(const std::string& from, const std::string& to);

}  // namespace vk
