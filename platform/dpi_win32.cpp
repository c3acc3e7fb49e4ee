// Per-monitor DPI on Windows: GetDpiForWindow, AdjustWindowRectExForDpi and
// SystemParametersInfoForDpi (Windows 10, version 1607) from user32 when it has them, else the
// screen's DPI with the calls every Windows has.
#include "platform/dpi_win32.h"

#include "platform/dpi.h"
#include "platform/host_libraries.h"

namespace {

/// user32's entries that older systems lack, looked up once.
struct DpiEntries {
    UINT(WINAPI* GetDpiForWindow)(HWND) = nullptr;
    BOOL(WINAPI* AdjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
    BOOL(WINAPI* SystemParametersInfoForDpi)(UINT, UINT, void*, UINT, UINT) = nullptr;

    DpiEntries() {
        // user32 is loaded with the program; the handle needs no release.
        const HMODULE user32 = GetModuleHandleA("user32.dll");
        GetDpiForWindow = LibraryEntry<decltype(GetDpiForWindow)>(user32, "GetDpiForWindow");
        AdjustWindowRectExForDpi =
            LibraryEntry<decltype(AdjustWindowRectExForDpi)>(user32, "AdjustWindowRectExForDpi");
        SystemParametersInfoForDpi = LibraryEntry<decltype(SystemParametersInfoForDpi)>(
            user32, "SystemParametersInfoForDpi");
    }
};

const DpiEntries& Entries() {
    static const DpiEntries entries;
    return entries;
}

/// The screen's DPI: the one scale of a system that knows no other.
UINT ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return StandardDpi;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : StandardDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
    if (Entries().GetDpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = Entries().GetDpiForWindow(window);
        if (dpi != 0) {
            return dpi;
        }
    }
    return ScreenDpi();
}

SIZE WindowSizeForClient(HWND window, int width, int height) {
    RECT frame{0, 0, width, height};
    const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    if (Entries().AdjustWindowRectExForDpi != nullptr) {
        Entries().AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, WindowDpi(window));
    } else {
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

RECT MonitorRectOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info)) {
        return info.rcMonitor;
    }
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void CentreOnMonitor(HWND window, SIZE size) {
    const RECT monitor = MonitorRectOf(window);
    SetWindowPos(window, nullptr, monitor.left + (monitor.right - monitor.left - size.cx) / 2,
                 monitor.top + (monitor.bottom - monitor.top - size.cy) / 2, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveToSuggestedPlace(HWND window, LPARAM suggested) {
    const RECT& place = *reinterpret_cast<const RECT*>(suggested);
    SetWindowPos(window, nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT MakeMessageFont(UINT dpi) {
    // The call for a given DPI knows the wide structure only.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (Entries().SystemParametersInfoForDpi != nullptr &&
        Entries().SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                             dpi)) {
        return CreateFontIndirectW(&metrics.lfMessageFont);
    }
    // Else the system's metrics, which are for the screen's DPI.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof metrics.lfMessageFont,
                   &metrics.lfMessageFont);
    }
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                            static_cast<int>(ScreenDpi()));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}
