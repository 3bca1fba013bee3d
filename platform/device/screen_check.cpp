// Whether a mapped screen can be used, and the screens left behind by a
// creator that was killed.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "platform/device/parts.h"
#include "platform/process.h"

namespace vk::device_parts {

// Every count and index
// the programs and drivers follow is checked, so a damaged file is refused
// instead of read out of bounds or waited on for ever.
const char* damage(const Device& d) {
    if (d.cursor_col < 1 || d.cursor_col > text_cols || d.cursor_row < 1 || d.cursor_row > text_rows ||
        d.shown_col < 1 || d.shown_col > text_cols || d.shown_row < 1 || d.shown_row > text_rows)
        return "its text position is off the screen";
    for (int r = 0; r < text_rows; ++r)
        for (int c = 0; c < text_cols; ++c) {
            const Cell k = d.cell[r][c];
            if (static_cast<uint8_t>(k) > static_cast<uint8_t>(Cell::trail)) return "a text cell is of no kind";
            if (k == Cell::lead && (c + 1 == text_cols || d.cell[r][c + 1] != Cell::trail))
                return "a two-byte character lacks its second half";
            if (k == Cell::trail && (c == 0 || d.cell[r][c - 1] != Cell::lead))
                return "a two-byte character lacks its first half";
        }
    if (d.active_page >= page_count || d.visual_page >= page_count) return "a page number is out of range";
    for (const auto& page : d.page)
        for (const auto& row : page)
            for (const uint8_t colour : row)
                if (colour >= palette_size) return "a pixel's colour is out of range";
    for (const auto& rgb : d.palette)
        for (const uint8_t v : rgb)
            if (v > 15) return "a colour's intensity is out of range";
    if (d.key_tail - d.key_head > static_cast<uint32_t>(key_capacity)) return "its key queue holds more than it can";
    if (d.mouse_tail - d.mouse_head > static_cast<uint32_t>(mouse_capacity))
        return "its mouse queue holds more than it can";
    if (d.program_depth > static_cast<uint32_t>(max_programs)) return "it counts more programs than it holds";
    if (d.driver != Driver::viewer && d.driver != Driver::harness) return "it has no driver a program can use";
    if (d.viewer_state.load() > static_cast<uint32_t>(ViewerState::failed)) return "its window's state is unknown";
    if (!running(d.creator_pid)) return "the program that made it is gone";
    // A window still starting has no pid yet; one that failed has none.
    const bool driven =
        d.driver == Driver::harness || d.viewer_state.load() == static_cast<uint32_t>(ViewerState::ready);
    if (driven && !running(d.driver_pid)) return "its window or driver is gone";
    return nullptr;
}

// Removes the screens in `base` whose creator is gone: what a creator killed
// without a chance to clean up (SIGKILL) leaves behind.
void remove_stale_screens(const std::string& base) {
    DIR* dir = opendir(base.c_str());
    if (!dir) return;
    while (const dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "vk-", 3) != 0 || std::strlen(e->d_name) != 9) continue;
        const std::string folder = base + "/" + e->d_name, file = folder + "/screen";
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        uint32_t head[2] = {};  // magic and version
        int32_t creator = 0;
        const bool ours = pread(fd, head, sizeof head, 0) == sizeof head && head[0] == device_magic &&
                          head[1] == device_version &&
                          pread(fd, &creator, sizeof creator, offsetof(Device, creator_pid)) == sizeof creator;
        close(fd);
        // A creator of 0 is one still making its screen.
        if (ours && creator > 0 && !running(creator) && unlink(file.c_str()) == 0) rmdir(folder.c_str());
    }
    closedir(dir);
}

}  // namespace vk::device_parts
