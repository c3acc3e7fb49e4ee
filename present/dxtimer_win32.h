// The frame timer on Windows: a window timer wakes the shared timer when it asks, and the
// window's WM_ACTIVATEAPP tells it of activation.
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

    /// Starts ticking as the application's activation allows now; call once.
    void Begin(bool applicationActive) { Start(applicationActive); }
    /// A dialog's own message loop runs while the count is above 0 (an error box, a host's
    /// password dialog); ticks wait for it to end.
    int ModalDepth = 0;

  protected:
    void WakeUpIn(uint32_t milliseconds) override;
    void CancelWakeUp() override;
    bool InModalLoop() const override { return ModalDepth > 0; }

  private:
    HWND window_;
};
