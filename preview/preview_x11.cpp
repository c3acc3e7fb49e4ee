// The preview's direct X11 requests, on the Xlib display that Qt's xcb platform opened.
#include "preview/preview_x11.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <cstring>

// Xlib's macros (None, Bool, KeyPress, ...) clash with Qt's names, so it comes last.
#include <X11/Xlib.h>

namespace {

// Null when no QGuiApplication exists yet or Qt's platform is not xcb; every function below then
// does nothing, or returns false.
Display* QtXDisplay() {
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->display();
}

/// Errors are expected while a foreign window is asked about; the request's status tells.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

bool HaveX11Display() {
    return QtXDisplay() != nullptr;
}

bool QueryWindowSize(uint32_t handle, int32_t& width, int32_t& height) {
    Display* display = QtXDisplay();
    if (display == nullptr) {
        return false;
    }
    // This first sync lets errors from earlier requests reach the previous handler. The second
    // waits for the answer to this request, so its error arrives while the quiet handler is still
    // installed.
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(&IgnoreXError);
    XWindowAttributes attributes{};
    const Status status = XGetWindowAttributes(display, handle, &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    // A status of 0 means no such window. An input-only window has no pixels, so it counts as
    // having no size to use.
    if (status == 0 || attributes.c_class != InputOutput) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

void SetWindowSize(unsigned long window, int32_t width, int32_t height) {
    Display* display = QtXDisplay();
    if (display == nullptr) {
        return;
    }
    // XResizeWindow takes device pixels and does not go through Qt's scaled geometry. The casts
    // turn the sizes into X's unsigned dimensions.
    XResizeWindow(display, window, static_cast<unsigned int>(width),
                  static_cast<unsigned int>(height));
    XFlush(display);
}

void SelectKeyEvents(unsigned long window) {
    Display* display = QtXDisplay();
    if (display == nullptr) {
        return;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        // The key masks are added to the mask this client has already selected, not put in its
        // place, so Qt's own event selection on the window stays as it is.
        XSelectInput(display, window, attributes.your_event_mask | KeyPressMask | KeyReleaseMask);
        XFlush(display);
    }
}

void HandFocusOn(unsigned long from, unsigned long to) {
    Display* display = QtXDisplay();
    if (display == nullptr) {
        return;
    }
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    // Focus that is held by some other window is left where it is. RevertToParent sends the focus
    // to `to`'s parent if `to` stops being viewable.
    if (focus == from) {
        XSetInputFocus(display, to, RevertToParent, CurrentTime);
        XFlush(display);
    }
}

void StoreWindowName(unsigned long window, const char* name) {
    Display* display = QtXDisplay();
    if (display == nullptr) {
        return;
    }
    XStoreName(display, window, name);
    // XStoreName fills WM_NAME, typed STRING. _NET_WM_NAME gets the same bytes typed UTF8_STRING,
    // in format 8, with strlen as the count, so no terminator is sent.
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name),
                    static_cast<int>(std::strlen(name)));
    XFlush(display);
}
