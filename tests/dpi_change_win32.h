// Moving a window to a monitor of another scale as the system does it, for the forms' tests:
// WM_DPICHANGED with the rectangle the system proposes, and the scales a form visits.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <vector>

/// While it lives, the calling thread's new windows are aware of each monitor's scale, as the
/// program's manifest makes its own.
class PerMonitorAware {
  public:
    PerMonitorAware()
        : before_(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {}
    ~PerMonitorAware() { SetThreadDpiAwarenessContext(before_); }
    PerMonitorAware(const PerMonitorAware&) = delete;
    PerMonitorAware& operator=(const PerMonitorAware&) = delete;

  private:
    DPI_AWARENESS_CONTEXT before_;
};

/// The DPI the prefix is set to, at which the forms' windows are made: $VENNORA_FORMS_DPI, which
/// the test's script sets with the prefix's "LogPixels"; 96 without it.
inline int PrefixDpi() {
    const char* dpi = std::getenv("VENNORA_FORMS_DPI");
    return dpi != nullptr ? std::atoi(dpi) : 96;
}

/// The scales a form is moved to: 125, 150, 200 and 100 %, the last being `own`, the DPI its
/// window runs at. Wine gives every window the one DPI of its prefix ("LogPixels"), fixed when
/// the window is made, so only the last step has the window at the DPI the form lays out for.
inline std::vector<int> ScalesEndingAt(int own) {
    std::vector<int> scales;
    for (const int dpi : {120, 144, 192, 96}) {
        if (dpi != own) {
            scales.push_back(dpi);
        }
    }
    scales.push_back(own);
    return scales;
}

/// Sends `window` WM_DPICHANGED for `dpi`, proposing a rectangle at `place` whose size is the
/// window's present one scaled from `previous` to `dpi` as the system scales it, and a few
/// pixels more, so that no rounding of the form's own can give it. Answers the rectangle.
inline RECT SendDpiChanged(HWND window, int previous, int dpi, POINT place) {
    RECT now{};
    GetWindowRect(window, &now);
    const RECT suggested{place.x, place.y,
                         place.x + MulDiv(now.right - now.left, dpi, previous) + 7,
                         place.y + MulDiv(now.bottom - now.top, dpi, previous) + 5};
    RECT sent = suggested;
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&sent));
    return suggested;
}

/// Places to propose, none of them where a form starts (centred on its monitor).
inline constexpr POINT ProposedPlaces[] = {{31, 17}, {5, 44}, {77, 3}, {12, 29}, {40, 61}};
