// The suite's other windows on the desktop, to open beside them rather
// than over them: on X11, where the window manager keeps the place asked
// for; elsewhere (Wayland places windows itself) none are told.
#pragma once

#include <vector>

#include "geometry.h"

namespace vk::viewer {

// The class name every window of the suite carries (WM_CLASS on X11).
constexpr const char* suite_window_class = "vkview";

// The inner top left of each of the suite's windows on the display, in
// the screen's coordinates.
std::vector<Place> suite_window_places();

}  // namespace vk::viewer
