// The screen device: one memory-mapped file shared by every program on a
// screen and by its driver (the window or the headless harness). It stands
// for the old machine's monitor, keyboard and beeper, which outlived every
// program run on them. The programs' side of it is screen.h; the drivers
// use the functions below and never set its fields themselves.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <new>
#include <string>
#include <utility>

#include "keycodes.h"
#include "mouse.h"

namespace vk {

constexpr int text_cols = 80;
constexpr int text_rows = 25;
constexpr int screen_width = 640;
constexpr int screen_height = 400;
constexpr int page_count = 2;
constexpr int palette_size = 16;
constexpr int key_capacity = 256;
constexpr int mouse_capacity = 64;
constexpr int event_capacity = 1 << 16;
constexpr int max_programs = 8;
constexpr int row_words = (screen_height + 31) / 32;

constexpr uint32_t device_magic = 0x43534B56;  // "VKSC"
constexpr uint32_t device_version = 9;

// The environment variable through which child programs attach.
constexpr const char* screen_env = "VK_SCREEN";
// The signal that ends a sleep on the screen: the viewer's, when the
// program has finished reacting, and the program's, when a key comes.
// Ignored by default, it harms no process that may have taken a dead
// sleeper's number.
constexpr int wake_signal = SIGURG;
// Set only by tests and vkrun: the value that replaces the clock as seed.
constexpr const char* seed_env = "VK_SEED";

// How a text cell's byte belongs to its character.
enum class Cell : uint8_t { single = 0, lead = 1, trail = 2 };

// What a program has the window's title say, weightiest last (notices.h):
// a notice of a lower rank does not replace a higher one while it shows.
enum class NoticeRank : uint32_t { none = 0, saved = 1, kept = 2, failure = 3 };
constexpr std::size_t notice_size = 256;
constexpr uint64_t notice_ns = 2'000'000'000;  // how long a notice shows

// Who reads the keyboard and shows the frame; `none` for a screen no one
// looks at (a build tool drawing off-screen).
enum class Driver : uint32_t { none = 0, viewer = 1, harness = 2 };

enum class ViewerState : uint32_t { starting = 0, ready = 1, failed = 2 };

// One entry of the beeper and trace ring.
enum class EventKind : uint32_t { sound = 0, nosound = 1, delay = 2, beep = 3 };
struct Event {
    uint64_t time_ns;  // monotonic clock, or virtual time under the harness
    EventKind kind;
    uint32_t value;  // hertz for sound, milliseconds for delay
};

// The device's lock, a word in the file: 0 when free, else the process id
// of its holder (the top bit: others wait for it). A holder that is gone
// (killed while it held the lock), or a word that names no running
// process, holds nothing: the next taker takes the lock over. A running
// process that is none of the screen's own (its creator, its driver, a
// program on it) is taken over after two seconds.
struct SharedLock {
    std::atomic<uint32_t> word;
};

// What waiters on the device sleep on until it is given: a count that
// every give bumps. Any count is a valid one.
struct Signal {
    std::atomic<uint32_t> count;
};

struct Device {
    uint32_t magic;
    uint32_t version;
    uint32_t size;

    // Change counter, bumped after every write that changed what is shown,
    // and the count at which the program last finished reacting (rested):
    // the viewer shows only those, never half a reaction. It sleeps in its
    // event wait; a program that rests wakes it (wake_signal) only when it
    // sleeps there.
    std::atomic<uint32_t> seq;
    std::atomic<uint32_t> rested_seq;
    std::atomic<uint32_t> viewer_asleep;
    std::atomic<uint64_t> viewer_wakes_ns;  // when the sleeping viewer wakes by itself; 0 not before an event
    // When the program's next doing is due, foretold by its poll cycle (it
    // wakes then to draw, as the game's blink does); 0 when none is.
    std::atomic<uint64_t> doing_due_ns;
    // When the program last came back from a wait (or showed its progress),
    // on the monotonic clock, and on its own thread's CPU clock when it
    // first changed the screen since (0 before).
    std::atomic<uint64_t> busy_since_ns;
    std::atomic<uint64_t> busy_since_cpu_ns;

    // Guards the key queue, the waiting state and the idle budget.
    SharedLock lock;
    Signal state_cv;  // the program began to wait, or took a key
    // The program asleep in a key wait, woken by wake_signal when a key
    // comes, idle time is granted or the window closes; 0 when none.
    int32_t sleeper_pid;

    // Text layer: Shift-JIS bytes, one per cell.
    uint8_t text[text_rows][text_cols];
    Cell cell[text_rows][text_cols];
    int32_t cursor_col;  // 1-based
    int32_t cursor_row;  // 1-based
    uint32_t cursor_shown;
    // Where the viewer was last told the cursor rests. A program moves the
    // cursor all the time while it writes; only where it stops to wait counts.
    int32_t shown_col;
    int32_t shown_row;

    // Graphics layer.
    uint32_t graphics_on;
    uint32_t active_page;
    uint32_t visual_page;
    uint8_t page[page_count][screen_height][screen_width];
    // The rows of each page written since the window last looked, a bit a
    // row, so it compares those rows only (mark_rows, take_marked_rows).
    std::atomic<uint32_t> marked_rows[page_count][row_words];
    uint8_t palette[palette_size][3];  // red, green, blue, 0-15 each

    // Keyboard (under `lock`).
    Key keys[key_capacity];
    uint32_t key_head;  // next to read
    uint32_t key_tail;  // next free
    uint32_t waiting;   // the program found the queue empty and has not taken a key since
    uint32_t blocked;   // the program is inside a blocking wait right now
    uint32_t idle_ms;   // virtual time the harness lets pass with no key

    // Mouse (under `lock`): the queue beside the keys, each event with the
    // key queue's tail when it came, so the two are read in their order.
    // Filled only while `mouse_pid`, the program that reads the mouse, is
    // the innermost on the screen; the others never see it.
    Mouse mice[mouse_capacity];
    uint32_t mouse_after[mouse_capacity];
    uint32_t mouse_head;
    uint32_t mouse_tail;
    int32_t mouse_pid;
    uint32_t mouse_waiting;  // the program's wait takes mouse events too (else they wait for its next)

    // Time.
    uint32_t virtual_time;
    std::atomic<uint64_t> virtual_ns;

    // Beeper events and the trace of tones, pauses and beeps: written by
    // the program on the screen, read by the viewer and by the harness.
    std::atomic<uint64_t> event_head;
    Event events[event_capacity];
    // Bumped after every sound, nosound and beep event: the viewer's audio
    // sleeps on it while it is silent, so silence costs no wake-ups.
    std::atomic<uint32_t> sound_seq;
    std::atomic<uint32_t> sound_waiters;

    // Programs and drivers.
    Driver driver;
    std::atomic<uint32_t> viewer_state;
    int32_t driver_pid;  // the window program or the harness; the programs end when it dies
    char viewer_error[256];
    std::atomic<uint32_t> closed;        // the window was closed: programs end
    std::atomic<uint32_t> creator_done;  // the creator ended: the window may go
    int32_t creator_pid;                 // a screen whose creator is gone is stale
    int32_t program_pids[max_programs];  // the programs on the screen, innermost last
    char program_names[max_programs][32];
    uint32_t program_depth;

    // The program on the screen that holds edits it has not saved (an
    // editor says so through edits.h), or 0: the window holds a close then.
    std::atomic<int32_t> unsaved_pid;

    // What the programs tell through the title (notices.h, under `lock`):
    // the program holding a quit key while it has unsaved edits, and the
    // key's name; the last notice, its rank and until when it shows on the
    // device's clock. Each change bumps told_seq.
    std::atomic<uint32_t> told_seq;
    int32_t quit_held_pid;
    char quit_key[16];
    uint32_t notice_rank;
    uint64_t notice_until_ns;
    char notice[notice_size];

    // The program whose line editor waits for a line (a text prompt), or 0:
    // the window's input method composes only then. The window negates it
    // once its input method is on for that prompt.
    std::atomic<int32_t> line_pid;
};

// A mapped screen device. The creator owns the file and removes it when the
// handle goes; an attached handle only unmaps.
class ScreenFile {
public:
    // Makes a new device file of mode 0600 in a private folder, its space
    // allocated (a full or missing folder throws std::runtime_error), and
    // first removes the screens that killed creators left there.
    static ScreenFile create(Driver driver, bool virtual_time);
    // Maps the device named by `path`; throws std::runtime_error on a
    // missing, foreign, wrong-version or damaged file (a count or index out
    // of range), on one whose creator or driver is gone, and on one whose
    // lock one of its own running processes holds for longer than
    // `lock_wait_ms` (a lock whose holder is gone is taken over, one a
    // stranger holds after two seconds).
    static ScreenFile attach(const std::string& path, int lock_wait_ms = 2000);

    ScreenFile(ScreenFile&& o) noexcept
        : dev_(std::exchange(o.dev_, nullptr)), path_(std::move(o.path_)), owner_(std::exchange(o.owner_, false)) {}
    ScreenFile& operator=(ScreenFile&& o) noexcept {
        if (this != &o) {
            this->~ScreenFile();
            new (this) ScreenFile(std::move(o));
        }
        return *this;
    }
    ScreenFile(const ScreenFile&) = delete;
    ScreenFile& operator=(const ScreenFile&) = delete;
    ~ScreenFile();

    Device& device() const { return *dev_; }
    const std::string& path() const { return path_; }
    bool owner() const { return owner_; }
    // Removes the file and its folder now (the mapping stays valid). A
    // signal that ends the creator removes them too.
    void remove();

private:
    ScreenFile(Device* dev, std::string path, bool owner) : dev_(dev), path_(std::move(path)), owner_(owner) {}
    Device* dev_ = nullptr;
    std::string path_;
    bool owner_ = false;
};

// A function the end-by-signal of a screen's creator calls before the
// screen files are removed (the harness ends its programs there). It must
// be async-signal-safe.
void at_fatal_signal(void (*hook)());

// Locks the device for a scope, taking the lock over from a holder that is gone.
class DeviceLock {
public:
    explicit DeviceLock(Device& d);
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    Device& d_;
};

// With the device locked: lets go of the lock until `signal` is given or
// the monotonic clock reaches `deadline_ns`, then takes it again. False at
// the deadline; true may also come early, so callers look again.
bool wait_locked(Device& d, Signal& signal, uint64_t deadline_ns);
// Wakes everyone who waits on `signal`.
void give(Signal& signal);
// Lets go of the lock of a DeviceLock that will never end: a program that
// exits from inside it, whose exit handlers lock the device again; or one
// that lets go for a sleep of its own and takes it again (lock_device).
void unlock_device(Device& d);
void lock_device(Device& d);

// A writer changed pixels in rows [top, bottom) of `page` (after writing them).
void mark_rows(Device& d, int page, int top, int bottom);
// Takes the marks of `page` (the window): row y is bit y % 32 of rows[y / 32].
void take_marked_rows(Device& d, int page, uint32_t (&rows)[row_words]);

// The 16 colours the machine shows at power-on and after initgraph.
void set_default_palette(Device& d);

// --- the change counter ----------------------------------------------------

// How long a program may draw before the window shows its progress: this
// much time both on the clock and on its CPU since it last waited, so a
// long drawing is seen as it goes but a program that the machine keeps
// from running is not shown half-way through a reaction.
constexpr uint64_t progress_ns = 33'000'000;
// A foretold doing is shown this long after it falls due at the latest: the
// viewer wakes by itself then, so the program's rest need not wake it.
constexpr uint64_t doing_slack_ns = 2'000'000;

// Marks a visible change, after the write. It is shown once the program
// rests, or on the way when it has drawn for longer than progress_ns.
void changed(Device& d);
// The program has finished reacting: it waits for a key, polls an empty
// queue or pauses. Where its cursor rests is shown, and a sleeping viewer
// is woken once for what it wrote. The cursor's movements while a program
// writes are not changes.
void rested(Device& d);
// After every wait: the program is busy from now.
void resumed(Device& d);
inline uint32_t change_count(const Device& d) { return d.seq.load(std::memory_order_acquire); }
// The change count at which the program last rested; equal to
// change_count while it rests, behind it while it is in mid-reaction.
inline uint32_t rested_count(const Device& d) { return d.rested_seq.load(std::memory_order_acquire); }
// The viewer is about to sleep until `until_ns` (0: until an event), the
// program's rest at `seen` handled: whether it may (the program did not
// rest again meanwhile). From then on the program's next rest sends it
// wake_signal once, unless it comes within doing_slack_ns before the viewer
// wakes by itself.
bool viewer_may_sleep(Device& d, uint32_t seen, uint64_t until_ns);
// The viewer woke: rests need not signal it.
inline void viewer_woke(Device& d) { d.viewer_asleep.store(0); }

// --- the key queue and the beeper ring -------------------------------------

inline bool key_queued(const Device& d) { return d.key_head != d.key_tail; }
// The same look without the lock: true may come a moment late, never wrongly.
inline bool key_queued_now(Device& d) {
    return __atomic_load_n(&d.key_head, __ATOMIC_ACQUIRE) != __atomic_load_n(&d.key_tail, __ATOMIC_ACQUIRE);
}
// Puts keys at the end of the queue (drivers), all at once or, when they
// do not all fit, none; false then. A sleeping program is woken.
bool push_keys(Device& d, const Key* keys, std::size_t n);
inline bool push_key(Device& d, Key key) { return push_keys(d, &key, 1); }
inline bool mouse_queued(const Device& d) { return d.mouse_head != d.mouse_tail; }
// Whether the innermost program on the screen reads the mouse.
bool wants_mouse(const Device& d);
// Puts a mouse event at the end of its queue (drivers): false, and nothing
// queued, when no program reads the mouse or the queue is full. A sleeping
// program is woken.
bool push_mouse(Device& d, const Mouse& m);
// Appends an event at `time_ns` to the beeper and trace ring.
void append_event(Device& d, EventKind kind, uint32_t value, uint64_t time_ns);
// Bumps `sound_seq` and wakes the audio that waits on it.
void wake_audio(Device& d);
// Waits until `sound_seq` differs from `seen` (the viewer's audio, silent).
void wait_sound(Device& d, uint32_t seen);

// Wakes the program asleep in a key wait (under the lock).
void wake_sleeper(Device& d);

// --- the drivers' side -------------------------------------------------------

// The driver whose death ends the programs on the screen.
void set_driver_pid(Device& d, int pid);
// Lets `ms` of virtual time pass while no key comes (the harness).
void grant_idle(Device& d, int ms);
// Whether the program on the screen waits for a key that is not there: it
// polled or read an empty queue and took nothing since, and under virtual
// time it has also used up the idle time it was granted.
bool program_waits(Device& d);
// Waits up to `timeout_ms` for the program to begin to wait or take a key.
void wait_program_state(Device& d, int timeout_ms);
// The window was closed: the programs on it end at their next key wait.
void close_screen(Device& d);
// The window program opened its window, or gave up for the reason `why`.
void viewer_ready(Device& d);
void viewer_failed(Device& d, const std::string& why);
// Whether the screen was made for a window that could not open.
bool window_failed(const Device& d);
// The program that made the screen has ended (or died): the window may go.
void creator_ended(Device& d);
inline bool creator_has_ended(const Device& d) { return d.creator_done.load() != 0; }
// The innermost program's name, "" when none is on the screen.
std::string innermost_program(const Device& d);
// Whether a program still on the screen holds edits it has not saved.
bool edits_unsaved(const Device& d);
// What the programs on the screen have the title say now (under the lock
// it takes): a held quit key, else the last notice while it shows; and
// when that notice ends (0: no notice shows). "" when there is nothing.
struct ProgramNotice {
    std::string text;
    bool held = false;  // a quit key is held
    uint64_t until_ns = 0;
};
ProgramNotice program_notice(Device& d);
// The innermost program's name, "* " before it while edits are unsaved.
std::string marked_program(const Device& d);
// The title as the programs have it: the marked name, and after " - "
// their notice, if any (the harness's `title`; the window adds its own);
// "" once no program is on the screen.
std::string screen_title(Device& d);
// Whether a program still on the screen waits at a text prompt; the window
// turns its input method on for it (input_method_on) and off again after.
bool reads_line(const Device& d);
void input_method_on(Device& d);
bool input_method_is_on(const Device& d);

// --- clocks -------------------------------------------------------------------

// The current time on the device's clock, virtual or monotonic.
uint64_t device_now_ns(const Device& d);
uint64_t monotonic_ns();
timespec timespec_of(uint64_t monotonic_ns);

}  // namespace vk
