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

TSystemDXTimer::TSystemDXTimer(std::unique_ptr<TimerFacilities> facilities)
    : TCustomDXTimer(PreciseClock(*facilities)), facilities_(std::move(facilities)) {}

void TSystemDXTimer::WakeUpIn(uint32_t milliseconds) {
    facilities_->CancelTimers();
    // A tick already due waits for the window timer: its wake-up comes after input and painting,
    // where a high-resolution one would come before them, and a handler slower than the Interval
    // would then keep both waiting.
    if (milliseconds == 0 || !facilities_->SetHighResolutionTimer(milliseconds)) {
        facilities_->SetWindowTimer(milliseconds);
    }
}

void TSystemDXTimer::CancelWakeUp() {
    facilities_->CancelTimers();
}
