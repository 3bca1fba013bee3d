#include "driver.h"

#include <emscripten.h>
#include <unistd.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/display/frame.h"
#include "platform/display/keyboard.h"
#include "platform/harness/harness.h"
#include "platform/sjis.h"
#include "platform/viewer/composition.h"
#include "platform/viewer/geometry.h"
#include "platform/viewer/shown_screen.h"
#include "platform/viewer/title.h"
#include "platform/web/storage.h"

namespace vk::web {
namespace {

struct Page {
    std::unique_ptr<ScreenFile> screen;
    const char* first = "";
    const FileCheck* checks = nullptr;
    std::size_t check_count = 0;
    viewer::Title title;  // the window's own rule for what it says
    std::string title_text, program;
    std::string checked;
    viewer::Composition composition;
    viewer::ShownScreen shown;                             // what the canvas shows, to redraw only what changed
    int areas[1 + (viewer::Changes::areas_most + 1) * 4];  // their count, then left, top, right, bottom of each
    uint32_t frame[screen_width * screen_height];          // 0xAARRGGBB, as composed
    uint32_t rgba[screen_width * screen_height];           // the same as the canvas takes it: R, G, B, A in memory
    int place[4];
};

Page& page() {
    static Page p;
    return p;
}

Device& dev() { return page().screen->device(); }

}  // namespace

void family(const Program* programs, std::size_t count, const char* first, const FileCheck* checks,
            std::size_t check_count) {
    set_programs(programs, count);
    page().first = first;
    page().checks = checks;
    page().check_count = check_count;
}

}  // namespace vk::web

using namespace vk;
using vk::web::page;

extern "C" {

// Makes the screen and runs `program` ("" the family's first) in the
// player's folder, under the language `lang` ("" the page's own); its exit status once it ends (the page awaits it).
// `seed` < 0: the clock deals; `virtual_time`: the headless driver's clock,
// pauses passing at once and idle polls waiting for the next key.
EMSCRIPTEN_KEEPALIVE int vk_web_run(const char* program, int seed, int virtual_time, const char* folder,
                                    const char* lang) {
    web::Page& p = page();
    p.screen = std::make_unique<ScreenFile>(
        ScreenFile::create(virtual_time ? Driver::harness : Driver::viewer, virtual_time != 0));
    if (!virtual_time) viewer_ready(p.screen->device());
    setenv(screen_env, "page", 1);
    if (seed >= 0) setenv(seed_env, std::to_string(seed).c_str(), 1);
    // The language the page was given, as a desktop session's.
    if (*lang) setenv("LANG", (std::string(lang) == "ja" ? "ja_JP" : std::string(lang)).append(".UTF-8").c_str(), 1);
    umask(022);  // the C library's starts at 0777, which would make saved files unreadable
    mkdir(folder, 0700);
    if (chdir(folder) != 0) return 1;
    web::keep_in_storage(folder);
    bool found = false;
    const int status = web::run_program(*program ? program : p.first, found);
    return found ? status : 127;
}

// Whether the program waits for a key that is not there (the next key of a
// link's keys is typed then, as vkrun types).
EMSCRIPTEN_KEEPALIVE int vk_web_waits() { return page().screen && program_waits(web::dev()) ? 1 : 0; }

// Keys in vkrun's notation ({Up}, {KP5}, text): false when they do not fit the queue.
EMSCRIPTEN_KEEPALIVE int vk_web_keys(const char* keys) {
    const std::vector<Key> k = parse_keys(keys);
    return k.empty() || push_keys(web::dev(), k.data(), k.size()) ? 1 : 0;
}

// Typed text (UTF-8, a composition's result too): a character Shift-JIS
// cannot hold is refused with a beep, as on the desktop. The keys typed.
EMSCRIPTEN_KEEPALIVE int vk_web_text(const char* utf8) {
    std::size_t missing = 0;
    const std::vector<Key> keys = keys_of_text(sjis::from_utf8(utf8, {}, missing));
    if (missing) append_event(web::dev(), EventKind::beep, 0, device_now_ns(web::dev()));
    return !keys.empty() && push_keys(web::dev(), keys.data(), keys.size()) ? static_cast<int>(keys.size()) : 0;
}

// The change count the program last rested at: the page draws when it moved.
EMSCRIPTEN_KEEPALIVE uint32_t vk_web_rested() { return page().screen ? rested_count(web::dev()) : 0; }

// The frame as the canvas takes it (R, G, B, A bytes), `cursor_on` the
// blink phase: only the areas that changed since the last (all of it with
// `whole`), which vk_web_areas lists; the rest of the buffer is as it was.
EMSCRIPTEN_KEEPALIVE const uint32_t* vk_web_frame(int cursor_on, int whole) {
    web::Page& p = page();
    Device& d = web::dev();
    viewer::Area changed[viewer::Changes::areas_most];
    viewer::Area list[viewer::Changes::areas_most + 1];
    int n = p.shown.take(d, true, cursor_on != 0).areas(changed);
    std::copy(changed, changed + n, list);
    if (const viewer::Area c = p.composition.take(d); !c.empty()) list[n++] = c;
    if (whole) {
        list[0] = {0, 0, screen_width, screen_height};
        n = 1;
    }
    p.areas[0] = n;
    for (int i = 0; i < n; ++i) {
        const viewer::Area& a = list[i];
        compose_frame(d, p.frame, cursor_on != 0, a.top, a.bottom, a.left, a.right);
        if (!p.composition.empty()) p.composition.draw(d, p.frame);
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) {
                const uint32_t c = p.frame[y * screen_width + x];
                p.rgba[y * screen_width + x] = (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16;
            }
        p.areas[1 + 4 * i] = a.left;
        p.areas[2 + 4 * i] = a.top;
        p.areas[3 + 4 * i] = a.right;
        p.areas[4 + 4 * i] = a.bottom;
    }
    return p.rgba;
}
EMSCRIPTEN_KEEPALIVE const int* vk_web_areas() { return page().areas; }

// The input method's word being composed (UTF-8), `length` characters from
// `start` being converted; drawn at the cursor until it is committed.
EMSCRIPTEN_KEEPALIVE void vk_web_compose(const char* utf8, int start, int length) {
    page().composition.edit(utf8, start, length);
}

// Whether a blinking text cursor is shown where the program rests.
EMSCRIPTEN_KEEPALIVE int vk_web_cursor_shown() { return page().screen && web::dev().cursor_shown ? 1 : 0; }

// The window's title, by the window's one rule: what the programs have it
// say, the page's F9 and F12 notices, the running program's name marked
// "* " while it holds unsaved edits.
EMSCRIPTEN_KEEPALIVE const char* vk_web_title() {
    web::Page& p = page();
    p.title_text = p.screen ? p.title.text(web::dev(), false, device_now_ns(web::dev())) : "";
    if (p.title_text.empty()) p.title_text = "vesk";
    return p.title_text.c_str();
}
// In how many milliseconds the title changes by itself (a notice ends); 0 for never.
EMSCRIPTEN_KEEPALIVE double vk_web_title_changes() {
    if (!page().screen) return 0;
    Device& d = web::dev();
    const uint64_t now = device_now_ns(d), next = page().title.next_change(d, now);
    return next > now ? static_cast<double>(next - now) / 1e6 : 0;
}
// A notice of the page's (F9, F12) beside the program's name.
EMSCRIPTEN_KEEPALIVE void vk_web_notice(const char* text) {
    if (page().screen) page().title.notice(text, device_now_ns(web::dev()));
}
// The running program's name ("" when none runs), for the page's keypad.
EMSCRIPTEN_KEEPALIVE const char* vk_web_program() {
    web::Page& p = page();
    p.program = p.screen ? innermost_program(web::dev()) : "";
    return p.program.c_str();
}
EMSCRIPTEN_KEEPALIVE int vk_web_unsaved() { return page().screen && edits_unsaved(web::dev()) ? 1 : 0; }

// The beeper's ring: its events, and how many were ever written.
EMSCRIPTEN_KEEPALIVE const Event* vk_web_events() { return web::dev().events; }
EMSCRIPTEN_KEEPALIVE double vk_web_event_head() {
    return static_cast<double>(web::dev().event_head.load(std::memory_order_acquire));
}
EMSCRIPTEN_KEEPALIVE int vk_web_event_capacity() { return event_capacity; }

// Where the picture goes in an area `w` by `h` device pixels: x, y, w, h.
EMSCRIPTEN_KEEPALIVE const int* vk_web_place(int w, int h, int old_monitor, int whole) {
    const viewer::Rect r =
        viewer::picture_in(w, h, old_monitor ? viewer::Proportions::old_monitor : viewer::Proportions::square, whole);
    int* p = page().place;
    p[0] = r.x;
    p[1] = r.y;
    p[2] = r.w;
    p[3] = r.h;
    return p;
}

// An upload of `name`, put at `path`: "" when the family's loader takes it,
// else why not (the loader's own message where it has one).
EMSCRIPTEN_KEEPALIVE const char* vk_web_check(const char* name, const char* path) {
    web::Page& p = page();
    p.checked = "not one of the files this family keeps";
    for (std::size_t i = 0; i < p.check_count; ++i)
        if (std::string(name) == p.checks[i].name) p.checked = p.checks[i].check(path);
    return p.checked.c_str();
}

}  // extern "C"
