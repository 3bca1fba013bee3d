// A program that made the screen starts its window: on the desktop the
// window program beside it, in the browser nothing, since the page is it.
#pragma once

#include <string>

#include "device.h"

namespace vk {

// Starts the window for screen `d` (at `screen_path`) and waits until it
// has a window or has given up, saying why on the device.
void start_viewer(Device& d, const std::string& screen_path);

}  // namespace vk
