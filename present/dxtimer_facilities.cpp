// The frame timer on a system's own timing facilities: the performance counter before the tick
// count, the high-resolution timer before the window timer.
#include "present/dxtimer_facilities.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint64_t Million = 1000000;
/// Half a millisecond, in microseconds.
constexpr uint64_t HalfMillisecond = 500;
/// Microseconds: a wake-up later than this waited for other messages, not for the timer.
constexpr uint64_t LatenessLimit = 10000;
/// Each wake-up's lateness counts for this fraction of the mean.
constexpr int64_t LatenessWeight = 4;

/// The clock the timer reads: the tick count would round every wait up to its next step.
TickSource PreciseClock(TimerFacilities& facilities) {
    const uint64_t frequency = facilities.CounterFrequency();
    if (frequency == 0) {
        return [&facilities] { return facilities.TickCount(); };
    }
    return
        [&facilities, frequency] { return CounterMilliseconds(facilities.Counter(), frequency); };
}

}  // namespace

uint32_t CounterMilliseconds(uint64_t count, uint64_t frequency) {
    // In two parts, so that no product overflows.
    const uint64_t seconds = count / frequency;
    const uint64_t rest = count % frequency * 1000 / frequency;
    return static_cast<uint32_t>(seconds * 1000 + rest);
}

uint32_t MicrosecondsIntoMillisecond(uint64_t count, uint64_t frequency) {
    const uint64_t partOfMillisecond = count % frequency * 1000 % frequency;
    return static_cast<uint32_t>(partOfMillisecond * 1000 / frequency);
}

TSystemDXTimer::TSystemDXTimer(std::unique_ptr<TimerFacilities> facilities)
    : TCustomDXTimer(PreciseClock(*facilities)),
      facilities_(std::move(facilities)),
      counterFrequency_(facilities_->CounterFrequency()) {}

bool TSystemDXTimer::AimHighResolutionTimer(uint32_t milliseconds) {
    const uint64_t wait = uint64_t{milliseconds} * 1000;
    if (counterFrequency_ == 0) {
        return facilities_->SetHighResolutionTimer(wait);
    }
    // The counter's clock shows whole milliseconds, and the tick's reference moves to what it
    // shows: a wake-up anywhere in the due millisecond keeps the Interval exact, one a
    // millisecond late adds that millisecond to every tick, one early only waits again. So the
    // wake-up is aimed at the middle of that millisecond, early by the lateness learnt (until
    // one is learnt, at its start).
    const uint64_t now = facilities_->Counter();
    const uint64_t untilDue = wait - MicrosecondsIntoMillisecond(now, counterFrequency_);
    const uint64_t target = lateness_ ? untilDue + HalfMillisecond : untilDue;
    const uint64_t aim = target - std::min(target, lateness_.value_or(0));
    if (!facilities_->SetHighResolutionTimer(aim)) {
        return false;
    }
    aimedAt_ =
        now + aim / Million * counterFrequency_ + aim % Million * counterFrequency_ / Million;
    return true;
}

void TSystemDXTimer::WakeUpIn(uint32_t milliseconds) {
    facilities_->CancelTimers();
    aimedAt_.reset();
    // A tick already due waits for the window timer: its wake-up comes after input and painting,
    // where a high-resolution one would come before them, and a handler slower than the Interval
    // would then keep both waiting.
    if (milliseconds == 0 || !AimHighResolutionTimer(milliseconds)) {
        facilities_->SetWindowTimer(milliseconds);
    }
}

void TSystemDXTimer::CancelWakeUp() {
    facilities_->CancelTimers();
    aimedAt_.reset();
}

void TSystemDXTimer::WokenUp() {
    if (!aimedAt_) {
        return;  // the window timer's wake-up, or none armed
    }
    const uint64_t now = facilities_->Counter();
    if (now < *aimedAt_) {
        return;  // a wake-up from an earlier arming: the armed one is still to come
    }
    // In counts first: a limited count times a million stays far inside 64 bits.
    const uint64_t lateCounts =
        std::min(now - *aimedAt_, counterFrequency_ * LatenessLimit / Million);
    const auto late = static_cast<int64_t>(lateCounts * Million / counterFrequency_);
    aimedAt_.reset();
    // A running mean: a single slow wake-up moves the aim a little, a lasting delay all of it.
    const auto learnt = static_cast<int64_t>(lateness_.value_or(static_cast<uint64_t>(late)));
    lateness_ = static_cast<uint64_t>(learnt + (late - learnt) / LatenessWeight);
}
