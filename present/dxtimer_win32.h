// The frame timer on Windows: a window timer wakes the shared timer when it asks, and the
// window's WM_ACTIVATEAPP tells it of activation; a dialog's own message loop holds the ticks
// back.
#pragma once

#include <windows.h>

#include "present/dxtimer.h"

class TDXTimer : public TCustomDXTimer {
  public:
    /// Posts its WM_TIMER messages (TimerId) to `window`, which outlives the timer and hands
    /// them to Check. `clock` defaults to GetTickCount.
    explicit TDXTimer(HWND window, TickSource clock = {});
    ~TDXTimer() override;

    static constexpr UINT_PTR TimerId = 1;

    /// Starts ticking as the application's activation allows now (whether the window in front
    /// belongs to this process); call once.
    void Begin();
    /// The timer's share of the window's messages: its WM_TIMER and WM_ACTIVATEAPP.
    void HandleMessage(UINT message, WPARAM wParam);

    /// A dialog's own message loop (an error box, a host's password dialog) runs from Enter to
    /// Leave; ticks wait for the last one to end.
    void EnterModalLoop() { ++modalDepth_; }
    void LeaveModalLoop() { --modalDepth_; }
    /// Runs `f`, which runs a message loop of its own, with the ticks held back.
    template <class F>
    void DuringModalLoop(F&& f) {
        EnterModalLoop();
        struct Leave {
            TDXTimer& timer;
            ~Leave() { timer.LeaveModalLoop(); }
        } leave{*this};
        f();
    }

  protected:
    void WakeUpIn(uint32_t milliseconds) override;
    void CancelWakeUp() override;
    bool InModalLoop() const override { return modalDepth_ > 0; }

  private:
    HWND window_;
    int modalDepth_ = 0;
};
