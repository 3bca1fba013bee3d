// The window's settings file, whatever it holds: the settings read are in
// range, and written and read again they are the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/viewer/settings.h"
#include "tests/support/fuzz.h"

using vk::viewer::read_settings;
using vk::viewer::settings_text;
using vk::viewer::WindowSettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const WindowSettings s = read_settings(std::string_view(reinterpret_cast<const char*>(data), size));
    vk_fuzz::check((s.width == 0) == (s.height == 0), "a size has both numbers or none");
    vk_fuzz::check(s.width >= 0 && s.width <= 16384 && s.height >= 0 && s.height <= 16384, "the size is in range");
    vk_fuzz::check(s.volume >= 0 && s.volume <= 100, "the volume is a share");
    vk_fuzz::check(s.placed || (s.x == 0 && s.y == 0), "no place without one read");
    vk_fuzz::check(read_settings(settings_text(s)) == s, "the settings read back as written");
    return 0;
}
