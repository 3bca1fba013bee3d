#include "xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <stdexcept>

extern char** environ;

namespace vk::xtest {
namespace {

// The pointers lead into the strings of `v`, which must stay alive and unchanged while the result
// is used. The closing null is what the spawn calls take as the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (std::string& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Ours, with the settings of `extra` in place of ours: "NAME=value" sets,
// a bare "NAME" unsets.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (const std::string& x : extra)
        if (x.find('=') != std::string::npos) env.push_back(x);
    for (char** e = environ; *e; ++e) {
        const std::string s(*e);
        bool replaced = false;
        for (const std::string& x : extra) {
            // For a bare name find gives npos, so substr keeps the whole of it.
            const std::string name = x.substr(0, x.find('='));
            // The '=' test demands the full name: "DISPLAY" removes "DISPLAY=:0" but leaves
            // "DISPLAY_X=1" alone. The size test keeps the index inside the string.
            replaced |= s.size() > name.size() && s.compare(0, name.size(), name) == 0 && s[name.size()] == '=';
        }
        if (!replaced) env.push_back(s);
    }
    return env;
}

// A limit on the monotonic clock: a wait ends by time, however seldom a
// busy machine lets it look.
class Deadline {
public:
    explicit Deadline(int ms) : end_ms_(now_ms() + ms) {}
    bool passed() const { return now_ms() >= end_ms_; }
    int left_ms() const { return static_cast<int>(std::max<int64_t>(end_ms_ - now_ms(), 0)); }

private:
    static int64_t now_ms() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
    }
    int64_t end_ms_;
};

}  // namespace

// Starts a server on display :n; false when it did not come up (the number
// was taken, or the server ended).
bool Xvfb::start(int n, const std::string& size) {
    // A number in use is passed over, so no other server is ever taken for ours.
    const std::string taken[] = {"/tmp/.X" + std::to_string(n) + "-lock", "/tmp/.X11-unix/X" + std::to_string(n)};
    for (const std::string& f : taken)
        if (access(f.c_str(), F_OK) == 0) return false;
    display_ = ":" + std::to_string(n);
    std::vector<std::string> argv = {"Xvfb", display_, "-screen", "0", size, "-nolisten", "tcp", "-noreset"};
    auto args = c_strings(argv);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::runtime_error("cannot start Xvfb (Debian package xvfb)");
    // The server is ready once a client gets in, and it is ours when the
    // display's lock file names it: two tests may race for one number.
    for (const Deadline limit(10'000); !limit.passed();) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
        if (Display* dpy = XOpenDisplay(display_.c_str())) {
            XCloseDisplay(dpy);
            std::ifstream lock(taken[0]);
            pid_t owner = 0;
            if (lock >> owner && owner == pid_) return true;
            break;
        }
        usleep(20'000);
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    display_.clear();
    return false;
}

// Display numbers spread by process, so parallel tests rarely meet; a
// number already taken makes its server end at once, and the next is tried.
Xvfb::Xvfb(int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Gives numbers from 100 to 899. Process 1234 starts at 100 + 8638 % 800 = 738 and tries 751
    // next; 20 steps of 13 stay under 800, so no number comes up twice.
    for (int attempt = 0; attempt < 20; ++attempt)
        if (start(100 + (getpid() * 7 + attempt * 13) % 800, size)) return;
    throw std::runtime_error("Xvfb did not start");
}

Xvfb::~Xvfb() {
    kill(pid_, SIGTERM);
    // Blocks until the server is gone, so no zombie is left.
    waitpid(pid_, nullptr, 0);
}

Process::Process(const std::vector<std::string>& argv_in, const std::vector<std::string>& extra_env,
                 const std::string& dir) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> argv(argv_in), env = environment_with(extra_env);
    auto args = c_strings(argv);
    auto envp = c_strings(env);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // These actions run in the child in the order added: the pipes' write ends become its standard
    // output and error, then it drops its copies of the read ends.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, err[0]);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    // PATH is not searched, so argv[0] must be a path. The change of directory happens first, so a
    // relative one is resolved from `dir`.
    const int rc = posix_spawn(&pid_, argv[0].c_str(), &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up its write ends, or reading would never see the end of output after
    // the child is gone.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Process::~Process() {
    // A negative status means the child has not been collected yet. Once it has, its number may
    // belong to another process and must not be signalled. wait() turns to SIGKILL if SIGTERM is
    // not enough.
    if (status_ < 0) {
        kill(pid_, SIGTERM);
        wait();
    }
    close(out_);
    close(err_);
}

std::string Process::line(int timeout_ms) {
    const Deadline limit(timeout_ms);
    for (;;) {
        if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string l = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return l;
        }
        pollfd p{out_, POLLIN, 0};
        char buf[512];
        if (poll(&p, 1, limit.left_ms()) != 1) return "";
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return "";
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

std::string Process::error_text(int timeout_ms) {
    std::string s;
    char buf[512];
    pollfd p{err_, POLLIN, 0};
    const Deadline limit(timeout_ms);
    for (ssize_t n; poll(&p, 1, limit.left_ms()) == 1 && (n = read(err_, buf, sizeof buf)) > 0;)
        s.append(buf, static_cast<std::size_t>(n));
    return s;
}

int Process::wait(int timeout_ms) {
    if (status_ >= 0) return status_;
    int st = 0;
    for (const Deadline limit(timeout_ms); waitpid(pid_, &st, WNOHANG) == 0;) {
        if (limit.passed()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            break;
        }
        usleep(10'000);
    }
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
}

bool Process::running() {
    if (status_ >= 0) return false;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) != pid_) return true;
    // waitpid has just collected the child, so the status must be stored here for a later wait()
    // to return.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return false;
}

int xdotool(const std::string& display, const std::string& args) {
    // The command goes through the shell, which splits `args` into words, so text with spaces or
    // special characters must come quoted.
    const std::string cmd = "DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

// The error handler set here serves the whole process, not just this connection. Xlib's default
// one would end the program at the first failed request.
XClient::XClient(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
    if (!dpy_) throw std::runtime_error("cannot open the display " + display);
    // A window that went meanwhile is an answer to look at, not the end of the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

XClient::~XClient() { XCloseDisplay(static_cast<Display*>(dpy_)); }

namespace {

// The process that made the window, as it says (_NET_WM_PID), or 0.
pid_t maker_of(Display* dpy, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format, &n,
                           &left, &data) == Success &&
        data && format == 32 && n == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// Searches depth first and returns the first exact match. Starting at depth 2 it covers the
// children of `under` and two levels beneath them. XFetchName reads WM_NAME, whereas title() reads
// _NET_WM_NAME. A window that vanishes during the search yields no name and no children, and is
// passed over.
Window titled(Display* dpy, Window under, const std::string& title, pid_t pid, int depth) {
    Window root, parent, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(dpy, under, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name) {
            if (title == name && (pid == 0 || maker_of(dpy, children[i]) == pid)) found = children[i];
            XFree(name);
        }
        if (!found && depth > 0) found = titled(dpy, children[i], title, pid, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

// The windows the root's property `name` lists (a window manager's), or none.
std::vector<unsigned long> window_list(Display* dpy, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False), 0, 4096, False, XA_WINDOW, &type,
                           &format, &n, &left, &data) == Success &&
        data && type == XA_WINDOW && format == 32) {
        const auto* w = reinterpret_cast<const unsigned long*>(data);  // Xlib gives 32-bit items as longs
        out.assign(w, w + n);
    }
    if (data) XFree(data);
    return out;
}

}  // namespace

unsigned long XClient::find_window(const std::string& title, pid_t pid) {
    Display* dpy = static_cast<Display*>(dpy_);
    return titled(dpy, DefaultRootWindow(dpy), title, pid, 2);  // a frame may hold the window a level or two down
}

unsigned long XClient::root() { return DefaultRootWindow(static_cast<Display*>(dpy_)); }

std::pair<int, int> XClient::position(unsigned long window) {
    Display* dpy = static_cast<Display*>(dpy_);
    int x = 0, y = 0;
    Window child;
    // A window's own attributes give its place within its parent, which may be a window manager's
    // frame, so its corner is translated to the root window.
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y};
}

std::pair<int, int> XClient::size(unsigned long window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(static_cast<Display*>(dpy_), window, &a)) return {0, 0};
    return {a.width, a.height};
}

bool XClient::viewable(unsigned long window) {
    XWindowAttributes a{};
    // IsViewable requires every ancestor to be mapped too, so a mapped window inside an unmapped
    // frame does not count.
    return XGetWindowAttributes(static_cast<Display*>(dpy_), window, &a) && a.map_state == IsViewable;
}

bool XClient::window_manager() {
    Display* dpy = static_cast<Display*>(dpy_);
    if (XGetSelectionOwner(dpy, XInternAtom(dpy, "WM_S0", False)) == None) return false;
    // It takes the selection early in its start, and may drop a window mapped
    // before it manages windows: it is ready once it maps one of ours.
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, w, StructureNotifyMask);
    XMapWindow(dpy, w);
    XFlush(dpy);
    XEvent e;
    bool mapped = false;
    for (const Deadline limit(500); !(mapped = XCheckTypedWindowEvent(dpy, w, MapNotify, &e)) && !limit.passed();)
        usleep(10'000);
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    return mapped;
}

std::vector<uint32_t> XClient::pixels(unsigned long window, int& width, int& height) {
    Display* dpy = static_cast<Display*>(dpy_);
    XWindowAttributes a{};
    // Both stay 0 on each early return, and are set only once there is an image to go with them.
    width = height = 0;
    if (!XGetWindowAttributes(dpy, window, &a)) return {};
    XImage* img = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
    if (!img) return {};  // a window on its way, or partly off the screen
    width = a.width;
    height = a.height;
    std::vector<uint32_t> out(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out[static_cast<std::size_t>(y * width + x)] = XGetPixel(img, x, y) & 0xFFFFFF;
    XDestroyImage(img);
    return out;
}

void XClient::bind_keysym(const std::string& name) {
    Display* dpy = static_cast<Display*>(dpy_);
    KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol) throw std::runtime_error("no keysym " + name);
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(dpy, &min, &max);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(min), max - min + 1, &per);
    // Searches from the highest keycode down for a key with no symbol at all. The map has `per`
    // entries a key: with min 8 and per 7, key 10 has entries 14 to 20.
    for (int kc = max; kc >= min; --kc) {
        bool free = true;
        for (int j = 0; j < per; ++j) free &= map[(kc - min) * per + j] == NoSymbol;
        if (!free) continue;
        // The same symbol fills the plain and the shifted place, so the state of Shift does not
        // matter.
        KeySym syms[2] = {sym, sym};
        XChangeKeyboardMapping(dpy, kc, 2, syms, 1);
        // The server has the new mapping before this returns, so clients started afterwards read
        // it.
        XSync(dpy, False);
        XFree(map);
        return;
    }
    XFree(map);
    throw std::runtime_error("no free key for " + name);
}

bool XClient::focus(unsigned long window) {
    Display* dpy = static_cast<Display*>(dpy_);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable) return false;
    XSetInputFocus(dpy, window, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focused, &revert);
    if (focused != window) return false;
    // A window manager still busy with an earlier window (its map, or the
    // focus it passes on when one goes) may give the keyboard elsewhere
    // afterwards: the focus holds once it too names this window active.
    if (XGetSelectionOwner(dpy, XInternAtom(dpy, "WM_S0", False)) == None) return true;
    const std::vector<unsigned long> active = window_list(dpy, "_NET_ACTIVE_WINDOW");
    return active.size() == 1 && active[0] == window;
}

bool XClient::gone(unsigned long window) {
    Display* dpy = static_cast<Display*>(dpy_);
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy, window, &a)) return false;
    const std::vector<unsigned long> managed = window_list(dpy, "_NET_CLIENT_LIST");
    return std::find(managed.begin(), managed.end(), window) == managed.end();
}

namespace {

// A client message of `type` about `window`, with its numbers, sent to `to`.
void send_message(Display* dpy, Window to, long mask, Window window, const char* type,
                  std::initializer_list<long> data) {
    // Zeroed, so numbers not given are sent as 0. A message of format 32 has room for five, the
    // most `data` may hold.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(dpy, type, False);
    e.xclient.format = 32;
    int i = 0;
    for (const long v : data) e.xclient.data.l[i++] = v;
    XSendEvent(dpy, to, False, mask, &e);
    XSync(dpy, False);  // in the server before we go on: a client that ends after a mere flush may lose it
}

}  // namespace

void XClient::close(unsigned long window) {
    Display* dpy = static_cast<Display*>(dpy_);
    // An event sent with an empty mask goes to the client that created the window. That client
    // decides what to do, so the window may still exist on return.
    send_message(dpy, window, NoEventMask, window, "WM_PROTOCOLS",
                 {static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False))});
}

void XClient::resize(unsigned long window, int width, int height) {
    Display* dpy = static_cast<Display*>(dpy_);
    XResizeWindow(dpy, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Only ensures the server has handled the request. A window manager may carry it out later or
    // choose another size, so callers should check size().
    XSync(dpy, False);
}

void XClient::move(unsigned long window, int x, int y) {
    Display* dpy = static_cast<Display*>(dpy_);
    XMoveWindow(dpy, window, x, y);
    XSync(dpy, False);
}

void XClient::maximise(unsigned long window) {
    Display* dpy = static_cast<Display*>(dpy_);
    // Add both states, asked as a normal application asks.
    send_message(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask, window,
                 "_NET_WM_STATE",
                 {1, static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                  static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1});
}

std::string XClient::title(unsigned long window) {
    Display* dpy = static_cast<Display*>(dpy_);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    std::string out;
    // The length is in units of four bytes, so up to 4096 bytes of title are read. A missing
    // property, or one of another type, gives an empty string.
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &n, &left, &data) == Success &&
        data) {
        out.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    return out;
}

void XClient::watch_mapping() {
    Display* dpy = static_cast<Display*>(dpy_);
    // Reports only direct children of the root window. It must be called before the program under
    // watch starts, since earlier mappings are not replayed.
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
}

std::string XClient::next_mapped_title(int timeout_ms) {
    Display* dpy = static_cast<Display*>(dpy_);
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    for (const Deadline limit(timeout_ms); !limit.passed();) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type != MapNotify) continue;
            std::string t = title(e.xmap.window);  // at once, before a later title replaces it
            if (!t.empty()) return t;
        }
        poll(&p, 1, std::min(limit.left_ms(), 10));
    }
    return "";
}

}  // namespace vk::xtest
