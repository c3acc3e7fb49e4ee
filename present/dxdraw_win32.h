// The drawing surface on Windows: a window's client area showing an off-screen back surface
// that takes the frame image, in a window or over the whole primary monitor; and a child
// window that holds a surface on a form.
#pragma once

#include <windows.h>
#undef LoadImage

#include <cstdint>

#include "platform/window_win32.h"
#include "present/dxdraw.h"

/// The drawing surface of a window. Full-screen use makes the window a topmost popup covering
/// the primary monitor (the rest of the desktop gets a black window) and shows the back surface
/// stretched over it with nearest-neighbour scaling; the display mode itself is never changed.
class TDXDraw : public TDXDrawControl {
  public:
    /// `window` (may be null: Initialize then fails) outlives the surface.
    explicit TDXDraw(HWND window);
    ~TDXDraw() override;

    void Present() override;

    /// Draws the back surface (black where it has none) into `dc` over the client area.
    void Paint(HDC dc);
    /// The client area changed size: with AutoSize and outside full screen the surface follows.
    void Resized();

  protected:
    bool HasForm() const override;
    void ControlSize(int32_t& width, int32_t& height) const override;
    void TakeFullScreen() override;
    void ReleaseFullScreen() override;
    bool FullScreenShown() const override;

  private:
    HWND window_;
    OwnedWindow blackDesktop_;
};

/// Makes a child window of `parent` at the given place (client coordinates of `parent`) to
/// hold a surface: it paints the surface given to ShowSurfaceIn, black without one, and a
/// click in it gives `parent` the keyboard focus.
OwnedWindow CreateSurfaceWindow(HWND parent, int left, int top, int width, int height);
/// Lets a window made by CreateSurfaceWindow paint `surface` (null: none), which outlives
/// that or is withdrawn first.
void ShowSurfaceIn(HWND surfaceWindow, TDXDraw* surface);
