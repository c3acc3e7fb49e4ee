// The drawing surface on Windows: the back surface is a 32-bit top-down DIB filled row by row
// from the frame image and stretched with StretchDIBits (COLORONCOLOR: nearest neighbour).
#include "present/dxdraw_win32.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/frame_image.h"

namespace {

constexpr const char* BlackDesktopClassName = "VennoraBlackDesktop";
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

/// A black window over the whole desktop, below the full-screen window, when the desktop
/// spans more than the primary monitor; null otherwise.
OwnedWindow CoverOtherMonitors() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (left == 0 && top == 0 && width <= GetSystemMetrics(SM_CXSCREEN) &&
        height <= GetSystemMetrics(SM_CYSCREEN)) {
        return nullptr;
    }
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = BlackDesktopClassName;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered
    return OwnedWindow(CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                       BlackDesktopClassName, "", WS_POPUP | WS_VISIBLE, left, top,
                                       width, height, nullptr, nullptr, instance, nullptr));
}

LRESULT CALLBACK SurfaceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole client area
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            const HDC dc = BeginPaint(window, &paint);
            auto* surface = reinterpret_cast<TDXDraw*>(GetWindowLongPtrA(window, GWLP_USERDATA));
            if (surface != nullptr) {
                surface->Paint(dc);
            } else {
                FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            EndPaint(window, &paint);
            return 0;
        }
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

void TDXDraw::ReleaseBackSurface() {
    pixels_.clear();
    backWidth_ = 0;
    backHeight_ = 0;
}

bool TDXDraw::HasBackSurface() const {
    return !pixels_.empty();
}

void TDXDraw::ClearSurface(uint32_t color) {
    std::fill(pixels_.begin(), pixels_.end(), color & 0xFFFFFFu);
}

void TDXDraw::LoadImage(const TDIB& image) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (width <= 0 || height <= 0) {
        // An empty frame shows black. Releasing the surface instead would make CanPresent
        // false for good, and the saver would take every key for a lost surface.
        CreateBackSurface(1, 1);
        return;
    }
    if (backWidth_ != width || backHeight_ != height) {
        CreateBackSurface(width, height);
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = image.RowData(y);
        uint32_t* target = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x, source += 3) {
            target[x] = uint32_t{source[2]} << 16 | uint32_t{source[1]} << 8 | source[0];
        }
    }
}

void TDXDraw::Present() {
    // doWaitVBlank: GDI offers no vertical-blank wait, so none is made.
    if (CanPresent()) {
        const WindowDC dc(window_);
        if (dc.Get() != nullptr) {
            Paint(dc.Get());
        }
    }
}

void TDXDraw::Paint(HDC dc) {
    const RECT client = ClientRect(window_);
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (!CanDraw()) {
        FillRect(dc, &client, black);
        return;
    }
    const RECT target = TargetRect();
    if (target.left > 0 || target.top > 0 || target.right < client.right ||
        target.bottom < client.bottom) {
        FillRect(dc, &client, black);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = backWidth_;
    info.bmiHeader.biHeight = -backHeight_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, target.left, target.top, target.right - target.left,
                  target.bottom - target.top, 0, 0, backWidth_, backHeight_, pixels_.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

void TDXDraw::Resized() {
    int32_t width = 0;
    int32_t height = 0;
    ControlSize(width, height);
    ControlResized(width, height);
}

void TDXDraw::CreateBackSurface(int32_t width, int32_t height) {
    backWidth_ = std::max(width, 1);
    backHeight_ = std::max(height, 1);
    try {
        pixels_.assign(static_cast<size_t>(backWidth_) * static_cast<size_t>(backHeight_), 0);
    } catch (const std::bad_alloc&) {
        throw CannotBeMade("Surface");
    }
}

RECT TDXDraw::TargetRect() const {
    const RECT client = ClientRect(window_);
    if (Options.Contains(doStretch)) {
        return client;
    }
    RECT target{0, 0, backWidth_, backHeight_};
    if (Options.Contains(doCenter)) {
        OffsetRect(&target, (client.right - backWidth_) / 2, (client.bottom - backHeight_) / 2);
    }
    return target;
}

void TDXDraw::TakeFullScreen() {
    blackDesktop_ = CoverOtherMonitors();
    // A frameless popup over the primary monitor, above every other window.
    SetWindowLongPtrA(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN), SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    SetForegroundWindow(window_);
    SetFocus(window_);
}

void TDXDraw::ReleaseFullScreen() {
    blackDesktop_.reset();
}
