/*
 * Reads a file with the platform's own loaders and words the first fault found. The palette and
 * bank checks each pass their reading to in_folder as a lambda, and its text comes back as the
 * result, empty when the file passes.
 */
#include "web/loader_checks.h"

#include <unistd.h>

#include <climits>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/item_reader.h"

namespace vk::web {

std::string in_folder(const std::string& folder, const std::function<std::string()>& read) {
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0) return "cannot be looked at";
    const std::string why = read();
    // The working directory belongs to the whole process, so it is put back before the result is
    // returned.
    if (chdir(here) != 0) return "cannot be looked at";
    return why;
}

// The loader sets a colour for each whole triple; all 16, each component
// 0-15, make one the programs show as it was made.
std::string palette(const std::string& folder, const char* file) {
    return in_folder(folder, [file] {
        int colours = 0;
        bool in_range = true;
        const bool found = read_palette(file, false, [&](int, int r, int g, int b) {
            ++colours;
            for (const int v : {r, g, b}) in_range = in_range && v >= 0 && v <= 15;
        });
        if (!found) return std::string(file) + " cannot be read";
        // Too few colours are told before a bad component, so a file with both faults names only
        // this one.
        if (colours < 16) return std::string(file) + " holds " + std::to_string(colours) + " of the 16 colours";
        if (!in_range) return std::string(file) + " holds a colour component outside 0 to 15";
        return std::string();
    });
}

std::string bank(const std::string& folder, const char* file, std::size_t most) {
    return in_folder(folder, [file, most] {
        const Loaded l = load_file(file);
        if (!l.found) return std::string(file) + " cannot be read";
        const std::size_t size = imagesize(0, 0, 15, 15);
        // Emptiness needs its own test, since 0 bytes divide evenly and stay under the limit.
        if (l.bytes.empty() || l.bytes.size() % size != 0 || l.bytes.size() / size > most)
            return std::string(file) + " is not a bank of whole chips (" + std::to_string(size) + " bytes each)";
        // The size is a whole multiple by now, so each step has a full record; chips count from 0.
        for (std::size_t at = 0; at < l.bytes.size(); at += size)
            if (!image_fits(l.bytes.data() + at, size))
                return std::string(file) + ": chip " + std::to_string(at / size) + " cannot be drawn";
        return std::string();
    });
}

}  // namespace vk::web
