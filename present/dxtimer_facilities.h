// The frame timer on a system's own timing facilities: which clock it reads and which timer wakes
// it, chosen from what the system offers. The Windows timer hands it the system's real ones.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "present/dxtimer.h"

/// Milliseconds of a performance counter's reading at `frequency` counts per second (not 0),
/// wrapping at 2^32 as the tick count does.
uint32_t CounterMilliseconds(uint64_t count, uint64_t frequency);
/// Microseconds of the reading's last millisecond that have passed (0 to 999).
uint32_t MicrosecondsIntoMillisecond(uint64_t count, uint64_t frequency);

/// What a system offers the frame timer to read the time and to be woken by. A timer wakes it
/// (calls Check) on the thread that runs it, once per arming; a wake-up from before the last
/// arming or cancelling may still arrive, and Check takes it as an early one.
class TimerFacilities {
  public:
    virtual ~TimerFacilities() = default;

    /// The system's millisecond tick counter (GetTickCount); it may advance in steps of the
    /// system tick (15.625 ms on a default Windows).
    virtual uint32_t TickCount() = 0;
    /// The performance counter's counts per second; 0 when the system has none.
    virtual uint64_t CounterFrequency() = 0;
    virtual uint64_t Counter() = 0;
    /// Arms the high-resolution timer to wake the timer in `microseconds`, as soon as they have
    /// passed (before waiting input and painting); false when the system has none.
    virtual bool SetHighResolutionTimer(uint64_t microseconds) = 0;
    /// Arms the window timer to wake the timer in `milliseconds`, rounded up to the system tick,
    /// once no input or painting waits.
    virtual void SetWindowTimer(uint32_t milliseconds) = 0;
    /// Disarms both timers.
    virtual void CancelTimers() = 0;
};

/// The frame timer on `TimerFacilities`: it reads the performance counter, and waits with the
/// high-resolution timer, where the system has them, so that a 40 ms Interval gives 25 ticks a
/// second even where the tick count and the window timer keep a 15.625 ms system tick. Its
/// wake-ups come late by however long the system takes to run it; the timer learns that delay
/// and aims each wait early by it, so that it wakes within the millisecond the tick is due.
class TSystemDXTimer : public TCustomDXTimer {
  public:
    explicit TSystemDXTimer(std::unique_ptr<TimerFacilities> facilities);

  protected:
    void WakeUpIn(uint32_t milliseconds) override;
    void CancelWakeUp() override;
    void WokenUp() override;

  private:
    /// Arms the high-resolution timer to wake the timer once the clock shows `milliseconds`
    /// more than now; false when the system has no such timer.
    bool AimHighResolutionTimer(uint32_t milliseconds);

    std::unique_ptr<TimerFacilities> facilities_;
    uint64_t counterFrequency_;
    /// The counter's reading at which the armed high-resolution timer should wake the timer.
    std::optional<uint64_t> aimedAt_;
    /// How late the high-resolution wake-ups come, in microseconds: a running mean.
    std::optional<uint64_t> lateness_;
};
