#include "viewer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "event_wait.h"
#include "pictures.h"
#include "platform/display/frame.h"
#include "platform/display/screenshot.h"
#include "settings.h"

namespace vk::viewer {
namespace {

constexpr uint64_t last_screen_ns = 1'000'000'000;  // how long the creator's last screen stays
constexpr int64_t blind_sleep_ns = 20'000'000;      // with no display connection to wait on
constexpr int64_t finishing_sleep_ns = 5'000'000;   // while the last screen stays, the beeper is looked at
// The input method answers over its own connection, which the sleep cannot
// watch: for a while after each key at a prompt SDL is pumped this often,
// so a composition it sends late still shows at once.
constexpr int64_t input_method_sleep_ns = 10'000'000;
constexpr uint64_t input_method_busy_ns = 1'000'000'000;
// Set only by tests: the last screen's stay in milliseconds, for one that must outlast a slow check.
constexpr const char* last_screen_env = "VK_LAST_SCREEN_MS";
constexpr Area whole{0, 0, screen_width, screen_height};

// F12: the frame as a PNG in the pictures folder (or the current one),
// named after the program and the time; what became of it, for the title.
std::string screenshot(const Device& d) {
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    const std::string folder = pictures_folder(), at = folder.empty() ? "" : folder + "/";
    std::string name = at + title_of(d) + "-" + stamp + ".png";
    for (int n = 2; access(name.c_str(), F_OK) == 0; ++n)
        name = at + title_of(d) + "-" + stamp + "-" + std::to_string(n) + ".png";
    const char* home = std::getenv("HOME");
    try {
        write_png(d, name);
        return "saved " + path_for_title(name, home ? home : "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vkview: %s\n", e.what());
        return "no screenshot: " + std::string(e.what());
    }
}

uint64_t last_screen_stay() {
    const char* ms = std::getenv(last_screen_env);
    return ms && *ms ? std::strtoull(ms, nullptr, 10) * 1'000'000 : last_screen_ns;
}

}  // namespace

std::string title_of(const Device& d) {
    const std::string name = innermost_program(d);
    return name.empty() ? "vkview" : name;
}

Viewer::Viewer(Device& d, std::unique_ptr<Window> window, std::string settings_file)
    : d_(d), window_(std::move(window)), settings_file_(std::move(settings_file)), audio_(d),
      schedule_(window_->frame_ns()), frame_(screen_width * screen_height) {
    const WindowSettings s = window_->settings();
    muted_ = s.muted;
    volume_ = static_cast<float>(s.volume) / 100;
    audio_.set_volume(muted_ ? 0 : volume_);
}

void Viewer::run() {
    // The first frame, whole, once the program has drawn its first screen.
    schedule_.opened(monotonic_ns(), change_count(d_));
    exposed_ = true;
    log_.note("display", window_->frame_ns());
    viewer_ready(d_);

    while (running_) {
        const uint64_t t = monotonic_ns();
        follow_prompt();
        if (hold_.held() && !edits_unsaved(d_)) hold_.release();  // saved meanwhile
        if (creator_has_ended(d_) && !finish_by_) finish_by_ = t + last_screen_stay();
        show_title(t);
        // Dismissed early, a beep still sounding may finish within the stay.
        if (finish_by_ && (t >= finish_by_ || (dismissed_ && audio_.played_out()))) break;
        // The last screen stays as the creator left it, its cursor lit.
        // A composition the input method changed is the window's own
        // picture to draw again, as a lost one is.
        const FrameSchedule::Look look{change_count(d_), rested_count(d_), d_.cursor_shown != 0 && !finish_by_,
                                       exposed_ || composition_.edited(), d_.doing_due_ns.load()};
        const FrameSchedule::Plan plan = schedule_.plan(t, look);
        if (plan.draw) draw(t, look.seq);
        else wait_for_events(plan, look.rested, t);
    }
    remember();
    // The sound libraries can take seconds to answer, or never (a sound
    // server that does not respond): an ended window does not stay up
    // for them. Ending the process takes the window off the display.
    if (audio_.opening()) std::_Exit(0);
    if (finish_by_ && audio_.open())
        SDL_Delay(static_cast<Uint32>(2 * audio_.buffer_ms()));  // the device's last buffer
}

// Sleeps as the plan says, until an event, the program's rest or the
// plan's time (with none, as long as nothing comes: the creator's end,
// even by a kill, sends the signal too); then handles every waiting event.
void Viewer::wait_for_events(const FrameSchedule::Plan& plan, uint32_t rested, uint64_t now) {
    int64_t wait_ns = plan.until ? static_cast<int64_t>(plan.until) - static_cast<int64_t>(now) : -1;
    if (finish_by_ && (wait_ns < 0 || wait_ns > finishing_sleep_ns)) wait_ns = finishing_sleep_ns;
    if (const uint64_t c = title_.next_change(d_, now)) {
        const auto to_title = static_cast<int64_t>(c - now);
        if (wait_ns < 0 || wait_ns > to_title) wait_ns = to_title;
    }
    const bool input_method_busy = now < input_method_busy_until_;
    if (input_method_busy && (wait_ns < 0 || wait_ns > input_method_sleep_ns)) wait_ns = input_method_sleep_ns;
    if (!audio_noted_ && audio_.open()) {
        log_.note("audio", static_cast<uint64_t>(audio_.rate()));
        audio_noted_ = true;
    }
    // Drained at the last wake-up, SDL's queue can only have filled
    // through the connection, which the sleep watches.
    SDL_Event e;
    if (drained_ || !SDL_PollEvent(&e)) {
        bool something_came = true;  // unless the sleep says otherwise
        if (wait_ns != 0 && !window_->events_read() &&
            (!plan.wake_on_rest || viewer_may_sleep(d_, rested, wait_ns < 0 ? 0 : now + wait_ns))) {
            const int fd = window_->event_fd();
            if (fd < 0 && (wait_ns < 0 || wait_ns > blind_sleep_ns)) wait_ns = blind_sleep_ns;
            something_came = sleep_for_events(fd, wait_ns);
            viewer_woke(d_);
        }
        // It died without ending its screen.
        if (getppid() != d_.creator_pid) creator_ended(d_);
        // Woken by the clock alone, SDL's queue is still empty: it is
        // not pumped for nothing.
        if (!something_came && !window_->events_read() && !input_method_busy) {
            drained_ = true;
            return;
        }
        drained_ = !SDL_PollEvent(&e);
        if (drained_) return;
    }
    handle(e);
    while (running_ && SDL_PollEvent(&e)) handle(e);
    drained_ = true;
}

// The time and screen state as the key goes in: a frame with a later
// state shows the program's reaction. A person typing is back at work:
// a held close is let go.
void Viewer::type(const Key& key) {
    log_.note("key", monotonic_ns(), change_count(d_));
    push_key(d_, key);
    hold_.release();
}

// Typed text, a key a character. A character Shift-JIS cannot hold is
// not typed: one beep for it, the rest typed. The beep is posted only
// at a prompt, where the program waits and posts no sound of its own
// meanwhile (the beeper's ring takes one writer at a time).
void Viewer::type_text(const std::vector<Key>& keys, bool refused) {
    if (refused && reads_line(d_)) append_event(d_, EventKind::beep, 0, device_now_ns(d_));
    for (const Key& key : keys) type(key);
}

// The input method composes only while the program waits at a text
// prompt, its candidate list below the cursor; a composition ends with
// the prompt. A prompt the window has not yet answered is a new one, though
// it follows another between two looks: the input method starts afresh.
void Viewer::follow_prompt() {
    const bool prompt = !finish_by_ && !creator_has_ended(d_) && reads_line(d_);
    const bool fresh = prompt && !input_method_is_on(d_);
    if (fresh || !prompt) composition_.clear();
    text_input_.follow(prompt, fresh, window_->text_cell(d_.cursor_col, d_.cursor_row));
    if (fresh) input_method_on(d_);
}

// The close button (by), or SIGTERM or a logout (signal): the programs
// end, unless an editor holds unsaved edits and this is the first.
void Viewer::close_requested(CloseHold::By by) {
    const bool ended = finish_by_ || creator_has_ended(d_);
    if (ended || hold_.request(by, edits_unsaved(d_), monotonic_ns())) {
        close_screen(d_);  // the programs on it end
        running_ = false;
    }
}

// The program's name, and what a key did or a held close; the last
// screen keeps its program's name.
void Viewer::show_title(uint64_t now) {
    const std::string program = innermost_program(d_);
    if (!finish_by_ && !program.empty()) window_->set_title(title_.text(d_, hold_.held(), now));
}

// F9, F11 or Alt+Enter, F12.
void Viewer::window_key_down(WindowKey k) {
    const uint64_t now = monotonic_ns();
    if (k == WindowKey::full_screen) window_->toggle_fullscreen();
    if (k == WindowKey::screenshot) title_.notice(screenshot(d_), now);
    if (k == WindowKey::mute) {
        muted_ = !muted_;
        audio_.set_volume(muted_ ? 0 : volume_);
        title_.notice(muted_ ? "sound off (F9)" : "sound on (F9)", now);
    }
}

// What the next window of the suite opens with: this one's size, place
// and mute; the rest as the file has it now, so a setting edited there
// meanwhile stays.
void Viewer::remember() {
    if (settings_file_.empty()) return;
    const WindowSettings was = load_settings(settings_file_), mine = window_->settings();
    WindowSettings s = was;
    s.width = mine.width;
    s.height = mine.height;
    s.placed = mine.placed;
    s.x = mine.x;
    s.y = mine.y;
    s.maximised = mine.maximised;
    s.full_screen = mine.full_screen;
    s.muted = muted_;
    if (!(s == was) && !save_settings(settings_file_, s))
        std::fprintf(stderr, "vkview: the window's settings could not be kept in %s\n", settings_file_.c_str());
}

void Viewer::handle(const SDL_Event& e) {
    const bool keyboard = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTEDITING ||
                          e.type == SDL_TEXTEDITING_EXT || e.type == SDL_TEXTINPUT;
    if (keyboard && reads_line(d_)) input_method_busy_until_ = monotonic_ns() + input_method_busy_ns;
    if (e.type == SDL_QUIT) {
        close_requested(CloseHold::By::signal);
    } else if (e.type == SDL_WINDOWEVENT) {
        const auto w = e.window.event;
        if (w == SDL_WINDOWEVENT_CLOSE) close_requested(CloseHold::By::button);
        if (w == SDL_WINDOWEVENT_MOVED || w == SDL_WINDOWEVENT_SIZE_CHANGED) window_->moved_or_resized();
        exposed_ |= w == SDL_WINDOWEVENT_EXPOSED || w == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    w == SDL_WINDOWEVENT_RESTORED || w == SDL_WINDOWEVENT_SHOWN;
    } else if (e.type == SDL_TEXTEDITING) {
        composition_.edit(e.edit.text, e.edit.start, e.edit.length);
    } else if (e.type == SDL_TEXTEDITING_EXT) {  // the long form, SDL's to free
        composition_.edit(e.editExt.text ? e.editExt.text : "", e.editExt.start, e.editExt.length);
        SDL_free(e.editExt.text);
    } else if (finish_by_ || creator_has_ended(d_)) {
        // The creator has ended (perhaps just now, its end not yet seen
        // by the loop): no one reads keys any more, and a key takes the
        // last screen away.
        if (e.type == SDL_KEYDOWN) dismissed_ |= last_screen_.key_down(e.key.repeat != 0, true);
    } else if (mouse_.event(d_, e, *window_)) {  // passed on to a program that reads the mouse
    } else if (e.type == SDL_KEYDOWN) {
        last_screen_.key_down(e.key.repeat != 0, false);
        if (const WindowKey k = window_key(e.key.keysym); k != WindowKey::none) {
            if (!e.key.repeat) window_key_down(k);
        } else {
            for (const Key& key : keymap_.key_down(e.key, !composition_.empty())) type(key);
        }
    } else if (e.type == SDL_TEXTINPUT) {
        bool refused = false;
        const std::vector<Key> keys = keymap_.text(e.text.text, &refused);
        type_text(keys, refused);
        composition_.clear();               // committed: the word is the program's now
    } else if (e.type == SDL_SYSWMEVENT) {  // X11 at single keys: a key press's text
        bool refused = false;
        const std::vector<Key> keys = keymap_.key_text(key_press_text(*e.syswm.msg), &refused);
        type_text(keys, refused);
        if (!keys.empty() || refused) last_screen_.typed();
    }
}

// Draws the screen at change `seq`, as the plan said.
void Viewer::draw(uint64_t now, uint32_t seq) {
    const bool written = seq != drawn_seq_;
    drawn_seq_ = seq;
    show_title(now);
    // Only what changed is composed and sent; a write that changed
    // nothing visible is not drawn again.
    const bool cursor_on = schedule_.cursor_on();
    Changes changes = shown_.take(d_, written, cursor_on);
    changes.touch(composition_.take(d_));
    if (exposed_) {
        changes = {};
        changes.touch(whole);
    }
    Area areas[Changes::areas_most];
    const int n = changes.areas(areas);
    for (int i = 0; i < n; ++i) {
        const Area& a = areas[i];
        compose_frame(d_, frame_.data(), cursor_on, a.top, a.bottom, a.left, a.right);
        composition_.draw(d_, frame_.data());
        window_->present(frame_.data(), a);
    }
    if (n) window_->flush();
    // A take with nothing new: the change was already in the last
    // frame, composed as it was written.
    log_.note(n ? "frame" : "shown", monotonic_ns(), seq);
    log_.frame(frame_.data(), areas, n);
    schedule_.presented(now, seq, n > 0);
    exposed_ = false;
}

}  // namespace vk::viewer
