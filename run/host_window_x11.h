// A window of another program seen through a connection of our own to the X server: its size
// and visibility, and pictures put into it with XPutImage.
#pragma once

#include <memory>
#include <string>

#include "run/host_window_run_qt.h"

struct _XDisplay;
struct _XGC;

/// The host's window on the X server named by $DISPLAY. Errors about the window (it may be
/// destroyed at any moment) are kept quiet: Query then reports that it no longer exists.
class X11HostSurface : public HostSurface {
  public:
    /// Connects and looks the window up (`window` 0: the screen's root window). Null with
    /// `problem` set when there is no display, no such window, or its visual is not TrueColor.
    static std::unique_ptr<X11HostSurface> Open(uint32_t window, std::string& problem);
    ~X11HostSurface() override;
    X11HostSurface(const X11HostSurface&) = delete;
    X11HostSurface& operator=(const X11HostSurface&) = delete;

    HostWindowState Query() override;
    void Put(const QImage& picture) override;
    uint32_t ServerWindow() const override { return static_cast<uint32_t>(window_); }

    unsigned long WindowId() const { return window_; }

  private:
    X11HostSurface() = default;
    void PutConverted(const QImage& picture);

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    _XGC* gc_ = nullptr;
    int depth_ = 0;
    int bitsPerPixel_ = 0;
    unsigned long redMask_ = 0;
    unsigned long greenMask_ = 0;
    unsigned long blueMask_ = 0;
    /// The window's Visual*, opaque here so that this header needs no Xlib.
    void* visual_ = nullptr;
    /// Whether the RGB32 picture's bytes are already the window's pixel format.
    bool nativeFormat_ = false;
    /// Pixels converted to the window's format (when they are not already).
    std::unique_ptr<char[]> converted_;
    size_t convertedSize_ = 0;
};
