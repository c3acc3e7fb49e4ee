// The frame timer on Windows: SetTimer replaces the window's one timer with each wake-up asked.
#include "present/dxtimer_win32.h"

#include <algorithm>
#include <utility>

TDXTimer::TDXTimer(HWND window, TickSource clock)
    : TCustomDXTimer(std::move(clock)), window_(window) {}

TDXTimer::~TDXTimer() {
    CancelWakeUp();
}

void TDXTimer::WakeUpIn(uint32_t milliseconds) {
    // The system's timers fire no sooner than USER_TIMER_MINIMUM anyway.
    SetTimer(window_, TimerId, std::max<UINT>(milliseconds, USER_TIMER_MINIMUM), nullptr);
}

void TDXTimer::CancelWakeUp() {
    KillTimer(window_, TimerId);
}
