// The window's settings, kept between runs for every program of the suite
// in one small text file, $XDG_CONFIG_HOME/vesk/window.conf: a line a
// setting, its name and its value. A line that cannot be read (a damaged
// file, a value out of range) leaves that setting as it was by default.
#pragma once

#include <string>
#include <string_view>

#include "geometry.h"

namespace vk::viewer {

struct WindowSettings {
    int width = 0, height = 0;  // the window's inner size when not full screen; 0: the first size for the screen
    bool placed = false;        // where it was left, on the desktop
    int x = 0, y = 0;
    bool maximised = false;
    bool full_screen = false;
    Proportions proportions = Proportions::square;
    bool whole_scaling = false;  // whole-number scales only: no smoothing at all
    int volume = 100;            // the beeper's loudness, 0-100 %
    bool muted = false;          // F9
    bool operator==(const WindowSettings&) const = default;
};

WindowSettings read_settings(std::string_view text);
std::string settings_text(const WindowSettings& s);

// $XDG_CONFIG_HOME/vesk/window.conf, or ~/.config/vesk/window.conf; "" when
// there is no home to keep it in.
std::string settings_path();
// The settings in `path`; the defaults when it is missing, unreadable or
// no regular file.
WindowSettings load_settings(const std::string& path);
// Writes the settings (making the folder), through the safe replacement of
// a file, so a failed write keeps the old ones; false when it failed.
bool save_settings(const std::string& path, const WindowSettings& s);

}  // namespace vk::viewer
