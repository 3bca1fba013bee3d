/*
 * Finds the folder for screenshots and shortens paths for display. pictures_folder reads the
 * environment afresh on each call and hands the text of user-dirs.dirs to pictures_dir_in, which
 * unquotes each matching line with shell_value. The environment is the second choice, and the
 * result of either must pass the same folder checks. path_for_title works on its own.
 */
#include "pictures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vk::viewer {
namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A value as the shell reads it: quoted, with backslash escapes; "$HOME" or
// "${HOME}" is the home folder, the only name the file may use.
std::string shell_value(std::string_view v, const std::string& home) {
    // With home "/home/u", the text "$HOME/My Pics" # x in its quotes gives /home/u/My Pics: the
    // quoted blank stays, the one after the closing quote ends the value.
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < v.size()) {
            out += v[++i];
        } else if (c == '$' && v.substr(i).starts_with("${HOME}")) {
            out += home;
            // The name has seven characters; the loop's own step passes the seventh.
            i += 6;
        } else if (c == '$' && v.substr(i).starts_with("$HOME")) {
            out += home;
            i += 4;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '#')) {
            break;
        } else {
            out += c;
        }
    }
    return out;
}

bool same_folder(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Compares the folders themselves, so a link to home counts as home; an error gives false.
    return fs::equivalent(a, b, ec);
}

}  // namespace

std::string pictures_dir_in(std::string_view user_dirs, const std::string& home) {
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    std::string found;
    std::istringstream in{std::string(user_dirs)};
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || !std::string_view(line).substr(at).starts_with(key)) continue;
        found = shell_value(std::string_view(line).substr(at + key.size()), home);
    }
    return found;
}

std::string pictures_folder() {
    const std::string home = env("HOME");
    const std::string config = env("XDG_CONFIG_HOME").empty() ? home + "/.config" : env("XDG_CONFIG_HOME");
    std::string dir;
    if (std::ifstream in(config + "/user-dirs.dirs"); in) {
        std::ostringstream text;
        text << in.rdbuf();
        dir = pictures_dir_in(text.str(), home);
    }
    if (dir.empty()) dir = env("XDG_PICTURES_DIR");
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec) || (!home.empty() && same_folder(dir, home))) return "";
    return dir;
}

std::string path_for_title(const std::string& path, const std::string& home) {
    std::error_code ec;
    std::string whole = fs::absolute(path, ec).lexically_normal().string();
    if (ec) whole = path;
    std::string h = home;
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    // The added slash keeps /home/u2 from being taken as inside /home/u.
    if (h.size() > 1 && (whole == h || whole.starts_with(h + "/"))) return "~" + whole.substr(h.size());
    return whole;
}

}  // namespace vk::viewer
