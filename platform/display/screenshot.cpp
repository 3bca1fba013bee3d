#include "screenshot.h"

#include <png.h>

#include <stdexcept>
#include <vector>

#include "frame.h"
#include "platform/files.h"

namespace vk {

void write_png(const Device& d, const std::string& file) {
    std::vector<uint32_t> frame(screen_width * screen_height);
    compose_frame(d, frame.data(), true);
    std::vector<uint8_t> rgb(frame.size() * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(frame[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(frame[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(frame[i]);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = screen_width;
    img.height = screen_height;
    img.format = PNG_FORMAT_RGB;
    // Saved as the data files are, so a FIFO or a folder of that name is
    // refused rather than waited on or written into.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), screen_width * 3, nullptr))
        throw std::runtime_error("cannot write " + file + ": " + img.message);
    std::string png(size, '\0');
    if (!png_image_write_to_memory(&img, png.data(), &size, 0, rgb.data(), screen_width * 3, nullptr))
        throw std::runtime_error("cannot write " + file + ": " + img.message);
    png.resize(size);
    if (const Saved saved = replace_file(file, png); !saved) throw std::runtime_error(saved.failure);
}

}  // namespace vk
