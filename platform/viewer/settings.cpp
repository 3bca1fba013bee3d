/*
 * Turns the window settings into lines of text and back, and keeps that text in a file.
 * load_settings passes the file's bytes to read_settings, which starts from the defaults and
 * overwrites only what it can parse; save_settings writes what settings_text returns. The names
 * and words the writer uses must therefore stay ones the reader accepts. The path comes from
 * settings_path, and an empty one makes save_settings return false.
 */
#include "settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/files.h"

namespace vk::viewer {
namespace {

constexpr int largest_size = 16384;      // beyond any screen
constexpr int farthest_place = 1 << 20;  // a desktop of several screens, with room

// Writes `out` only on success, so a caller can pass a setting directly and keep its old value
// when the word is bad.
bool whole_number(const std::string& word, int low, int high, int& out) {
    if (word.empty() || word.size() > 12) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    // The whole word must be the number: "80x" stops at the x and is refused.
    if (*end != '\0' || errno != 0 || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

bool yes_no(const std::string& word, bool& out) {
    if (word != "yes" && word != "no") return false;
    out = word == "yes";
    return true;
}

const char* yes_no(bool b) { return b ? "yes" : "no"; }

}  // namespace

WindowSettings read_settings(std::string_view text) {
    WindowSettings s;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        // This also strips the notes that settings_text puts after its values, before the words
        // are counted.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string name, a, b, extra;
        // A missing word stays empty, so the tests below can tell one value from two; a fourth
        // word rejects the line.
        words >> name >> a >> b >> extra;
        if (name.empty() || !extra.empty()) continue;
        if (name == "size" && !b.empty()) {
            int w = 0, h = 0;
            // Both numbers must pass before either is stored: "size 800 0" leaves width and height
            // alone.
            if (whole_number(a, 1, largest_size, w) && whole_number(b, 1, largest_size, h)) s.width = w, s.height = h;
            continue;
        }
        if (name == "place" && !b.empty()) {
            int x = 0, y = 0;
            if (whole_number(a, -farthest_place, farthest_place, x) &&
                whole_number(b, -farthest_place, farthest_place, y))
                s.placed = true, s.x = x, s.y = y;
            continue;
        }
        // The settings from here on take exactly one value. When a name is repeated, the last
        // readable line wins.
        if (!b.empty()) continue;
        if (name == "full-screen") yes_no(a, s.full_screen);
        else if (name == "maximised") yes_no(a, s.maximised);
        else if (name == "mute") yes_no(a, s.muted);
        else if (name == "volume") whole_number(a, 0, 100, s.volume);
        else if (name == "proportions" && (a == "square" || a == "4:3"))
            s.proportions = a == "square" ? Proportions::square : Proportions::old_monitor;
        else if (name == "scaling" && (a == "sharp" || a == "whole")) s.whole_scaling = a == "whole";
    }
    return s;
}

std::string settings_text(const WindowSettings& s) {
    std::ostringstream out;
    out << "# The window of the Vesk suite, as vkview left it; read by every program's window.\n"
           "# A line that cannot be read keeps that setting's default.\n";
    // A size of 0 means none was chosen; the line is left out, and reading the text back gives 0
    // again.
    if (s.width > 0 && s.height > 0) out << "size " << s.width << ' ' << s.height << '\n';
    if (s.placed) out << "place " << s.x << ' ' << s.y << '\n';
    out << "maximised " << yes_no(s.maximised) << '\n'
        << "full-screen " << yes_no(s.full_screen) << "    # Alt+Enter or F11\n"
        << "proportions " << (s.proportions == Proportions::square ? "square" : "4:3")
        << "    # square pixels, or 4:3 as on the old monitor\n"
        << "scaling " << (s.whole_scaling ? "whole" : "sharp")
        << "    # sharp between whole-number scales, or whole numbers only\n"
        << "volume " << s.volume << "    # the beeper, 0-100\n"
        << "mute " << yes_no(s.muted) << "    # F9\n";
    return out.str();
}

std::string settings_path() {
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/vesk/window.conf";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.config/vesk/window.conf";
    return "";
}

WindowSettings load_settings(const std::string& path) {
    // Opened only when it is a regular file: a FIFO in its place never holds the window up.
    const Loaded file = read_regular_file(path);
    if (!file.found) return {};
    return read_settings(std::string_view(file.bytes).substr(0, 64 * 1024));  // a few lines: more is no settings file
}

bool save_settings(const std::string& path, const WindowSettings& s) {
    if (path.empty()) return false;
    // The folders up to it, as a program making its own configuration folder does.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
    return static_cast<bool>(replace_file(path, settings_text(s)));
}

}  // namespace vk::viewer
