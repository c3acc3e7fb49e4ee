// The frame timer: calls its handler on the main thread at most once per Interval milliseconds,
// only while the application is active when ActiveOnly is set and while what it draws can be
// seen, with no catch-up bursts. The
// rules live here; each toolkit only wakes the timer up (Check) when it asks to be woken.
#pragma once

#include <cstdint>
#include <functional>

/// The millisecond clock the timer reads (GetTickCount unless the toolkit or a test sets another).
using TickSource = std::function<uint32_t()>;

/// The timer's bookkeeping.
struct TimerTickState {
    uint32_t LastTick = 0;
    uint32_t FrameRateStart = 0;
    int32_t FrameCount = 0;
    int32_t FrameRate = 0;
};

/// Checks at `now` whether a tick is due; when it is, moves the reference to `now`, updates the
/// frame-rate count and answers the LagCount (at least 1). Answers 0 when not due.
int32_t CheckTick(TimerTickState& state, uint32_t now, int32_t interval);

/// Milliseconds from `now` until the next tick is due (0 when due already).
uint32_t MillisecondsUntilDue(const TimerTickState& state, uint32_t now, int32_t interval);

/// The frame timer as the forms use it. A toolkit derives from it, wakes it up with Check when
/// asked to (WakeUpIn) and tells it of the application's activation (SetApplicationActive).
/// Created enabled, with the application inactive until told otherwise.
class TCustomDXTimer {
  public:
    /// `clock` defaults to GetTickCount.
    explicit TCustomDXTimer(TickSource clock = {});
    virtual ~TCustomDXTimer() = default;
    TCustomDXTimer(const TCustomDXTimer&) = delete;
    TCustomDXTimer& operator=(const TCustomDXTimer&) = delete;

    /// Smallest time between two ticks in ms; values below 0 count as 0.
    int32_t Interval = 1000;
    /// Tick only while the application is active.
    bool ActiveOnly = true;
    std::function<void(TCustomDXTimer* sender, int32_t lagCount)> OnTimer;

    bool Enabled() const { return enabled_; }
    /// Disabling stops at once; enabling resets the time reference to now.
    void SetEnabled(bool enabled);
    /// The application became active or inactive; with ActiveOnly ticking stops while it is
    /// inactive and starts again, with the reference reset, when it becomes active.
    void SetApplicationActive(bool active);
    /// Nobody can see what the ticks would draw (the display asleep, every window covered), or
    /// somebody can again. While resting it neither ticks nor asks to be woken; on resuming it
    /// starts again with the reference reset, so the next tick comes within one Interval.
    void SetResting(bool resting);
    bool Resting() const { return resting_; }
    /// Ticks per second, measured over spans of at least one second.
    int32_t FrameRate() const { return state_.FrameRate; }
    /// Whether ticking is installed (enabled, not resting, and active or not ActiveOnly).
    bool Installed() const { return installed_; }

    /// The wake-up: ticks when one is due and asks to be woken for the next.
    void Check();

  protected:
    /// Called once by the toolkit's timer when it can be woken: ticking starts when the timer
    /// is enabled and may run with the application as it is now.
    void Start(bool applicationActive);
    /// Asks the toolkit to call Check after `milliseconds` (0: as soon as the loop is idle),
    /// replacing any earlier request.
    virtual void WakeUpIn(uint32_t milliseconds) = 0;
    /// Withdraws the request.
    virtual void CancelWakeUp() = 0;
    /// Called first in every Check, before the clock is read: a toolkit may note how late its
    /// wake-up came.
    virtual void WokenUp() {}
    /// Whether a modal loop holds the application; its idle time is not the main loop's, so the
    /// timer waits for it to end.
    virtual bool InModalLoop() const { return false; }

  private:
    bool MayRun() const;
    void Install();
    void Uninstall();

    TickSource clock_;
    TimerTickState state_;
    bool enabled_ = true;
    bool installed_ = false;
    bool applicationActive_ = false;
    bool resting_ = false;
};
