// The headless driver: runs a program on a new screen without a window,
// types keys into it like a person, lets virtual time pass, and reads back
// the text, pixels, palette, cursor and the trace of tones and pauses.
// vkrun is its command-line face; the tests use it directly.
#pragma once

#include <sys/types.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/screenshot.h"
#include "platform/screen.h"

namespace vk {

struct HarnessError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RunOptions {
    std::optional<unsigned> seed;  // replaces the clock as the programs' seed
    bool real_time = false;        // else pauses and idle polls run on virtual time
    double timeout_s = 10;         // how long `wait` waits; 3e9 s and more is no limit
};

// The keys of a text in vkrun's notation: {Up} {Down} {Left} {Right}
// {Enter} {Esc} {BS} {Space} {Tab} name keys, {KP0}-{KP9} {KP-} {KP/}
// {KP*} {KP+} {KP=} {KP,} {KP.} the keypad's, other characters (UTF-8)
// type themselves, Japanese a key a character (keys_of_text).
std::vector<Key> parse_keys(std::string_view text);
// The name of a key in that notation ("{Up}"), or "" for one that is typed
// as its character.
std::string key_name(Key key);

// Screen readings shared by the in-process and the out-of-process drivers.
std::string text_rows_utf8(const Device& d);  // 25 lines, trailing blanks cut
std::string text_row_utf8(const Device& d, int row);
std::string pixel_dump(const Device& d);
std::string palette_dump(const Device& d);
std::string cursor_state(const Device& d);

// Reads the trace ring from where the last read stopped.
class TraceReader {
public:
    std::string read(const Device& d);  // "sound F", "nosound", "delay MS", "beep", a line each
private:
    uint64_t next_ = 0;
};

class Harness {
public:
    // Starts `program` (a path, or a name in vkrun's folder) in the current
    // folder on a new headless screen; throws HarnessError when it cannot.
    explicit Harness(const std::string& program, const std::vector<std::string>& args = {}, RunOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    void keys(std::string_view text);
    void burst(std::string_view text);
    void wait();  // throws HarnessError on time-out
    void idle(int ms);
    // The mouse, each event when the program waits (as a person's hand):
    // press and release; press, a move with the button held, release; the
    // wheel where the pointer was last. A program that does not read the
    // mouse never sees them.
    void click(int x, int y, bool right = false);
    void drag(int x1, int y1, int x2, int y2);
    void wheel(int notches, bool shift = false);
    std::string text() const { return text_rows_utf8(device()); }
    std::string row(int n) const { return text_row_utf8(device(), n); }
    std::string pixels() const { return pixel_dump(device()); }
    std::string palette() const { return palette_dump(device()); }
    std::string cursor() const { return cursor_state(device()); }
    std::string trace() { return trace_.read(device()); }
    void png(const std::string& file) const;
    std::string status();  // "running", "waiting" or "exited N"
    std::string title() const { return screen_title(device()); }
    std::optional<int> exit_status();  // once the program has ended
    void end();                        // ends a program still running

    Device& device() const { return file_.device(); }

private:
    void type_one(Key key);
    void mouse(MouseAct act, uint8_t buttons, int x, int y, int notches = 0, bool shift = false);
    ScreenFile file_;
    int mouse_x_ = 0, mouse_y_ = 0;
    pid_t pid_ = -1;
    std::optional<int> exit_;
    RunOptions options_;
    TraceReader trace_;
};

// An in-process headless screen for unit tests: the test's own calls of the
// services draw on it, and a key read with the queue empty throws OutOfKeys.
class TestScreen {
public:
    TestScreen();
    Device& device() const { return file_.device(); }
    void type(std::string_view text);  // queues keys, vkrun notation
    void feed(std::string_view text);  // keys given one at a time as the program waits (vk::feed)
    std::string text() const { return text_rows_utf8(device()); }
    std::string row(int n) const { return text_row_utf8(device(), n); }
    std::string trace() { return trace_.read(device()); }

private:
    ScreenFile file_;
    TraceReader trace_;
};

}  // namespace vk
