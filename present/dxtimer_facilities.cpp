// The frame timer on a system's own timing facilities: the performance counter before the tick
// count, the high-resolution timer before the window timer.
#include "present/dxtimer_facilities.h"

#include <utility>

namespace {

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

uint64_t TSystemDXTimer::MicrosecondsUntilClockShows(uint32_t milliseconds) {
    // The counter's clock shows whole milliseconds: the wait ends as it turns over to the one
    // due, not a whole wait after the present reading, which would add half a millisecond on
    // average to every tick.
    const uint64_t wait = uint64_t{milliseconds} * 1000;
    if (counterFrequency_ == 0) {
        return wait;
    }
    return wait - MicrosecondsIntoMillisecond(facilities_->Counter(), counterFrequency_);
}

void TSystemDXTimer::WakeUpIn(uint32_t milliseconds) {
    facilities_->CancelTimers();
    // A tick already due waits for the window timer: its wake-up comes after input and painting,
    // where a high-resolution one would come before them, and a handler slower than the Interval
    // would then keep both waiting.
    if (milliseconds == 0 ||
        !facilities_->SetHighResolutionTimer(MicrosecondsUntilClockShows(milliseconds))) {
        facilities_->SetWindowTimer(milliseconds);
    }
}

void TSystemDXTimer::CancelWakeUp() {
    facilities_->CancelTimers();
}
