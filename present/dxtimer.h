// The frame timer: calls its handler on the main thread at most once per Interval milliseconds,
// only while the application is active when ActiveOnly is set, with no catch-up bursts.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

/// The millisecond clock the timer reads (GetTickCount unless a test injects another).
using TickSource = std::function<uint32_t()>;

/// The timer's bookkeeping, apart from Qt so that the rules can be checked with a fake clock.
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

class TDXTimer : public QObject {
    Q_OBJECT

  public:
    /// `clock` defaults to GetTickCount.
    explicit TDXTimer(QObject* parent, TickSource clock = {});

    /// Smallest time between two ticks in ms; values below 0 count as 0.
    int32_t Interval = 1000;
    /// Tick only while the application is active.
    bool ActiveOnly = true;

    bool Enabled() const { return enabled_; }
    /// Disabling stops at once; enabling resets the time reference to now.
    void SetEnabled(bool enabled);

    std::function<void(TDXTimer* sender, int32_t lagCount)> OnTimer;

    /// Ticks per second, measured over spans of at least one second.
    int32_t FrameRate() const { return state_.FrameRate; }

    /// Runs the timer's check now (what the scheduled wake-up does). For tests.
    void Check();
    /// Applies an application activation change (what the application's signal does). For tests,
    /// and for owners that decide activity themselves (see IgnoreApplicationState).
    void SetApplicationActive(bool active);
    /// Stops following the application's activation: from then on only SetApplicationActive says
    /// whether the application counts as active (a picture drawn into a window that another
    /// program owns and keeps in front, while that program holds the focus).
    void IgnoreApplicationState();
    /// Whether a check is scheduled.
    bool Installed() const { return installed_; }

  private:
    void Install();
    void Uninstall();
    void ScheduleNext();
    bool MayRun() const;

    TickSource clock_;
    TimerTickState state_;
    QTimer wakeUp_;
    bool enabled_ = true;
    bool installed_ = false;
    bool applicationActive_ = false;
};
