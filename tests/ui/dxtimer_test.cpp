// The frame timer's rules against a clock the test sets: no tick closer than Interval, no
// catch-up, LagCount, the frame rate, activation; and ticks from a real event loop.
#include "present/dxtimer_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/clock.h"

namespace {

/// Widget tests run without a display; ctest asks for that too, this covers a direct run.
bool UseOffscreenPlatform() {
    return setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
}

TEST(CheckTick, LateCheckFiresOnceWithLagAndMovesTheReference) {
    TimerTickState state;
    EXPECT_EQ(CheckTick(state, 39, 40), 0);
    EXPECT_EQ(CheckTick(state, 100, 40), 2);
    EXPECT_EQ(state.LastTick, 100u);
    EXPECT_EQ(MillisecondsUntilDue(state, 100, 40), 40u);
    EXPECT_EQ(CheckTick(state, 139, 40), 0);
    EXPECT_EQ(MillisecondsUntilDue(state, 139, 40), 1u);
    EXPECT_EQ(CheckTick(state, 140, 40), 1);
}

TEST(CheckTick, IntervalsOfZeroOrLessTickOnEveryCheck) {
    for (int32_t interval : {0, -5}) {
        TimerTickState state;
        state.LastTick = 10;
        EXPECT_EQ(CheckTick(state, 10, interval), 1) << interval;
        EXPECT_EQ(CheckTick(state, 17, interval), 7) << interval;
        EXPECT_EQ(MillisecondsUntilDue(state, 17, interval), 0u) << interval;
    }
}

TEST(CheckTick, ClockWrapIsHarmless) {
    TimerTickState state;
    state.LastTick = 0xFFFFFFF0u;
    EXPECT_EQ(CheckTick(state, 0x17u, 40), 0);
    EXPECT_EQ(CheckTick(state, 0x18u, 40), 1);
}

TEST(CheckTick, FrameRateCountsTicksPerSecond) {
    TimerTickState state;
    for (uint32_t now = 40; now <= 1000; now += 40) {
        EXPECT_EQ(CheckTick(state, now, 40), 1);
    }
    EXPECT_EQ(state.FrameRate, 25);
    EXPECT_EQ(state.FrameCount, 0);
    EXPECT_EQ(state.FrameRateStart, 1000u);
}

/// A timer on a clock the test moves, with the ticks it made.
class TimerOnFakeClock : public testing::Test {
  protected:
    TimerOnFakeClock() {
        timer = std::make_unique<TDXTimer>(nullptr, [this] { return now; });
        timer->Interval = 40;
        timer->OnTimer = [this](TCustomDXTimer* sender, int32_t lagCount) {
            EXPECT_EQ(sender, timer.get());
            ticks.push_back({now, lagCount});
        };
        timer->SetApplicationActive(true);
    }

    void CheckAt(uint32_t time) {
        now = time;
        timer->Check();
    }

    struct Tick {
        uint32_t Time;
        int32_t LagCount;
        bool operator==(const Tick&) const = default;
    };

    bool offscreen = UseOffscreenPlatform();
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    uint32_t now = 1000;
    std::unique_ptr<TDXTimer> timer;
    std::vector<Tick> ticks;
};

TEST_F(TimerOnFakeClock, LateCheckFiresOnceAndTheNextIsDueAnIntervalLater) {
    CheckAt(1100);
    CheckAt(1100);
    CheckAt(1139);
    CheckAt(1140);
    EXPECT_EQ(ticks, (std::vector<Tick>{{1100, 2}, {1140, 1}}));
}

TEST_F(TimerOnFakeClock, ReenablingLaterMakesNoBurst) {
    timer->SetEnabled(false);
    EXPECT_FALSE(timer->Installed());
    CheckAt(6000);
    EXPECT_TRUE(ticks.empty());
    timer->SetEnabled(true);
    CheckAt(6000);
    CheckAt(6039);
    CheckAt(6040);
    CheckAt(6040);
    EXPECT_EQ(ticks, (std::vector<Tick>{{6040, 1}}));
}

TEST_F(TimerOnFakeClock, NoTicksWhileInactiveAndTheFirstAnIntervalAfterReactivation) {
    timer->SetApplicationActive(false);
    EXPECT_FALSE(timer->Installed());
    CheckAt(3000);
    CheckAt(5000);
    EXPECT_TRUE(ticks.empty());
    now = 7000;
    timer->SetApplicationActive(true);
    CheckAt(7039);
    CheckAt(7040);
    EXPECT_EQ(ticks, (std::vector<Tick>{{7040, 1}}));
}

TEST_F(TimerOnFakeClock, ActivationChangesNothingWithoutActiveOnly) {
    timer->ActiveOnly = false;
    timer->SetApplicationActive(false);
    EXPECT_TRUE(timer->Installed());
    CheckAt(1040);
    timer->SetApplicationActive(true);
    CheckAt(1080);
    EXPECT_EQ(ticks, (std::vector<Tick>{{1040, 1}, {1080, 1}}));
}

TEST(TDXTimer, EventLoopTicksNoCloserThanTheInterval) {
    UseOffscreenPlatform();
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    // The times compared are the clock readings the timer itself decides by: a reading taken in
    // the handler would come a little after the check and could make two ticks look closer.
    uint32_t lastReading = 0;
    TDXTimer timer(nullptr, [&] { return lastReading = GetTickCount(); });
    timer.Interval = 30;
    timer.ActiveOnly = false;
    timer.SetEnabled(true);
    std::vector<uint32_t> times;
    timer.OnTimer = [&](TCustomDXTimer*, int32_t lagCount) {
        EXPECT_GE(lagCount, 1);
        times.push_back(lastReading);
        if (times.size() == 4) {
            timer.SetEnabled(false);
            QApplication::quit();
        }
    };
    const uint32_t enabled = lastReading;
    QApplication::exec();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_GE(times[0] - enabled, 30u);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 30u);
    }
}

}  // namespace
