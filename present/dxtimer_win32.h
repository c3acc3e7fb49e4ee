// The frame timer on Windows: the performance counter is its clock; a high-resolution waitable
// timer, through a waiter thread that posts WakeUpMessage, or else a window timer wakes it; the
// window's WM_ACTIVATEAPP tells it of activation; a dialog's own message loop holds the ticks
// back.
#pragma once

#include <windows.h>

#include "present/dxtimer_facilities.h"

class TDXTimer : public TSystemDXTimer {
  public:
    /// Wakes up through messages to `window` (WM_TIMER with TimerId, and WakeUpMessage), which
    /// outlives the timer and hands them to HandleMessage.
    explicit TDXTimer(HWND window);
    ~TDXTimer() override;

    static constexpr UINT_PTR TimerId = 1;
    /// Posted to the window by the waiter thread when the high-resolution timer expires: a
    /// message, like WM_TIMER, arrives in the system's own modal loops too (moving or sizing the
    /// window), where no message loop of ours could wait for the timer itself.
    static constexpr UINT WakeUpMessage = WM_APP;

    /// Starts ticking as the application's activation allows now (whether the window in front
    /// belongs to this process); call once.
    void Begin();
    /// The timer's share of the window's messages: its WM_TIMER, WakeUpMessage and
    /// WM_ACTIVATEAPP.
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
    bool InModalLoop() const override { return modalDepth_ > 0; }

  private:
    int modalDepth_ = 0;
};
