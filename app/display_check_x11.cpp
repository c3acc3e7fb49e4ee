// The X connection test, apart from the rest of the program: Xlib's header defines macros such
// as None and Bool that clash with names elsewhere.
#include "app/display_check.h"

#include <X11/Xlib.h>

bool CanOpenXDisplay(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}
