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

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace vk::xtest {
namespace {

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
            const std::string name = x.substr(0, x.find('='));
            replaced |= s.size() > name.size() && s.compare(0, name.size(), name) == 0 && s[name.size()] == '=';
        }
        if (!replaced) env.push_back(s);
    }
    return env;
}

}  // namespace

// Starts a server on display :n; false when it did not come up (the number
// was taken, or the server ended).
bool Xvfb::start(int n) {
    // A number in use is passed over, so no other server is ever taken for ours.
    const std::string taken[] = {"/tmp/.X" + std::to_string(n) + "-lock", "/tmp/.X11-unix/X" + std::to_string(n)};
    for (const std::string& f : taken)
        if (access(f.c_str(), F_OK) == 0) return false;
    display_ = ":" + std::to_string(n);
    std::vector<std::string> argv = {"Xvfb", display_, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"};
    auto args = c_strings(argv);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::runtime_error("cannot start Xvfb (Debian package xvfb)");
    // The server is ready once a client gets in, and it is ours when the
    // display's lock file names it: two tests may race for one number.
    for (int i = 0; i < 500; ++i) {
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
Xvfb::Xvfb() {
    for (int attempt = 0; attempt < 20; ++attempt)
        if (start(100 + (getpid() * 7 + attempt * 13) % 800)) return;
    throw std::runtime_error("Xvfb did not start");
}

Xvfb::~Xvfb() {
    kill(pid_, SIGTERM);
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
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, err[0]);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    const int rc = posix_spawn(&pid_, argv[0].c_str(), &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Process::~Process() {
    if (status_ < 0) {
        kill(pid_, SIGTERM);
        wait();
    }
    close(out_);
    close(err_);
}

std::string Process::line(int timeout_ms) {
    for (;;) {
        if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string l = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return l;
        }
        pollfd p{out_, POLLIN, 0};
        char buf[512];
        if (poll(&p, 1, timeout_ms) != 1) return "";
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return "";
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

std::string Process::error_text(int timeout_ms) {
    std::string s;
    char buf[512];
    pollfd p{err_, POLLIN, 0};
    for (ssize_t n; poll(&p, 1, timeout_ms) == 1 && (n = read(err_, buf, sizeof buf)) > 0;)
        s.append(buf, static_cast<std::size_t>(n));
    return s;
}

int Process::wait(int timeout_ms) {
    if (status_ >= 0) return status_;
    int st = 0;
    for (int waited = 0; waitpid(pid_, &st, WNOHANG) == 0; waited += 10) {
        if (waited >= timeout_ms) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            break;
        }
        usleep(10'000);
    }
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
}

int xdotool(const std::string& display, const std::string& args) {
    const std::string cmd = "DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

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
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y};
}

std::pair<int, int> XClient::size(unsigned long window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(static_cast<Display*>(dpy_), window, &a)) return {0, 0};
    return {a.width, a.height};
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
    for (int i = 0; i < 50 && !mapped; ++i) {
        mapped = XCheckTypedWindowEvent(dpy, w, MapNotify, &e);
        if (!mapped) usleep(10'000);
    }
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    return mapped;
}

std::vector<uint32_t> XClient::pixels(unsigned long window, int& width, int& height) {
    Display* dpy = static_cast<Display*>(dpy_);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, window, &a);
    width = a.width;
    height = a.height;
    XImage* img = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
    if (!img) throw std::runtime_error("no image of the window");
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
    for (int kc = max; kc >= min; --kc) {
        bool free = true;
        for (int j = 0; j < per; ++j) free &= map[(kc - min) * per + j] == NoSymbol;
        if (!free) continue;
        KeySym syms[2] = {sym, sym};
        XChangeKeyboardMapping(dpy, kc, 2, syms, 1);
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
    return focused == window;
}

void XClient::close(unsigned long window) {
    Display* dpy = static_cast<Display*>(dpy_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    XSendEvent(dpy, window, False, NoEventMask, &e);
    XSync(dpy, False);  // in the server before we go on: a client that ends after a mere flush may lose it
}

}  // namespace vk::xtest
