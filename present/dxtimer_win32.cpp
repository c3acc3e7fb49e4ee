// The frame timer on Windows: SetTimer replaces the window's one timer with each wake-up asked;
// activation is the foreground window's process, then WM_ACTIVATEAPP.
#include "present/dxtimer_win32.h"

#include <algorithm>
#include <utility>

TDXTimer::TDXTimer(HWND window, TickSource clock)
    : TCustomDXTimer(std::move(clock)), window_(window) {}

TDXTimer::~TDXTimer() {
    CancelWakeUp();
}

void TDXTimer::Begin() {
    DWORD process = 0;
    const HWND foreground = GetForegroundWindow();
    Start(foreground != nullptr && GetWindowThreadProcessId(foreground, &process) != 0 &&
          process == GetCurrentProcessId());
}

void TDXTimer::HandleMessage(UINT message, WPARAM wParam) {
    if (message == WM_TIMER && wParam == TimerId) {
        Check();
    } else if (message == WM_ACTIVATEAPP) {
        SetApplicationActive(wParam != FALSE);
    }
}

void TDXTimer::WakeUpIn(uint32_t milliseconds) {
    // The system's timers fire no sooner than USER_TIMER_MINIMUM anyway.
    SetTimer(window_, TimerId, std::max<UINT>(milliseconds, USER_TIMER_MINIMUM), nullptr);
}

void TDXTimer::CancelWakeUp() {
    KillTimer(window_, TimerId);
}
