// The drawing surface on Windows: the back surface is shown as a 32-bit top-down DIB stretched
// with StretchDIBits (COLORONCOLOR: nearest neighbour).
#include "present/dxdraw_win32.h"

#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr const char* OtherMonitorClassName = "VennoraOtherMonitor";
constexpr const char* SurfaceWindowClassName = "VennoraSurface";

/// A window's device context, released with the owner.
class WindowDC {
  public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() {
        if (dc_ != nullptr) {
            ReleaseDC(window_, dc_);
        }
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

RECT ClientRect(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

BOOL CALLBACK AddOtherMonitor(HMONITOR monitor, HDC /*dc*/, LPRECT /*area*/, LPARAM monitors) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoA(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY) == 0) {
        const RECT& r = info.rcMonitor;
        reinterpret_cast<std::vector<MonitorArea>*>(monitors)->push_back(
            {r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    return TRUE;
}

/// The areas of the monitors other than the primary one, in virtual-screen coordinates.
std::vector<MonitorArea> OtherMonitorAreas() {
    std::vector<MonitorArea> areas;
    EnumDisplayMonitors(nullptr, nullptr, AddOtherMonitor, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

/// Answers WM_PAINT of a window that shows `surface` over its client area, black without one.
void PaintSurfaceWindow(HWND window, TDXDraw* surface) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    if (surface != nullptr) {
        surface->PaintOver(window, dc);
    } else {
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(window, &paint);
}

/// The window over another monitor in full-screen use: it paints its surface and passes its
/// pointer movements on to it; a click does not activate it, so the keyboard stays with the
/// full-screen window.
LRESULT CALLBACK OtherMonitorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* surface = WindowObject<TDXDraw>(window, message, lParam);
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole client area
        case WM_PAINT:
            PaintSurfaceWindow(window, surface);
            return 0;
        case WM_MOUSEMOVE:
            if (surface != nullptr) {
                surface->MovedOver(window, lParam);
            }
            return 0;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

OwnedWindow CoverMonitor(const MonitorArea& area, TDXDraw* surface) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = OtherMonitorProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = OtherMonitorClassName;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered
    return OwnedWindow(CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                       OtherMonitorClassName, "", WS_POPUP | WS_VISIBLE, area.Left,
                                       area.Top, area.Width, area.Height, nullptr, nullptr,
                                       instance, surface));
}

LRESULT CALLBACK SurfaceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole client area
        case WM_PAINT:
            PaintSurfaceWindow(
                window, reinterpret_cast<TDXDraw*>(GetWindowLongPtrA(window, GWLP_USERDATA)));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            SetFocus(GetParent(window));
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

OwnedWindow CreateSurfaceWindow(HWND parent, int left, int top, int width, int height) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = SurfaceWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = SurfaceWindowClassName;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered
    return OwnedWindow(CreateWindowExA(0, SurfaceWindowClassName, "", WS_CHILD | WS_VISIBLE, left,
                                       top, width, height, parent, nullptr, instance, nullptr));
}

void ShowSurfaceIn(HWND surfaceWindow, TDXDraw* surface) {
    SetWindowLongPtrA(surfaceWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(surface));
    InvalidateRect(surfaceWindow, nullptr, FALSE);
}

TDXDraw::TDXDraw(HWND window) : window_(window) {}

TDXDraw::~TDXDraw() {
    Finalize();
}

bool TDXDraw::HasForm() const {
    return window_ != nullptr;
}

void TDXDraw::ControlSize(int32_t& width, int32_t& height) const {
    const RECT client = ClientRect(window_);
    width = client.right;
    height = client.bottom;
}

bool TDXDraw::FullScreenShown() const {
    return IsWindowVisible(window_) && !IsIconic(window_);
}

void TDXDraw::Present() {
    // doWaitVBlank: GDI offers no vertical-blank wait, so none is made.
    if (!CanPresent()) {
        return;
    }
    if (const WindowDC dc(window_); dc.Get() != nullptr) {
        Paint(dc.Get());
    }
    for (const OtherMonitorWindow& monitor : otherMonitors_) {
        const HWND window = monitor.Window.get();
        if (const WindowDC dc(window); dc.Get() != nullptr) {
            PaintOver(window, dc.Get());
        }
    }
}

void TDXDraw::Paint(HDC dc) {
    PaintOver(window_, dc);
}

void TDXDraw::PaintOver(HWND target, HDC dc) {
    const RECT client = ClientRect(target);
    const PaintPlan plan = PlanPaint(client.right, client.bottom);
    if (plan.FillBlack) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    if (!plan.DrawPicture) {
        return;
    }
    const TBackSurface& back = Surface();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = back.Width();
    info.bmiHeader.biHeight = -back.Height();  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const SurfaceRect& t = plan.Target;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, t.Left, t.Top, t.Width, t.Height, 0, 0, back.Width(), back.Height(),
                  back.Pixels(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void TDXDraw::MovedOver(HWND window, LPARAM position) {
    // The other monitors' windows stand for the surface's own: while a modal dialog (the host's
    // password dialog) has disabled that, their movements go nowhere either.
    if (OnMouseMove && IsWindowEnabled(window_)) {
        POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
        MapWindowPoints(window, window_, &point, 1);
        OnMouseMove(point.x, point.y);
    }
}

void TDXDraw::Resized() {
    int32_t width = 0;
    int32_t height = 0;
    ControlSize(width, height);
    ControlResized(width, height);
}

void TDXDraw::TakeFullScreen() {
    FollowOtherMonitors();
    // A frameless popup over the primary monitor, above every other window.
    SetWindowLongPtrA(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN), SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    SetForegroundWindow(window_);
    SetFocus(window_);
}

void TDXDraw::FollowOtherMonitors() {
    std::vector<MonitorArea> shown;
    for (const OtherMonitorWindow& monitor : otherMonitors_) {
        shown.push_back(monitor.Area);
    }
    const MonitorWindowPlan plan = PlanMonitorWindows(shown, OtherMonitorAreas());
    std::vector<OtherMonitorWindow> kept;
    for (size_t i = 0; i < otherMonitors_.size(); ++i) {
        const MonitorWindowPlan::Step& step = plan.Steps[i];
        if (step.Destroy) {
            continue;  // the window goes with its owner
        }
        if (step.Move) {
            otherMonitors_[i].Area = step.To;
            SetWindowPos(otherMonitors_[i].Window.get(), HWND_TOPMOST, step.To.Left, step.To.Top,
                         step.To.Width, step.To.Height, SWP_NOACTIVATE);
        }
        kept.push_back(std::move(otherMonitors_[i]));
    }
    for (const MonitorArea& area : plan.Create) {
        kept.push_back({area, CoverMonitor(area, this)});
    }
    otherMonitors_ = std::move(kept);
}

void TDXDraw::MonitorsChanged() {
    if (!FullScreen()) {
        return;
    }
    FollowOtherMonitors();
    // Only the place changes: the style (disabled under a host's password dialog) and the
    // activation stay as they are.
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN), SWP_NOACTIVATE);
}

void TDXDraw::ReleaseFullScreen() {
    otherMonitors_.clear();
}
