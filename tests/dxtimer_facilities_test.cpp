// The frame timer on a system's timing facilities, run on a simulated Windows machine whose tick
// count and window timer keep the default 15.625 ms system tick: the clock and the wake-ups it
// chooses give 25 ticks a second at a 40 ms Interval, within the timer's rules, and it rests
// while nothing can be seen.
#include "present/dxtimer_facilities.h"

#include "present/display_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

/// Microseconds of simulated time.
using Microseconds = uint64_t;
constexpr Microseconds SystemTick = 15625;
constexpr Microseconds Second = 1000000;
constexpr uint64_t CounterFrequency = 10000000;
/// How late the high-resolution timer wakes the timer, unless a test says otherwise.
constexpr Microseconds HighResolutionLatency = 500;
/// One step of the timer's clock, the performance counter's milliseconds.
constexpr Microseconds ClockStep = 1000;
/// How long the frame handler works.
constexpr Microseconds FrameWork = 12000;

/// A default Windows machine: the tick count and the window timer move in system ticks, while a
/// performance counter at 10 MHz and a high-resolution timer that wakes the timer Lateness late
/// may be offered. Time stands still except where the run moves it.
class SimulatedMachine final : public TimerFacilities {
  public:
    SimulatedMachine(bool counter, bool highResolutionTimer)
        : counter_(counter), highResolutionTimer_(highResolutionTimer) {}

    uint32_t TickCount() override {
        return Read(static_cast<uint32_t>(Now / SystemTick * SystemTick / 1000));
    }
    uint64_t CounterFrequency() override { return counter_ ? ::CounterFrequency : 0; }
    uint64_t Counter() override {
        Read(static_cast<uint32_t>(Now / 1000));
        return Now * (::CounterFrequency / Second);
    }
    bool SetHighResolutionTimer(uint64_t microseconds) override {
        if (!highResolutionTimer_) {
            return false;
        }
        highResolutionDue_ = Now + microseconds + Lateness;
        return true;
    }
    void SetWindowTimer(uint32_t milliseconds) override {
        // At least USER_TIMER_MINIMUM, expiring on the first system tick at or after the wait.
        const Microseconds due = Now + Microseconds{std::max<uint32_t>(milliseconds, 10)} * 1000;
        windowDue_ = (due + SystemTick - 1) / SystemTick * SystemTick;
    }
    void CancelTimers() override {
        highResolutionDue_.reset();
        windowDue_.reset();
    }

    bool Armed() const { return highResolutionDue_ || windowDue_; }

    /// Wakes `timer` at each expiry up to `end`, then stands at `end`.
    void RunUntil(Microseconds end, TCustomDXTimer& timer) {
        while (Armed()) {
            const Microseconds due =
                std::min(highResolutionDue_.value_or(end + 1), windowDue_.value_or(end + 1));
            if (due > end) {
                break;
            }
            Now = std::max(Now, due);
            (highResolutionDue_ == due ? highResolutionDue_ : windowDue_).reset();
            timer.Check();
        }
        Now = std::max(Now, end);
    }

    Microseconds Now = 0;
    /// How late the high-resolution timer wakes the timer.
    Microseconds Lateness = HighResolutionLatency;
    /// The timer's last reading of its clock, in ms, and when it was taken.
    uint32_t LastReading = 0;
    Microseconds LastReadingAt = 0;

  private:
    uint32_t Read(uint32_t milliseconds) {
        LastReading = milliseconds;
        LastReadingAt = Now;
        return milliseconds;
    }

    bool counter_;
    bool highResolutionTimer_;
    std::optional<Microseconds> highResolutionDue_;
    std::optional<Microseconds> windowDue_;
};

/// One tick: when it was checked (simulated time and the timer's own clock) and its LagCount.
struct Tick {
    Microseconds At;
    uint32_t Clock;
    int32_t LagCount;
};

/// The timer as the Windows program sets it up (Interval 40, ActiveOnly), on a simulated machine,
/// with a frame handler that takes FrameWork, and the ticks it made.
class TimerOnMachine {
  public:
    TimerOnMachine(bool counter, bool highResolutionTimer) {
        auto owned = std::make_unique<SimulatedMachine>(counter, highResolutionTimer);
        Machine = owned.get();
        // Neither on a system tick nor on a millisecond.
        Machine->Now = 3 * Second + 7321;
        Timer = std::make_unique<TSystemDXTimer>(std::move(owned));
        Timer->Interval = 40;
        Timer->OnTimer = [this](TCustomDXTimer*, int32_t lagCount) {
            Ticks.push_back({Machine->LastReadingAt, Machine->LastReading, lagCount});
            Machine->Now += FrameWork + (Ticks.size() == StallAt ? StallWork : 0);
        };
        Timer->SetApplicationActive(true);
    }

    /// Ticks per second checked in [from, from + span).
    double Rate(Microseconds from, Microseconds span) const {
        const auto count = std::count_if(Ticks.begin(), Ticks.end(), [&](const Tick& tick) {
            return tick.At >= from && tick.At < from + span;
        });
        return static_cast<double>(count) * Second / static_cast<double>(span);
    }

    /// Expects no two ticks closer than the Interval on the timer's own clock.
    void ExpectIntervalKept() const {
        for (size_t i = 1; i < Ticks.size(); ++i) {
            EXPECT_GE(Ticks[i].Clock - Ticks[i - 1].Clock, 40u) << "tick " << i;
        }
    }

    /// Expects no two ticks checked in [from, to) further apart than `gap`.
    void ExpectNoGapOver(Microseconds gap, Microseconds from, Microseconds to) const {
        for (size_t i = 1; i < Ticks.size(); ++i) {
            if (Ticks[i - 1].At >= from && Ticks[i].At < to) {
                EXPECT_LE(Ticks[i].At - Ticks[i - 1].At, gap) << "tick " << i;
            }
        }
    }

    SimulatedMachine* Machine;
    std::unique_ptr<TSystemDXTimer> Timer;
    std::vector<Tick> Ticks;
    /// The handler of this tick (1 = the first) takes StallWork more.
    size_t StallAt = 0;
    Microseconds StallWork = 0;
};

struct MachineCase {
    const char* Name;
    bool Counter;
    bool HighResolutionTimer;
    /// Ticks per second at a 40 ms Interval.
    double Rate;
};

void PrintTo(const MachineCase& machine, std::ostream* out) {
    *out << machine.Name;
}

class OnMachine : public testing::TestWithParam<MachineCase> {};

TEST_P(OnMachine, TicksAtTheRateItsClockAndTimersAllow) {
    const MachineCase& machine = GetParam();
    TimerOnMachine run(machine.Counter, machine.HighResolutionTimer);
    const Microseconds start = run.Machine->Now;
    run.Machine->RunUntil(start + 12 * Second, *run.Timer);
    EXPECT_NEAR(run.Rate(start + Second, 10 * Second), machine.Rate, 0.1);
    run.ExpectIntervalKept();
    for (const Tick& tick : run.Ticks) {
        EXPECT_EQ(tick.LagCount, 1);
    }
}

// Without one of the precise facilities a tick waits for a system tick: three of them, 46.875 ms,
// after the last one. Without both, the tick count also misses the frame's work, so that the wait
// after it ends one system tick later still.
INSTANTIATE_TEST_SUITE_P(
    TimerFacilities, OnMachine,
    testing::Values(MachineCase{"CounterAndHighResolutionTimer", true, true, 25.0},
                    MachineCase{"CounterOnly", true, false, 1000 / 46.875},
                    MachineCase{"HighResolutionTimerOnly", false, true, 1000 / 46.875},
                    MachineCase{"Neither", false, false, 1000 / 62.5}),
    [](const testing::TestParamInfo<MachineCase>& info) { return info.param.Name; });

class WithLateWakeUps : public testing::TestWithParam<Microseconds> {};

// A loaded machine, or Wine, wakes the timer late: 25 ticks a second and at most a step of the
// clock more than the Interval between two ticks all the same, from the first tick on.
TEST_P(WithLateWakeUps, TicksAtTheIntervalAndNoLater) {
    TimerOnMachine run(true, true);
    run.Machine->Lateness = GetParam();
    const Microseconds start = run.Machine->Now;
    run.Machine->RunUntil(start + 12 * Second, *run.Timer);
    EXPECT_NEAR(run.Rate(start + Second, 10 * Second), 25.0, 0.1);
    run.ExpectNoGapOver(40 * 1000 + ClockStep, start, run.Machine->Now);
    run.ExpectIntervalKept();
    for (const Tick& tick : run.Ticks) {
        EXPECT_EQ(tick.LagCount, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(HighResolutionTimer, WithLateWakeUps,
                         testing::Values(0, 500, 1000, 2000, 5000),
                         [](const testing::TestParamInfo<Microseconds>& info) {
                             return "Late" + std::to_string(info.param) + "us";
                         });

// When the delay changes, the aim follows it within a second: a shorter one wakes the timer
// early, and it waits again rather than tick early.
TEST(TSystemDXTimer, FollowsAChangingWakeUpDelay) {
    TimerOnMachine run(true, true);
    const Microseconds start = run.Machine->Now;
    Microseconds from = start;
    for (const Microseconds lateness : {5000, 0, 3000, 1000}) {
        run.Machine->Lateness = lateness;
        run.Machine->RunUntil(from + 3 * Second, *run.Timer);
        EXPECT_NEAR(run.Rate(from + Second, 2 * Second), 25.0, 0.5) << lateness;
        run.ExpectNoGapOver(40 * 1000 + ClockStep, from + Second, from + 3 * Second);
        from += 3 * Second;
    }
    run.ExpectIntervalKept();
}

TEST(TSystemDXTimer, AfterASlowFrameTicksOnceWithItsLagAndThenKeepsTheRate) {
    TimerOnMachine run(true, true);
    run.StallAt = 20;
    run.StallWork = 150000;
    const Microseconds start = run.Machine->Now;
    run.Machine->RunUntil(start + 4 * Second, *run.Timer);
    ASSERT_GT(run.Ticks.size(), 21u);
    // The tick after the slow one comes with the window timer's first wake-up, and no burst makes
    // up for it.
    EXPECT_LE(run.Ticks[20].At - run.Ticks[19].At, FrameWork + run.StallWork + 2 * SystemTick);
    EXPECT_GE(run.Ticks[20].LagCount, 4);
    for (size_t i = 21; i < run.Ticks.size(); ++i) {
        EXPECT_EQ(run.Ticks[i].LagCount, 1) << "tick " << i;
    }
    run.ExpectIntervalKept();
    EXPECT_NEAR(run.Rate(run.Ticks[20].At + 1, 2 * Second), 25.0, 0.5);
}

TEST(TSystemDXTimer, InactiveApplicationLeavesNoTimerArmedAndResumesAtTheRate) {
    TimerOnMachine run(true, true);
    const Microseconds start = run.Machine->Now;
    run.Machine->RunUntil(start + Second, *run.Timer);
    run.Timer->SetApplicationActive(false);
    EXPECT_FALSE(run.Machine->Armed());
    const size_t ticksBefore = run.Ticks.size();
    run.Machine->RunUntil(start + 3 * Second, *run.Timer);
    EXPECT_EQ(run.Ticks.size(), ticksBefore);
    run.Timer->SetApplicationActive(true);
    const uint32_t reactivated = run.Machine->LastReading;
    run.Machine->RunUntil(start + 5 * Second, *run.Timer);
    ASSERT_GT(run.Ticks.size(), ticksBefore);
    EXPECT_EQ(run.Ticks[ticksBefore].Clock - reactivated, 40u);
    EXPECT_NEAR(run.Rate(start + 3 * Second, 2 * Second), 25.0, 0.5);
    run.ExpectIntervalKept();
}

/// What makes the picture unseen, as a system's adapter reports it to the watch.
struct UnseenCase {
    const char* Name;
    void (*Hide)(DisplayWatch&);
    void (*Show)(DisplayWatch&);
};

void PrintTo(const UnseenCase& c, std::ostream* out) {
    *out << c.Name;
}

class WhileUnseen : public testing::TestWithParam<UnseenCase> {};

// The watch drives the timer as the full-screen form connects them: while nothing can be seen no
// timer stays armed (nothing wakes the program), and the first tick after comes one Interval after
// the picture is seen again.
TEST_P(WhileUnseen, TheTimerRestsWithNothingArmedAndResumesWithinOneInterval) {
    TimerOnMachine run(true, true);
    DisplayWatch watch;
    watch.SetWindows({0x1200007, 0x1400003});
    watch.OnChange = [&run](bool unseen) { run.Timer->SetResting(unseen); };
    const Microseconds start = run.Machine->Now;
    run.Machine->RunUntil(start + Second, *run.Timer);
    GetParam().Hide(watch);
    EXPECT_TRUE(run.Timer->Resting());
    EXPECT_FALSE(run.Machine->Armed());
    const size_t ticksBefore = run.Ticks.size();
    run.Machine->RunUntil(start + 60 * Second, *run.Timer);
    EXPECT_EQ(run.Ticks.size(), ticksBefore);
    GetParam().Show(watch);
    EXPECT_FALSE(run.Timer->Resting());
    const uint32_t shown = run.Machine->LastReading;
    run.Machine->RunUntil(start + 62 * Second, *run.Timer);
    ASSERT_GT(run.Ticks.size(), ticksBefore);
    EXPECT_EQ(run.Ticks[ticksBefore].Clock - shown, 40u);
    EXPECT_NEAR(run.Rate(start + 60 * Second, 2 * Second), 25.0, 0.5);
    run.ExpectIntervalKept();
}

INSTANTIATE_TEST_SUITE_P(
    DisplayWatch, WhileUnseen,
    testing::Values(UnseenCase{"DisplayAsleep", [](DisplayWatch& w) { w.SetDisplayAsleep(true); },
                               [](DisplayWatch& w) { w.SetDisplayAsleep(false); }},
                    UnseenCase{"EveryWindowCovered",
                               [](DisplayWatch& w) {
                                   w.SetWindowCovered(0x1200007, true);
                                   w.SetWindowCovered(0x1400003, true);
                               },
                               [](DisplayWatch& w) { w.SetWindowCovered(0x1400003, false); }},
                    UnseenCase{"CoveredWindowsOfAMonitorUnplugged",
                               [](DisplayWatch& w) {
                                   w.SetWindowCovered(0x1200007, true);
                                   w.SetWindows({0x1200007});
                               },
                               [](DisplayWatch& w) {
                                   w.SetWindows({0x1200007, 0x1600001});
                               }}),
    [](const testing::TestParamInfo<UnseenCase>& info) { return info.param.Name; });

TEST(TSystemDXTimer, PartlyCoveredOrOneMonitorCoveredKeepsTicking) {
    TimerOnMachine run(true, true);
    DisplayWatch watch;
    watch.SetWindows({1, 2});
    watch.OnChange = [&run](bool unseen) { run.Timer->SetResting(unseen); };
    watch.SetWindowCovered(1, true);
    const Microseconds start = run.Machine->Now;
    run.Machine->RunUntil(start + 2 * Second, *run.Timer);
    EXPECT_FALSE(run.Timer->Resting());
    EXPECT_NEAR(run.Rate(start, 2 * Second), 25.0, 0.5);
}

TEST(CounterReading, WholeMillisecondsWrappingAt32BitsAndMicrosecondsIntoTheLast) {
    struct Case {
        uint64_t Count;
        uint64_t Frequency;
        uint32_t Milliseconds;
        uint32_t Microseconds;
    };
    const Case cases[] = {
        {0, CounterFrequency, 0, 0},
        {CounterFrequency * 3 + 12345, CounterFrequency, 3001, 234},
        {1234567, 3579545, 344, 894},
        {3579544, 3579545, 999, 999},
        {(uint64_t{1} << 32) + 5, 1000, 5, 0},
        // A count whose product with 1000 would not fit in 64 bits: 10^11 s, 10^14 ms.
        {1000000000000000000, CounterFrequency,
         static_cast<uint32_t>(100000000000000 % (uint64_t{1} << 32)), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CounterMilliseconds(c.Count, c.Frequency), c.Milliseconds) << c.Count;
        EXPECT_EQ(MicrosecondsIntoMillisecond(c.Count, c.Frequency), c.Microseconds) << c.Count;
    }
}

}  // namespace
