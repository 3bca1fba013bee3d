/*
 * Composes the whole screen into a 32-bit frame, with the cursor's blink phase on, repacks it as
 * RGB bytes and hands those to libpng's simplified write call.
 */
#include "screenshot.h"

#include <png.h>

#include <stdexcept>
#include <vector>

#include "frame.h"

namespace vk {

void write_png(const Device& d, const std::string& file) {
    std::vector<uint32_t> frame(screen_width * screen_height);
    compose_frame(d, frame.data(), true);
    std::vector<uint8_t> rgb(frame.size() * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // The shifts pick out red, green and blue and drop the alpha: 0xFF112233 becomes 0x11,
        // 0x22, 0x33.
        rgb[3 * i] = static_cast<uint8_t>(frame[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(frame[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(frame[i]);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = screen_width;
    img.height = screen_height;
    img.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&img, file.c_str(), 0, rgb.data(), screen_width * 3, nullptr))
        throw std::runtime_error("cannot write " + file + ": " + img.message);
}

}  // namespace vk
