#include "device.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "process.h"

namespace vk {
namespace {

// The lock word's top bit: someone waits for the lock (process ids stay
// below 2^22).
constexpr uint32_t lock_waiters = 1u << 31;
// How long a taker waits before it looks whether the holder still runs.
constexpr uint64_t holder_check_ns = 50'000'000;

uint32_t* futex_word(std::atomic<uint32_t>& w) { return reinterpret_cast<uint32_t*>(&w); }

void futex_wake(std::atomic<uint32_t>& w) {
    syscall(SYS_futex, futex_word(w), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Sleeps while `w` holds `seen`, up to the monotonic `deadline_ns` (0: no
// deadline). False once the deadline has passed.
bool futex_wait(std::atomic<uint32_t>& w, uint32_t seen, uint64_t deadline_ns) {
    const timespec ts = timespec_of(deadline_ns);
    const long r = syscall(SYS_futex, futex_word(w), FUTEX_WAIT_BITSET, seen, deadline_ns ? &ts : nullptr, nullptr,
                           FUTEX_BITSET_MATCH_ANY);
    return !(r != 0 && errno == ETIMEDOUT);
}

// Takes the lock by the monotonic `deadline_ns` (0: however long it takes);
// false when a running holder keeps it past then. A holder that is gone, or
// a word that names no running process, is taken over: it is looked at
// whenever the lock stayed held for a while, so a taker never waits on it
// for longer than that.
bool take_lock(SharedLock& lock, uint64_t deadline_ns) {
    const uint32_t me = static_cast<uint32_t>(getpid());
    uint32_t v = 0;
    if (lock.word.compare_exchange_strong(v, me, std::memory_order_acquire)) return true;
    bool look = false;  // whether to look that the holder still runs
    for (;;) {
        const uint32_t holder = v & ~lock_waiters;
        if (holder == 0 || (look && !running(static_cast<int>(holder)))) {
            // Having waited, it takes the lock with the waiters' bit: others may wait too.
            if (lock.word.compare_exchange_strong(v, me | lock_waiters, std::memory_order_acquire)) return true;
            look = false;
            continue;
        }
        if (!(v & lock_waiters) && !lock.word.compare_exchange_strong(v, v | lock_waiters)) continue;
        const uint64_t now = monotonic_ns();
        if (deadline_ns && now >= deadline_ns) {
            if (look) return false;
            look = true;  // one last look at the holder
            continue;
        }
        const uint64_t until = deadline_ns ? std::min(now + holder_check_ns, deadline_ns) : now + holder_check_ns;
        look = !futex_wait(lock.word, v | lock_waiters, until);
        v = lock.word.load(std::memory_order_relaxed);
    }
}

void init_device(Device& d, Driver driver, bool virtual_time) {
    d.magic = device_magic;
    d.version = device_version;
    d.size = sizeof(Device);

    d.creator_pid = getpid();
    std::memset(d.text, ' ', sizeof d.text);
    d.cursor_col = 1;
    d.cursor_row = 1;
    d.shown_col = 1;
    d.shown_row = 1;
    d.cursor_shown = 1;
    set_default_palette(d);
    d.virtual_time = virtual_time ? 1 : 0;
    d.driver = driver;
}

std::string runtime_base() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && access(xdg, W_OK) == 0)
        return xdg;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// The screen files this process made, which a signal that ends it removes
// too; fixed buffers, because a signal handler may not allocate.
struct OwnedPaths {
    char file[PATH_MAX];
    char dir[PATH_MAX];
};
OwnedPaths owned[4];
void (*fatal_signal_hook)() = nullptr;

void remove_on_signal(int sig) {
    if (fatal_signal_hook) fatal_signal_hook();
    for (OwnedPaths& o : owned) {
        if (o.file[0]) unlink(o.file);
        if (o.dir[0]) rmdir(o.dir);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void own(const std::string& file, const std::string& dir) {
    static bool handlers = false;
    if (!handlers) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, remove_on_signal);
        handlers = true;
    }
    for (OwnedPaths& o : owned)
        if (!o.file[0]) {
            std::snprintf(o.dir, sizeof o.dir, "%s", dir.c_str());
            std::snprintf(o.file, sizeof o.file, "%s", file.c_str());
            return;
        }
}

// What makes a mapped screen unusable, or nullptr: every count and index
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

void disown(const std::string& file) {
    for (OwnedPaths& o : owned)
        if (file == o.file) o.file[0] = o.dir[0] = '\0';
}

}  // namespace

// The machine's colours at power-on: 0-7 the eight digital colours (blue,
// red and green bits) at full intensity, 8 grey, 9-15 the same at half.
void set_default_palette(Device& d) {
    for (int i = 0; i < palette_size; ++i) {
        const uint8_t level = i < 8 ? 15 : 7;
        const int bits = i == 8 ? 7 : i & 7;
        d.palette[i][0] = (bits & 2) ? level : 0;
        d.palette[i][1] = (bits & 4) ? level : 0;
        d.palette[i][2] = (bits & 1) ? level : 0;
    }
}

// --- ScreenFile ---------------------------------------------------------

void at_fatal_signal(void (*hook)()) { fatal_signal_hook = hook; }

ScreenFile ScreenFile::create(Driver driver, bool virtual_time) {
    const std::string base = runtime_base();
    remove_stale_screens(base);
    std::string dir = base + "/vk-XXXXXX";
    if (!mkdtemp(dir.data()))
        throw std::runtime_error("cannot make a folder for the screen: " + std::string(std::strerror(errno)));
    const std::string path = dir + "/screen";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The space is taken now: a file with holes would fail later, when a
    // page is first touched, by SIGBUS.
    const int err = fd < 0 ? errno : posix_fallocate(fd, 0, sizeof(Device));
    if (err != 0) {
        const std::string why = std::strerror(err);
        if (fd >= 0) close(fd);
        unlink(path.c_str());
        rmdir(dir.c_str());
        throw std::runtime_error("cannot make the screen file: " + why);
    }
    void* p = mmap(nullptr, sizeof(Device), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) {
        unlink(path.c_str());
        rmdir(dir.c_str());
        throw std::runtime_error("cannot map the screen file");
    }
    auto* d = static_cast<Device*>(p);  // posix_fallocate gave zeroed memory
    init_device(*d, driver, virtual_time);
    own(path, dir);
    return ScreenFile(d, path, true);
}

ScreenFile ScreenFile::attach(const std::string& path, int lock_wait_ms) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open the screen " + path + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(sizeof(Device))) {
        close(fd);
        throw std::runtime_error("the screen " + path + " is not a screen of this version");
    }
    void* p = mmap(nullptr, sizeof(Device), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) throw std::runtime_error("cannot map the screen " + path);
    auto* d = static_cast<Device*>(p);
    if (d->magic != device_magic || d->version != device_version || d->size != sizeof(Device)) {
        munmap(p, sizeof(Device));
        throw std::runtime_error("the screen " + path + " is not a screen of this version");
    }
    if (const char* why = damage(*d)) {
        munmap(p, sizeof(Device));
        throw std::runtime_error("the screen " + path + " cannot be used: " + why);
    }
    // A lock that a running program keeps would block this one at its first
    // key; one whose holder is gone is taken over here.
    const uint64_t lock_wait_ns = static_cast<uint64_t>(std::max(lock_wait_ms, 0)) * 1'000'000;
    if (!take_lock(d->lock, monotonic_ns() + lock_wait_ns)) {
        const uint32_t holder = d->lock.word.load() & ~lock_waiters;
        munmap(p, sizeof(Device));
        throw std::runtime_error("the screen " + path + " cannot be used: its lock is held by process " +
                                 std::to_string(holder) + ", which does not let go");
    }
    unlock_device(*d);
    return ScreenFile(d, path, false);
}

ScreenFile::ScreenFile(ScreenFile&& o) noexcept : dev_(o.dev_), path_(std::move(o.path_)), owner_(o.owner_) {
    o.dev_ = nullptr;
    o.owner_ = false;
}

ScreenFile& ScreenFile::operator=(ScreenFile&& o) noexcept {
    if (this != &o) {
        this->~ScreenFile();
        new (this) ScreenFile(std::move(o));
    }
    return *this;
}

ScreenFile::~ScreenFile() {
    if (!dev_) return;
    if (owner_) remove();
    munmap(dev_, sizeof(Device));
}

void ScreenFile::remove() {
    if (!owner_ || path_.empty()) return;
    disown(path_);
    unlink(path_.c_str());
    rmdir(path_.substr(0, path_.rfind('/')).c_str());
    owner_ = false;
}

// --- locking and change ----------------------------------------------------

DeviceLock::DeviceLock(Device& d) : d_(d) { take_lock(d_.lock, 0); }

DeviceLock::~DeviceLock() { unlock_device(d_); }

void unlock_device(Device& d) {
    if (d.lock.word.exchange(0, std::memory_order_release) & lock_waiters) futex_wake(d.lock.word);
}

void lock_device(Device& d) { take_lock(d.lock, 0); }

bool wait_locked(Device& d, Signal& signal, uint64_t deadline_ns) {
    const uint32_t seen = signal.count.load(std::memory_order_acquire);
    unlock_device(d);
    const bool given = futex_wait(signal.count, seen, deadline_ns);
    take_lock(d.lock, 0);
    return given;
}

void give(Signal& signal) {
    signal.count.fetch_add(1, std::memory_order_release);
    futex_wake(signal.count);
}

void mark_rows(Device& d, int page, int top, int bottom) {
    auto& marks = d.marked_rows[page & 1];
    for (int y = std::max(top, 0); y < std::min(bottom, screen_height); ++y)
        marks[y / 32].fetch_or(1u << (y % 32), std::memory_order_release);
}

void take_marked_rows(Device& d, int page, uint32_t (&rows)[row_words]) {
    for (int i = 0; i < row_words; ++i) rows[i] = d.marked_rows[page & 1][i].exchange(0, std::memory_order_acquire);
}

namespace {
void wake_viewer(Device& d) {
    if (d.viewer_asleep.load() == 0) return;
    const uint64_t wakes = d.viewer_wakes_ns.load(), now = monotonic_ns();
    if (wakes >= now && wakes - now <= doing_slack_ns) return;  // it wakes by itself in a moment
    if (d.viewer_asleep.exchange(0) != 0 && d.driver_pid > 0) kill(d.driver_pid, wake_signal);
}

uint64_t thread_cpu_ns() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// The program's changes so far are shown, and it counts as busy from now.
void show_changes(Device& d) {
    const uint32_t seq = d.seq.load();
    if (d.rested_seq.exchange(seq, std::memory_order_acq_rel) != seq) wake_viewer(d);
}
}  // namespace

void changed(Device& d) {
    d.seq.fetch_add(1);
    // Only a sleeping viewer needs the look at the clocks. The CPU clock is
    // not free to read: its count starts at the first change of a
    // reaction, and is looked at again only once the monotonic clock says
    // it may be time.
    if (d.viewer_asleep.load() == 0) return;
    if (d.busy_since_cpu_ns.load(std::memory_order_relaxed) == 0) {
        d.busy_since_cpu_ns.store(thread_cpu_ns(), std::memory_order_relaxed);
        return;
    }
    if (monotonic_ns() - d.busy_since_ns.load(std::memory_order_relaxed) < progress_ns) return;
    if (thread_cpu_ns() - d.busy_since_cpu_ns.load(std::memory_order_relaxed) < progress_ns) return;
    show_changes(d);
    resumed(d);  // the next progress a while later
}

void rested(Device& d) {
    if (d.shown_col != d.cursor_col || d.shown_row != d.cursor_row) {
        d.shown_col = d.cursor_col;
        d.shown_row = d.cursor_row;
        if (d.cursor_shown) d.seq.fetch_add(1);
    }
    show_changes(d);
}

void resumed(Device& d) {
    d.busy_since_ns.store(monotonic_ns(), std::memory_order_relaxed);
    d.busy_since_cpu_ns.store(0, std::memory_order_relaxed);  // read at its first change
}

bool viewer_may_sleep(Device& d, uint32_t seen, uint64_t until_ns) {
    // Flag first, then look: a rest either comes before the look, or sees the flag.
    d.viewer_wakes_ns.store(until_ns);
    d.viewer_asleep.store(1);
    if (d.rested_seq.load() == seen) return true;
    d.viewer_asleep.store(0);
    return false;
}

// --- keys and events ---------------------------------------------------------

bool push_keys(Device& d, const Key* keys, std::size_t n) {
    DeviceLock l(d);
    if (d.key_tail - d.key_head + n > static_cast<std::size_t>(key_capacity)) return false;
    for (std::size_t i = 0; i < n; ++i) d.keys[d.key_tail++ % key_capacity] = keys[i];
    wake_sleeper(d);
    return true;
}

void wake_sleeper(Device& d) {
    if (d.sleeper_pid > 0) kill(d.sleeper_pid, wake_signal);
}

void append_event(Device& d, EventKind kind, uint32_t value, uint64_t time_ns) {
    const uint64_t i = d.event_head.load(std::memory_order_relaxed);
    d.events[i % event_capacity] = Event{time_ns, kind, value};
    d.event_head.store(i + 1, std::memory_order_release);
    if (kind != EventKind::delay) wake_audio(d);
}

void wake_audio(Device& d) {
    d.sound_seq.fetch_add(1);
    if (d.sound_waiters.load() != 0)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&d.sound_seq), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void wait_sound(Device& d, uint32_t seen) {
    d.sound_waiters.fetch_add(1);
    while (d.sound_seq.load() == seen)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&d.sound_seq), FUTEX_WAIT, seen, nullptr, nullptr, 0);
    d.sound_waiters.fetch_sub(1);
}

// --- the drivers' side -------------------------------------------------------

void set_driver_pid(Device& d, int pid) { d.driver_pid = pid; }

void grant_idle(Device& d, int ms) {
    if (ms <= 0) return;
    DeviceLock l(d);
    d.idle_ms += static_cast<uint32_t>(ms);
    wake_sleeper(d);
}

bool program_waits(Device& d) {
    DeviceLock l(d);
    if (key_queued(d) || !d.waiting) return false;
    return !d.virtual_time || (d.blocked && d.idle_ms == 0);
}

void wait_program_state(Device& d, int timeout_ms) {
    DeviceLock l(d);
    wait_locked(d, d.state_cv, monotonic_ns() + static_cast<uint64_t>(timeout_ms) * 1'000'000);
}

void close_screen(Device& d) {
    d.closed.store(1);
    DeviceLock l(d);
    wake_sleeper(d);
}

void viewer_ready(Device& d) { d.viewer_state.store(static_cast<uint32_t>(ViewerState::ready)); }

void viewer_failed(Device& d, const std::string& why) {
    std::snprintf(d.viewer_error, sizeof d.viewer_error, "%s", why.c_str());
    d.viewer_state.store(static_cast<uint32_t>(ViewerState::failed));
}

bool window_failed(const Device& d) {
    return d.driver == Driver::viewer && d.viewer_state.load() == static_cast<uint32_t>(ViewerState::failed);
}

void creator_ended(Device& d) { d.creator_done.store(1); }

std::string innermost_program(const Device& d) {
    const uint32_t depth = d.program_depth;
    if (depth == 0 || depth > static_cast<uint32_t>(max_programs)) return "";
    const char* name = d.program_names[depth - 1];
    return std::string(name, strnlen(name, sizeof d.program_names[0]));
}

namespace {

bool on_screen(const Device& d, int32_t pid) {
    const uint32_t depth = std::min(d.program_depth, static_cast<uint32_t>(max_programs));
    for (uint32_t i = 0; pid > 0 && i < depth; ++i)
        if (d.program_pids[i] == pid) return true;
    return false;
}

}  // namespace

bool edits_unsaved(const Device& d) { return on_screen(d, d.unsaved_pid.load()); }

// A program that died at its prompt left its number behind: it is no longer on the screen.
bool reads_line(const Device& d) {
    const int32_t pid = d.line_pid.load();
    return pid != INT32_MIN && on_screen(d, pid < 0 ? -pid : pid);
}

void input_method_on(Device& d) {
    int32_t pid = d.line_pid.load();
    if (pid > 0) d.line_pid.compare_exchange_strong(pid, -pid);
}

bool input_method_is_on(const Device& d) { return d.line_pid.load() < 0 && reads_line(d); }

// --- clocks -------------------------------------------------------------------

uint64_t monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

timespec timespec_of(uint64_t ns) {
    return timespec{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
}

uint64_t device_now_ns(const Device& d) { return d.virtual_time ? d.virtual_ns.load() : monotonic_ns(); }

}  // namespace vk
