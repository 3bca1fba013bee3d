// A private X server (Xvfb) for the window's smoke test and its benchmark,
// and the programs run on it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vk::xtest {

class Xvfb {
public:
    // A screen of `width` by `height`; throws std::runtime_error when Xvfb cannot start.
    explicit Xvfb(int width = 1920, int height = 1080);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

private:
    bool start(int display, const std::string& size);
    pid_t pid_ = -1;
    std::string display_;
};

// A program started with extra environment settings ("NAME=value", or
// "NAME" to leave NAME out) and its standard output and error read through
// pipes.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir = ".");
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    pid_t pid() const { return pid_; }
    // The next line of standard output, without its end; empty at the end
    // or after `timeout_ms`.
    std::string line(int timeout_ms = 10000);
    // All of standard error once it has ended, or what came within
    // `timeout_ms` (a window it started may hold the pipe open longer).
    std::string error_text(int timeout_ms = 3000);
    // Its exit status, or 128 + the signal; a program still running after
    // `timeout_ms` is killed, so a test fails instead of hanging.
    int wait(int timeout_ms = 30000);
    // Whether it has not ended yet.
    bool running();

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string pending_;
    int status_ = -1;
};

// Runs xdotool with `args` on `display`; its exit status.
int xdotool(const std::string& display, const std::string& args);

// A connection to the server, and the few things the tests ask of a window.
class XClient {
public:
    explicit XClient(const std::string& display);  // throws std::runtime_error
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    // The window titled `title`, at the top or inside a window manager's
    // frame, or 0; with `pid`, only one that process made (_NET_WM_PID), so a
    // window of an ended process that the server still lists is not taken.
    unsigned long find_window(const std::string& title, pid_t pid = 0);
    unsigned long root();
    // Where the window's top left lies on the screen, and its size.
    std::pair<int, int> position(unsigned long window);
    std::pair<int, int> size(unsigned long window);
    // Whether the window is mapped and can be seen.
    bool viewable(unsigned long window);
    // A window manager has taken the screen and manages windows.
    bool window_manager();
    // The window's pixels, 0xRRGGBB row by row, and its size; none (and a
    // size of 0) while no image of it can be had.
    std::vector<uint32_t> pixels(unsigned long window, int& width, int& height);
    // Gives the window the keyboard; false while it cannot take it yet (not
    // mapped, or a window manager has not yet made it the active one), so
    // a caller tries again rather than type into nowhere.
    bool focus(unsigned long window);
    // Whether the server has dropped the window and no window manager still
    // lists it: a program's end reaches a starved server seconds later.
    bool gone(unsigned long window);
    // Asks the window to close, as a window manager's close button does.
    void close(unsigned long window);
    // Asks for a new size or place of the window, as a person dragging its
    // edge or its title bar does (a window manager carries it out).
    void resize(unsigned long window, int width, int height);
    void move(unsigned long window, int x, int y);
    // Asks the window manager to maximise the window.
    void maximise(unsigned long window);
    // The window's title as the window manager shows it (UTF-8).
    std::string title(unsigned long window);
    // From now on, follows the windows mapped on the screen (with no window
    // manager): next_mapped_title gives the title a window had the moment
    // it appeared, or "" when none appeared within `timeout_ms`.
    void watch_mapping();
    std::string next_mapped_title(int timeout_ms = 10000);
    // Puts the keysym named `name` (an X name such as "U3042") on a free key,
    // so that xdotool types it without remapping the keyboard on the fly, which
    // races a client reading the new map. For clients started after it.
    void bind_keysym(const std::string& name);

private:
    void* dpy_;
};

}  // namespace vk::xtest
