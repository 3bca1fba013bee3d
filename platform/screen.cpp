#include "screen.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "process.h"

extern char** environ;

namespace vk {
namespace {

// The machine's colours at power-on: 0-7 the eight digital colours (blue,
// red and green bits) at full intensity, 8 grey, 9-15 the same at half.
}  // namespace

void set_default_palette(Device& d) {
    for (int i = 0; i < palette_size; ++i) {
        const uint8_t level = i < 8 ? 15 : 7;
        const int bits = i == 8 ? 7 : i & 7;
        d.palette[i][0] = (bits & 2) ? level : 0;
        d.palette[i][1] = (bits & 4) ? level : 0;
        d.palette[i][2] = (bits & 1) ? level : 0;
    }
}

namespace {

void init_device(Device& d, Driver driver, bool virtual_time) {
    d.magic = device_magic;
    d.version = device_version;
    d.size = sizeof(Device);

    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&d.lock, &ma);
    pthread_mutexattr_destroy(&ma);

    pthread_condattr_t ca;
    pthread_condattr_init(&ca);
    pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    pthread_cond_init(&d.key_cv, &ca);
    pthread_cond_init(&d.state_cv, &ca);
    pthread_condattr_destroy(&ca);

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
    if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        access(xdg, W_OK) == 0)
        return xdg;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

timespec deadline_after_ns(uint64_t ns) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ns += static_cast<uint64_t>(ts.tv_nsec);
    ts.tv_sec += static_cast<time_t>(ns / 1000000000u);
    ts.tv_nsec = static_cast<long>(ns % 1000000000u);
    return ts;
}

// --- the program's own screen ------------------------------------------

struct ProgramScreen {
    std::unique_ptr<ScreenFile> file;
    Device* dev = nullptr;
    bool creator = false;
    bool test_mode = false;
};

ProgramScreen& program_screen() {
    static ProgramScreen ps;
    return ps;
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

void disown(const std::string& file) {
    for (OwnedPaths& o : owned)
        if (file == o.file) o.file[0] = o.dir[0] = '\0';
}

void leave_screen() {
    ProgramScreen& ps = program_screen();
    if (!ps.dev) return;
    Device& d = *ps.dev;
    publish_cursor(d);
    {
        DeviceLock l(d);
        if (d.program_depth > 0 && d.program_pids[d.program_depth - 1] == getpid()) --d.program_depth;
    }
    if (ps.creator) {
        d.creator_done.store(1);
        changed(d);
        notify(d);
        ps.file->remove();
    }
}

void join_screen(Device& d) {
    DeviceLock l(d);
    if (d.program_depth < max_programs) {
        d.program_pids[d.program_depth] = getpid();
        std::snprintf(d.program_names[d.program_depth], sizeof d.program_names[0], "%s",
                      program_name().c_str());
        ++d.program_depth;
    }
    changed(d);
}

void fail_viewer(Device& d, const std::string& why) {
    std::snprintf(d.viewer_error, sizeof d.viewer_error, "%s", why.c_str());
    d.viewer_state.store(static_cast<uint32_t>(ViewerState::failed));
}

// Starts the window program beside this one and waits until it has a
// window or has given up.
void start_viewer(Device& d, const std::string& screen_path) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland)) {
        fail_viewer(d, "no display to open a window on (DISPLAY is not set)");
        return;
    }
    const std::string viewer = program_dir() + "/vkview";
    if (access(viewer.c_str(), X_OK) != 0) {
        fail_viewer(d, "the window program " + viewer + " is missing");
        return;
    }
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(viewer.c_str()), const_cast<char*>(screen_path.c_str()), nullptr};
    if (posix_spawn(&pid, viewer.c_str(), nullptr, nullptr, argv, environ) != 0) {
        fail_viewer(d, "the window program could not be started");
        return;
    }
    d.driver_pid = pid;
    for (int i = 0; i < 10000; ++i) {
        if (d.viewer_state.load() != static_cast<uint32_t>(ViewerState::starting)) return;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (d.viewer_state.load() == static_cast<uint32_t>(ViewerState::starting))
                fail_viewer(d, "the window program ended before it opened a window");
            return;
        }
        usleep(1000);
    }
    fail_viewer(d, "the window did not open within 10 seconds");
}

// A read that can never be answered: no window and no harness. Called
// with the device locked.
[[noreturn]] void no_keyboard(Device& d) {
    std::fprintf(stderr,
                 "%s: no keyboard to read: %s.\n"
                 "Run it in a desktop session, under Xvfb (xvfb-run), or headless with vkrun.\n",
                 program_name().c_str(), d.viewer_error[0] ? d.viewer_error : "no window is open");
    pthread_mutex_unlock(&d.lock);  // called locked; the exit handlers lock it again
    std::exit(1);
}

// Ends the program when its window has gone; called with the device locked.
[[noreturn]] void window_closed(Device& d) {
    pthread_mutex_unlock(&d.lock);  // the exit handlers lock it again
    std::exit(0);
}

// The window program or the harness died without closing (a display gone,
// a driver killed): the programs on it end as if the window had been
// closed. A dead one may linger as a zombie of its parent.
bool driver_lost(const Device& d) {
    if (d.driver_pid <= 0) return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", d.driver_pid);
    FILE* f = std::fopen(path, "r");
    if (!f) return true;
    char stat[512] = "";
    const std::size_t n = std::fread(stat, 1, sizeof stat - 1, f);
    std::fclose(f);
    stat[n] = '\0';
    const char* end = std::strrchr(stat, ')');
    return !end || end[1] == '\0' || end[2] == 'Z' || end[2] == 'X';
}

void check_window(Device& d) {
    if (d.closed.load() || driver_lost(d)) window_closed(d);
}

bool key_queued(const Device& d) { return d.key_head != d.key_tail; }

Key pop_key(Device& d) {
    Key k = d.keys[d.key_head % key_capacity];
    ++d.key_head;
    d.waiting = 0;
    pthread_cond_broadcast(&d.state_cv);
    return k;
}

// Blocks (under the lock) until a key, idle time or the window's end.
void block_for_input(Device& d) {
    if (program_screen().test_mode) throw OutOfKeys{};
    if (d.driver == Driver::viewer && d.viewer_state.load() == static_cast<uint32_t>(ViewerState::failed))
        no_keyboard(d);
    d.blocked = 1;
    pthread_cond_broadcast(&d.state_cv);
    const timespec ts = deadline_after_ns(100'000'000);
    if (pthread_cond_timedwait(&d.key_cv, &d.lock, &ts) == ETIMEDOUT) check_window(d);
    d.blocked = 0;
}

// Per-process pace of `pause_ms`: the deadline of the last pause.
uint64_t last_deadline_ns = 0;
// Per-process pace of empty key polls, paid in blocks of poll_block_ns.
uint64_t poll_clock_ns = 0;
constexpr uint64_t poll_block_ns = 20'000'000;

}  // namespace

// --- ScreenFile ---------------------------------------------------------

void at_fatal_signal(void (*hook)()) { fatal_signal_hook = hook; }

ScreenFile ScreenFile::create(Driver driver, bool virtual_time) {
    std::string dir = runtime_base() + "/vk-XXXXXX";
    if (!mkdtemp(dir.data())) throw std::runtime_error("cannot make a folder for the screen: " + std::string(std::strerror(errno)));
    const std::string path = dir + "/screen";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(Device)) != 0) {
        const std::string why = std::strerror(errno);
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
    auto* d = static_cast<Device*>(p);  // ftruncate gave zeroed memory
    init_device(*d, driver, virtual_time);
    own(path, dir);
    return ScreenFile(d, path, true);
}

ScreenFile ScreenFile::attach(const std::string& path) {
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

// --- the program's screen -------------------------------------------------

Device& screen() {
    ProgramScreen& ps = program_screen();
    if (ps.dev) return *ps.dev;
    if (const char* path = std::getenv(screen_env); path && *path) {
        try {
            ps.file = std::make_unique<ScreenFile>(ScreenFile::attach(path));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", program_name().c_str(), e.what());
            std::exit(1);
        }
    } else {
        try {
            ps.file = std::make_unique<ScreenFile>(ScreenFile::create(Driver::viewer, false));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", program_name().c_str(), e.what());
            std::exit(1);
        }
        ps.creator = true;
        setenv(screen_env, ps.file->path().c_str(), 1);
        start_viewer(ps.file->device(), ps.file->path());
    }
    ps.dev = &ps.file->device();
    join_screen(*ps.dev);
    std::atexit(leave_screen);
    return *ps.dev;
}

void child_ended(Device& d) {
    {
        DeviceLock l(d);
        for (uint32_t i = 0; i < d.program_depth; ++i)
            if (d.program_pids[i] == getpid()) d.program_depth = i + 1;
        d.waiting = d.blocked = 0;  // a child killed while it waited left its state
    }
    changed(d);  // the window's title names this program again
}

void use_screen(Device& d) {
    ProgramScreen& ps = program_screen();
    ps.file.reset();
    ps.dev = &d;
    ps.creator = false;
    ps.test_mode = true;
}

// --- locking and change ----------------------------------------------------

DeviceLock::DeviceLock(Device& d) : d_(d) {
    if (pthread_mutex_lock(&d_.lock) == EOWNERDEAD) pthread_mutex_consistent(&d_.lock);
}

DeviceLock::~DeviceLock() { pthread_mutex_unlock(&d_.lock); }

// When this process last woke the viewer.
uint64_t last_notify_ns = 0;
constexpr uint64_t frame_ns = 16'000'000;

void notify(Device& d) {
    const uint32_t seq = d.seq.load(std::memory_order_acquire);
    if (d.notified_seq.exchange(seq, std::memory_order_acq_rel) == seq) return;
    last_notify_ns = monotonic_ns();
    if (d.seq_waiters.load(std::memory_order_acquire) != 0)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&d.seq), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void changed(Device& d) {
    d.seq.fetch_add(1, std::memory_order_release);
    if (d.seq_waiters.load(std::memory_order_acquire) != 0 && monotonic_ns() - last_notify_ns > frame_ns) notify(d);
}

void publish_cursor(Device& d) {
    if (d.shown_col != d.cursor_col || d.shown_row != d.cursor_row) {
        d.shown_col = d.cursor_col;
        d.shown_row = d.cursor_row;
        if (d.cursor_shown) d.seq.fetch_add(1, std::memory_order_release);
    }
    notify(d);
}

void wait_change(Device& d, uint32_t seen, int timeout_ms) {
    d.seq_waiters.fetch_add(1, std::memory_order_acq_rel);
    if (d.seq.load(std::memory_order_acquire) == seen) {
        timespec ts{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&d.seq), FUTEX_WAIT, seen, &ts, nullptr, 0);
    }
    d.seq_waiters.fetch_sub(1, std::memory_order_acq_rel);
}

// --- keys -----------------------------------------------------------------

bool push_keys(Device& d, const Key* keys, std::size_t n) {
    DeviceLock l(d);
    if (d.key_tail - d.key_head + n > static_cast<std::size_t>(key_capacity)) return false;
    for (std::size_t i = 0; i < n; ++i) d.keys[d.key_tail++ % key_capacity] = keys[i];
    pthread_cond_broadcast(&d.key_cv);
    return true;
}

bool key_hit(Device& d) {
    publish_cursor(d);
    DeviceLock l(d);
    if (d.closed.load()) window_closed(d);
    if (key_queued(d)) return true;
    if (!d.waiting) {
        d.waiting = 1;
        pthread_cond_broadcast(&d.state_cv);
    }
    if (d.virtual_time) {
        while (!key_queued(d) && d.idle_ms == 0) {
            block_for_input(d);
            if (d.closed.load()) window_closed(d);
        }
        if (key_queued(d)) return true;
        --d.idle_ms;
        d.virtual_ns.fetch_add(1'000'000);
        return false;
    }
    if (program_screen().test_mode) return false;
    if (d.driver == Driver::viewer && d.viewer_state.load() == static_cast<uint32_t>(ViewerState::failed))
        no_keyboard(d);
    // Each empty poll owes a millisecond of waiting. The debt is paid in
    // blocks, to an absolute deadline, so a polling loop keeps its pace by
    // time with a twentieth of the wake-ups; a key ends any wait at once.
    const uint64_t now = monotonic_ns();
    if (poll_clock_ns + poll_block_ns < now) poll_clock_ns = now;  // the program was busy
    poll_clock_ns += 1'000'000;
    if (poll_clock_ns < now + poll_block_ns) return false;
    static unsigned blocks = 0;
    if (++blocks % 4 == 0) check_window(d);  // about twelve times a second
    const timespec ts{static_cast<time_t>(poll_clock_ns / 1000000000u), static_cast<long>(poll_clock_ns % 1000000000u)};
    while (!key_queued(d) && pthread_cond_timedwait(&d.key_cv, &d.lock, &ts) == 0) {
    }
    if (key_queued(d)) poll_clock_ns = monotonic_ns();  // the debt is forgiven: a key came
    return key_queued(d);
}

Key read_key(Device& d) {
    publish_cursor(d);
    DeviceLock l(d);
    while (!key_queued(d)) {
        if (d.closed.load()) window_closed(d);
        if (!d.waiting) {
            d.waiting = 1;
            pthread_cond_broadcast(&d.state_cv);
        }
        if (d.virtual_time && d.idle_ms > 0) {  // time passes while it waits
            d.virtual_ns.fetch_add(uint64_t{d.idle_ms} * 1'000'000);
            d.idle_ms = 0;
        }
        block_for_input(d);
    }
    return pop_key(d);
}

void flush_keys(Device& d) {
    DeviceLock l(d);
    d.key_head = d.key_tail;
}

// --- time and events ---------------------------------------------------------

uint64_t monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t device_now_ns(const Device& d) { return d.virtual_time ? d.virtual_ns.load() : monotonic_ns(); }

uint64_t event_time_ns(const Device& d) {
    const uint64_t now = device_now_ns(d);
    if (!d.virtual_time && last_deadline_ns != 0 && now >= last_deadline_ns && now - last_deadline_ns < 3'000'000)
        return last_deadline_ns;
    return now;
}

void post_event(Device& d, EventKind kind, uint32_t value) {
    const uint64_t i = d.event_head.load(std::memory_order_relaxed);
    d.events[i % event_capacity] = Event{event_time_ns(d), kind, value};
    d.event_head.store(i + 1, std::memory_order_release);
}

void pause_ms(Device& d, int ms) {
    if (ms < 0) ms = 0;
    publish_cursor(d);
    post_event(d, EventKind::delay, static_cast<uint32_t>(ms));
    const uint64_t len = static_cast<uint64_t>(ms) * 1'000'000;
    if (d.virtual_time) {
        d.virtual_ns.fetch_add(len);
        DeviceLock l(d);
        d.idle_ms = d.idle_ms > static_cast<uint32_t>(ms) ? d.idle_ms - static_cast<uint32_t>(ms) : 0;
        return;
    }
    // Absolute deadlines: a run of short pauses keeps its total length even
    // when one wake-up comes late. A pace lost by more than a step restarts.
    const uint64_t now = monotonic_ns();
    uint64_t start = last_deadline_ns;
    if (start == 0 || now > start + 3'000'000 || start > now + 1'000'000'000) start = now;
    last_deadline_ns = start + len;
    timespec ts{static_cast<time_t>(last_deadline_ns / 1000000000u), static_cast<long>(last_deadline_ns % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace vk
