// The frame timer: a single-shot precise QTimer sleeps until the next tick is due; the tick
// rules themselves (no ticks closer than Interval, no catch-up, LagCount, frame rate) live in
// CheckTick so that they run against any clock.
#include "present/dxtimer.h"

#include <QApplication>
#include <QGuiApplication>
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

TDXTimer::TDXTimer(QObject* parent, TickSource clock)
    : QObject(parent), clock_(clock ? std::move(clock) : TickSource(&GetTickCount)) {
    wakeUp_.setSingleShot(true);
    wakeUp_.setTimerType(Qt::PreciseTimer);
    connect(&wakeUp_, &QTimer::timeout, this, &TDXTimer::Check);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        applicationActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    SetApplicationActive(state == Qt::ApplicationActive);
                });
    } else {
        applicationActive_ = true;
    }
    if (MayRun()) {
        Install();
    }
}

void TDXTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Uninstall();
    if (MayRun()) {
        Install();
    }
}

void TDXTimer::SetApplicationActive(bool active) {
    applicationActive_ = active;
    if (!ActiveOnly) {
        return;
    }
    Uninstall();
    if (MayRun()) {
        Install();
    }
}

void TDXTimer::IgnoreApplicationState() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        disconnect(app, &QGuiApplication::applicationStateChanged, this, nullptr);
    }
}

bool TDXTimer::MayRun() const {
    return enabled_ && (applicationActive_ || !ActiveOnly);
}

void TDXTimer::Install() {
    const uint32_t now = clock_();
    state_.LastTick = now;
    state_.FrameRateStart = now;
    state_.FrameCount = 0;
    installed_ = true;
    // The first check comes from the event loop and finds the due time from the Interval set
    // by then (forms set it after creating the timer).
    wakeUp_.start(0);
}

void TDXTimer::Uninstall() {
    installed_ = false;
    wakeUp_.stop();
}

void TDXTimer::ScheduleNext() {
    if (installed_) {
        wakeUp_.start(static_cast<int>(MillisecondsUntilDue(state_, clock_(), Interval)));
    }
}

void TDXTimer::Check() {
    if (!installed_ || !MayRun()) {
        Uninstall();
        return;
    }
    // A modal dialog runs its own loop, in which the idle ticks of the main loop do not come.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
        QApplication::activeModalWidget() != nullptr) {
        wakeUp_.start(std::max<int32_t>(Interval, 1));
        return;
    }
    const int32_t lagCount = CheckTick(state_, clock_(), Interval);
    if (lagCount > 0 && OnTimer) {
        OnTimer(this, lagCount);
    }
    ScheduleNext();
}
