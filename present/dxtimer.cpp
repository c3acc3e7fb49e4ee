// The frame timer's rules: no ticks closer than Interval, no catch-up, LagCount, frame rate,
// and ticking only while enabled, not resting and, with ActiveOnly, while the application is
// active.
#include "present/dxtimer.h"

#include <algorithm>
#include <limits>

#include "engine/numeric.h"
#include "platform/clock.h"

namespace {

uint32_t EffectiveInterval(int32_t interval) {
    return static_cast<uint32_t>(std::max(interval, 0));
}

}  // namespace

int32_t CheckTick(TimerTickState& state, uint32_t now, int32_t interval) {
    const uint32_t elapsed = now - state.LastTick;
    if (elapsed < EffectiveInterval(interval)) {
        return 0;
    }
    // The reference moves to this check: lateness is not carried forward.
    state.LastTick = now;
    const uint32_t lag = elapsed / std::max<uint32_t>(EffectiveInterval(interval), 1);
    const int32_t lagCount =
        static_cast<int32_t>(std::clamp<uint32_t>(lag, 1, std::numeric_limits<int32_t>::max()));

    ++state.FrameCount;
    const uint32_t span = now - state.FrameRateStart;
    if (span >= 1000) {
        state.FrameRate =
            static_cast<int32_t>(nearest(Extended(state.FrameCount) * 1000 / Extended(span)));
        state.FrameCount = 0;
        state.FrameRateStart = now;
    }
    return lagCount;
}

uint32_t MillisecondsUntilDue(const TimerTickState& state, uint32_t now, int32_t interval) {
    const uint32_t elapsed = now - state.LastTick;
    const uint32_t due = EffectiveInterval(interval);
    return elapsed >= due ? 0 : due - elapsed;
}

TCustomDXTimer::TCustomDXTimer(TickSource clock)
    : clock_(clock ? std::move(clock) : TickSource(&GetTickCount)) {}

void TCustomDXTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Uninstall();
    if (MayRun()) {
        Install();
    }
}

void TCustomDXTimer::SetApplicationActive(bool active) {
    applicationActive_ = active;
    if (!ActiveOnly) {
        return;
    }
    Uninstall();
    if (MayRun()) {
        Install();
    }
}

void TCustomDXTimer::SetResting(bool resting) {
    if (resting == resting_) {
        return;  // a repeated report would otherwise put the next tick off
    }
    resting_ = resting;
    Uninstall();
    if (MayRun()) {
        Install();
    }
}

void TCustomDXTimer::Start(bool applicationActive) {
    applicationActive_ = applicationActive;
    if (MayRun()) {
        Install();
    }
}

bool TCustomDXTimer::MayRun() const {
    return enabled_ && !resting_ && (applicationActive_ || !ActiveOnly);
}

void TCustomDXTimer::Install() {
    const uint32_t now = clock_();
    state_.LastTick = now;
    state_.FrameRateStart = now;
    state_.FrameCount = 0;
    installed_ = true;
    // The first check comes from the event loop and finds the due time from the Interval set
    // by then (forms set it after creating the timer).
    WakeUpIn(0);
}

void TCustomDXTimer::Uninstall() {
    installed_ = false;
    CancelWakeUp();
}

void TCustomDXTimer::Check() {
    WokenUp();
    if (!installed_ || !MayRun()) {
        Uninstall();
        return;
    }
    if (InModalLoop()) {
        WakeUpIn(static_cast<uint32_t>(std::max<int32_t>(Interval, 1)));
        return;
    }
    const int32_t lagCount = CheckTick(state_, clock_(), Interval);
    if (lagCount > 0 && OnTimer) {
        OnTimer(this, lagCount);
    }
    if (installed_) {
        WakeUpIn(MillisecondsUntilDue(state_, clock_(), Interval));
    }
}
