/*
 * Runs a program as a child process on a screen file and drives it through the Device both share.
 * The constructor creates the screen, passes its path in the environment and starts the program as
 * leader of its own process group. Keys and mouse events go in after wait has seen the program
 * waiting; burst alone skips that. exit_status collects the child's end and remembers it, and the
 * other methods ask it first. TestScreen offers a screen of the same kind to code in this very
 * process.
 */
#include "harness.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/process.h"
#include "platform/screen.h"

extern char** environ;

namespace vk {
namespace {

// A name without a slash is looked up beside vkrun, not in PATH; one with a slash is used as
// given.
std::string resolve(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    return program_dir() + "/" + program;
}

// The environment of the program: ours, with its screen and seed.
std::vector<std::string> child_environment(const std::string& screen_path, const RunOptions& o) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        // Inherited values are dropped so that the program finds just the ones added below;
        // without a seed option it gets no seed at all.
        if (v.starts_with(std::string(screen_env) + "=") || v.starts_with(std::string(seed_env) + "=")) continue;
        env.emplace_back(v);
    }
    env.push_back(std::string(screen_env) + "=" + screen_path);
    if (o.seed) env.push_back(std::string(seed_env) + "=" + std::to_string(*o.seed));
    return env;
}

// The pointers lead into the strings of v, which must stay alive and unchanged until the spawn is
// done. The closing null marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// The program groups of this process's harnesses, ended with it when a
// signal ends it (the screen files go too).
std::atomic<pid_t> groups[8];

void end_groups() {
    // A free slot holds 0 and must be skipped, since kill with 0 would strike this process's own
    // group. A negative number addresses a whole group.
    for (auto& g : groups)
        if (const pid_t p = g.load(); p > 0) kill(-p, SIGKILL);
}

void track(pid_t pid, bool on) {
    for (auto& g : groups) {
        // Swaps 0 for the pid to take a slot, or the pid for 0 to free it, in one atomic step, so
        // the signal handler never sees a half-made change.
        pid_t expected = on ? 0 : pid;
        if (g.compare_exchange_strong(expected, on ? pid : 0)) return;
    }
}

}  // namespace

Harness::Harness(const std::string& program, const std::vector<std::string>& args, RunOptions options)
    : file_(ScreenFile::create(Driver::harness, !options.real_time)), options_(options) {
    set_driver_pid(file_.device(), getpid());
    const std::string path = resolve(program);
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = child_environment(file_.path(), options_);
    auto argp = pointers(argv);
    auto envp = pointers(env);

    // The program and any program it starts form one group, ended together.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is why kill(-pid_) reaches
    // the program and what it starts.
    posix_spawnattr_setpgroup(&attr, 0);
    const int err = posix_spawn(&pid_, path.c_str(), nullptr, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself and does not report it in errno.
    if (err != 0) throw HarnessError("cannot start " + path + ": " + std::strerror(err));
    at_fatal_signal(end_groups);
    track(pid_, true);
}

Harness::~Harness() { end(); }

std::optional<int> Harness::exit_status() {
    if (!exit_ && pid_ > 0) {
        int status = 0;
        // Does not block: waitpid gives 0 while the program runs. Once it gives the pid the child
        // is gone for good, so the result is kept and never asked for again.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // An end by signal follows the shell's custom: SIGKILL, 9, reads as 137.
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            track(pid_, false);
        }
    }
    return exit_;
}

void Harness::end() {
    if (pid_ <= 0 || exit_status()) return;
    // A polite request first, with up to a second to comply, looked at every 10 ms; then SIGKILL,
    // after which waitpid may block because the end is certain.
    kill(-pid_, SIGTERM);
    for (const uint64_t limit = monotonic_ns() + 1'000'000'000; !exit_status() && monotonic_ns() < limit;)
        usleep(10000);
    if (!exit_status()) {
        kill(-pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        exit_ = 128 + SIGKILL;
        track(pid_, false);
    }
}

void Harness::wait() {
    // A time-out too large to count (a century and more) is no limit.
    const bool limited = options_.timeout_s < 3e9;
    // Below 3e9 s the product stays under 3e18 ns, which a uint64_t holds. An infinite time-out
    // takes the other branch and is never converted.
    const uint64_t limit = limited ? monotonic_ns() + static_cast<uint64_t>(options_.timeout_s * 1e9) : 0;
    // The program's end also ends the wait, without an error, so callers that need a living
    // program check exit_status afterwards.
    while (!exit_status() && !program_waits(device())) {
        if (limited && monotonic_ns() > limit)
            throw HarnessError("wait: the program did not wait for a key within " +
                               std::to_string(static_cast<int>(options_.timeout_s)) + " s");
        wait_program_state(device(), 5);
    }
}

void Harness::type_one(Key key) {
    wait();
    if (exit_status()) throw HarnessError("keys: the program has ended");
    push_key(device(), key);
}

void Harness::keys(std::string_view text) {
    // The text is parsed in full before the first key is typed. If the program ends part way, the
    // next key throws.
    for (const Key& k : parse_keys(text)) type_one(k);
}

void Harness::burst(std::string_view text) {
    if (exit_status()) throw HarnessError("burst: the program has ended");
    const std::vector<Key> keys = parse_keys(text);
    if (!push_keys(device(), keys.data(), keys.size())) throw HarnessError("burst: the key queue is full");
}

void Harness::mouse(MouseAct act, uint8_t buttons, int x, int y, int notches, bool shift) {
    wait();
    if (exit_status()) throw HarnessError("the mouse: the program has ended");
    // Remembered for wheel, which has no position of its own; before any click or drag that is 0,
    // 0.
    mouse_x_ = x;
    mouse_y_ = y;
    const Mouse m{act,
                  buttons,
                  static_cast<uint8_t>(shift),
                  0,
                  static_cast<int16_t>(x),
                  static_cast<int16_t>(y),
                  static_cast<int16_t>(notches)};
    push_mouse(device(), m);  // refused when the program does not read the mouse, as a window's
}

void Harness::click(int x, int y, bool right) {
    const uint8_t button = right ? mouse_right : mouse_left;
    // Both events wait for the program, so it has dealt with the press before the release comes.
    mouse(MouseAct::press, button, x, y);
    mouse(MouseAct::release, button, x, y);
}

void Harness::drag(int x1, int y1, int x2, int y2) {
    mouse(MouseAct::press, mouse_left, x1, y1);
    mouse(MouseAct::drag, mouse_left, x2, y2);
    mouse(MouseAct::release, mouse_left, x2, y2);
}

void Harness::wheel(int notches, bool shift) { mouse(MouseAct::wheel, 0, mouse_x_, mouse_y_, notches, shift); }

void Harness::idle(int ms) {
    if (exit_status()) throw HarnessError("idle: the program has ended");
    // In real time the pause is slept, 250 ms being 250000 microseconds; otherwise the program is
    // granted the time on its virtual clock.
    if (options_.real_time && ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
    else grant_idle(device(), ms);
    wait();
}

void Harness::png(const std::string& file) const {
    try {
        write_png(device(), file);
    } catch (const std::runtime_error& e) {
        // Gives callers one error type to catch for a failing driver.
        throw HarnessError(e.what());
    }
}

std::string Harness::status() {
    // Asked first, so an ended program is never reported by what its screen last said.
    if (auto s = exit_status()) return "exited " + std::to_string(*s);
    return program_waits(device()) ? "waiting" : "running";
}

TestScreen::TestScreen() : file_(ScreenFile::create(Driver::harness, true)) { use_screen(file_.device()); }

void TestScreen::type(std::string_view text) {
    const std::vector<Key> keys = parse_keys(text);
    if (!push_keys(device(), keys.data(), keys.size())) throw HarnessError("type: the key queue is full");
}

void TestScreen::feed(std::string_view text) {
    std::vector<Input> inputs;
    for (const Key& k : parse_keys(text)) inputs.push_back({false, k, {}});
    // The qualifier is needed: a plain feed would find this method instead.
    vk::feed(inputs);
}

}  // namespace vk
