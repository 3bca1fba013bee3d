// In the browser the page makes the screen and is its window, so a program
// there never makes one; if one did, no window would come to it.
#include "platform/window_start.h"

namespace vk {

void start_viewer(Device& d, const std::string&) { viewer_failed(d, "the page is the only window here"); }

}  // namespace vk
