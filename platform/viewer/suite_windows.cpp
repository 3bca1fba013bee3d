/*
 * Lists where the suite's visible windows stand by asking the X server over a connection of its
 * own, opened and closed within each call. The top-level windows are gathered first, then filtered
 * by class name and visibility, and their corners are converted to root coordinates. The result is
 * empty when SDL runs on another driver or the display cannot be opened. The caller's own window
 * is not singled out.
 */
#include "suite_windows.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <memory>

namespace vk::viewer {
namespace {

struct CloseDisplay {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct Free {
    void operator()(void* p) const { XFree(p); }
};

bool of_the_suite(Display* d, Window w) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) return false;
    const bool ours = (hint.res_name && std::strcmp(hint.res_name, suite_window_class) == 0) ||
                      (hint.res_class && std::strcmp(hint.res_class, suite_window_class) == 0);
    // XGetClassHint allocates both strings for the caller, so they are freed only after the
    // comparison.
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return ours;
}

// The programs' windows: the window manager's list of them, or with no
// window manager the screen's own windows.
std::vector<Window> top_windows(Display* d, Window root) {
    std::vector<Window> out;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    // With True the atom is looked up, not created; None means nobody has defined it, and the
    // window tree is used.
    const Atom list = XInternAtom(d, "_NET_CLIENT_LIST", True);
    if (list != None &&
        XGetWindowProperty(d, root, list, 0, 4096, False, XA_WINDOW, &type, &format, &n, &left, &data) == Success &&
        data) {
        const std::unique_ptr<unsigned char, Free> held(data);
        if (type == XA_WINDOW && format == 32) {
            const auto* w = reinterpret_cast<const Window*>(data);  // Xlib gives 32-bit items as longs
            out.assign(w, w + n);
            // A list of the right type is final, even an empty one; other types fall through to
            // the tree.
            return out;
        }
    }
    Window parent = 0, unused = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &unused, &parent, &children, &count) && children) {
        out.assign(children, children + count);
        XFree(children);
    }
    return out;
}

}  // namespace

std::vector<Place> suite_window_places() {
    std::vector<Place> out;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return out;
    const std::unique_ptr<Display, CloseDisplay> d(XOpenDisplay(nullptr));
    if (!d) return out;
    const Window root = DefaultRootWindow(d.get());
    for (const Window w : top_windows(d.get(), root)) {
        XWindowAttributes a;
        // Minimised or otherwise unmapped windows are not viewable and drop out here.
        if (!of_the_suite(d.get(), w) || !XGetWindowAttributes(d.get(), w, &a) || a.map_state != IsViewable) continue;
        int x = 0, y = 0;
        Window child = 0;
        // A window's own x and y are relative to its parent, often the window manager's frame.
        // With a frame at 100,200 and the window 4,24 inside it, this gives 104,224.
        if (XTranslateCoordinates(d.get(), w, root, 0, 0, &x, &y, &child)) out.push_back({x, y});
    }
    return out;
}

}  // namespace vk::viewer
