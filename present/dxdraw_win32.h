// The drawing surface on Windows: a window's client area showing an off-screen back surface
// that takes the frame image, in a window or over every monitor; and a child window that holds
// a surface on a form.
#pragma once

#include <windows.h>
#undef LoadImage

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/window_win32.h"
#include "present/dxdraw.h"
#include "present/monitor_windows.h"

/// The drawing surface of a window. Full-screen use makes the window a topmost popup covering
/// the primary monitor and shows the back surface over it as the paint plan says, with
/// nearest-neighbour scaling; every other monitor gets a topmost popup of its own that shows the
/// same back surface over that monitor, never takes the focus, and whose pointer movements count
/// as movements over the surface. The display mode itself is never changed.
class TDXDraw : public TDXDrawControl {
  public:
    /// `window` (may be null: Initialize then fails) outlives the surface.
    explicit TDXDraw(HWND window);
    ~TDXDraw() override;

    void Present() override;

    /// Called with the client coordinates of every pointer movement over another monitor's
    /// window in full-screen use while the surface's window is enabled (the window's own
    /// movements are its owner's messages).
    std::function<void(int x, int y)> OnMouseMove;

    /// Draws the back surface (black where it has none) into `dc` over the client area.
    void Paint(HDC dc);
    /// The same over the client area of `target`, whose device context `dc` is.
    void PaintOver(HWND target, HDC dc);
    /// A pointer movement to `position` (client coordinates of `window`, as WM_MOUSEMOVE gives
    /// them) over another monitor's window.
    void MovedOver(HWND window, LPARAM position);
    /// The client area changed size: with AutoSize and outside full screen the surface follows.
    void Resized();
    /// The monitors changed (WM_DISPLAYCHANGE): in full-screen use the window covers the primary
    /// monitor again, and the other monitors' windows follow them (see PlanMonitorWindows).
    void MonitorsChanged();

  protected:
    bool HasForm() const override;
    void ControlSize(int32_t& width, int32_t& height) const override;
    void TakeFullScreen() override;
    void ReleaseFullScreen() override;
    bool FullScreenShown() const override;

  private:
    /// A window over a monitor other than the primary one, and the area it covers.
    struct OtherMonitorWindow {
        MonitorArea Area;
        OwnedWindow Window;
    };

    /// Keeps, moves, makes or destroys the other monitors' windows as the monitors now stand.
    void FollowOtherMonitors();

    HWND window_;
    /// In full-screen use, the windows over the monitors other than the primary one.
    std::vector<OtherMonitorWindow> otherMonitors_;
};

/// Makes a child window of `parent` at the given place (client coordinates of `parent`) to
/// hold a surface: it paints the surface given to ShowSurfaceIn, black without one, and a
/// click in it gives `parent` the keyboard focus.
OwnedWindow CreateSurfaceWindow(HWND parent, int left, int top, int width, int height);
/// Lets a window made by CreateSurfaceWindow paint `surface` (null: none), which outlives
/// that or is withdrawn first.
void ShowSurfaceIn(HWND surfaceWindow, TDXDraw* surface);
