// A new screen as the machine is at power-on: blank text, the cursor at the
// top left, the default colours. Every side of the platform makes its
// screens through here, wherever their memory lives.
#include <unistd.h>

#include <cstring>

#include "platform/device/parts.h"

namespace vk {
namespace device_parts {

void init_device(Device& d, Driver driver, bool virtual_time) {
    d.magic = device_magic;
    d.version = device_version;
    d.size = sizeof(Device);

    d.creator_pid = getpid();
    std::memset(d.text, ' ', sizeof d.text);
    d.cursor_col = 1;
    d.cursor_row = 1;
    d.shown_col = 1;
    d.shown_row = 1;
    d.cursor_shown = 1;
    set_default_palette(d);
    d.virtual_time = virtual_time ? 1 : 0;
    d.driver = driver;
}

}  // namespace device_parts

// The machine's colours at power-on: 0-7 the eight digital colours (blue,
// red and green bits) at full intensity, 8 grey, 9-15 the same at half.
void set_default_palette(Device& d) {
    for (int i = 0; i < palette_size; ++i) {
        const uint8_t level = i < 8 ? 15 : 7;
        const int bits = i == 8 ? 7 : i & 7;
        d.palette[i][0] = (bits & 2) ? level : 0;
        d.palette[i][1] = (bits & 4) ? level : 0;
        d.palette[i][2] = (bits & 1) ? level : 0;
    }
}

}  // namespace vk
