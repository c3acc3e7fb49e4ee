// The Windows frame timer's rate: the program's TDXTimer at the forms' 40 ms Interval on a window
// of its own for 10 s, with a frame handler that works for the given milliseconds; ticks per
// second, the spacing of the ticks and which timer woke it.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "platform/window_win32.h"
#include "present/dxtimer_win32.h"

namespace {

// The class is registered once per benchmark call and reused for each iteration's window.
constexpr const char* BenchClassName = "VennoraTimerBench";

/// The counts the window's messages and the ticks leave.
struct TimerRun {
    // Non-null only while the TDXTimer lives, so timer messages arriving outside that span go to
    // DefWindowProcA.
    TDXTimer* Timer = nullptr;
    int64_t HighResolutionWakeUps = 0;
    int64_t WindowTimerWakeUps = 0;
};

LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // USERDATA is 0 until SetWindowLongPtrA runs, so messages sent during CreateWindowExA get
    // default handling.
    auto* run = reinterpret_cast<TimerRun*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (run != nullptr && run->Timer != nullptr &&
        (message == WM_TIMER || message == TDXTimer::WakeUpMessage)) {
        // Counts which source woke the timer before handing the message on: WM_TIMER or the
        // timer's own wake-up message.
        ++(message == WM_TIMER ? run->WindowTimerWakeUps : run->HighResolutionWakeUps);
        run->Timer->HandleMessage(message, wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

double CounterSeconds() {
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void BM_TimerRate(benchmark::State& state) {
    // state.range(0) is in milliseconds, so the Arg of 25 gives 0.025 s of work per frame.
    const double frameWork = static_cast<double>(state.range(0)) / 1000;
    constexpr double RunSeconds = 10;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = BenchWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = BenchClassName;
    RegisterClassA(&windowClass);
    for (auto _ : state) {
        TimerRun run;
        const OwnedWindow window(CreateWindowExA(0, BenchClassName, "Timer", WS_POPUP, 0, 0, 100,
                                                 100, nullptr, nullptr, windowClass.hInstance,
                                                 nullptr));
        SetWindowLongPtrA(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&run));
        int64_t ticks = 0;
        double first = 0;
        double last = 0;
        // Starts at the full run length so the first real gap between ticks replaces it.
        double closest = RunSeconds;
        double widest = 0;
        {
            TDXTimer timer(window.get());
            run.Timer = &timer;
            timer.Interval = 40;
            timer.ActiveOnly = false;
            const double begun = CounterSeconds();
            timer.OnTimer = [&](TCustomDXTimer*, int32_t) {
                const double now = CounterSeconds();
                // The first tick only sets the start; gaps are measured from the second tick on.
                if (ticks > 0) {
                    closest = std::min(closest, now - last);
                    widest = std::max(widest, now - last);
                } else {
                    first = now;
                }
                ++ticks;
                last = now;
                // Busy-waits so that each handler call takes the given work time, as a drawing
                // frame would.
                while (CounterSeconds() - now < frameWork) {
                }
                // Once 10 s have passed since Begin, PostQuitMessage makes GetMessageA return 0
                // and the loop ends.
                if (now - begun >= RunSeconds) {
                    PostQuitMessage(0);
                }
            };
            timer.Begin();
            MSG message{};
            while (GetMessageA(&message, nullptr, 0, 0) > 0) {
                DispatchMessageA(&message);
            }
            // Cleared before the timer is destroyed at the end of this scope, so later messages
            // cannot reach the freed timer.
            run.Timer = nullptr;
        }
        // The rate counts intervals, not ticks: 251 ticks spread over 10.0 s gives 250 / 10 = 25
        // per second, as a 40 ms interval would.
        state.counters["ticks_per_second"] = static_cast<double>(ticks - 1) / (last - first);
        state.counters["closest_ms"] = closest * 1000;
        state.counters["widest_ms"] = widest * 1000;
        state.counters["high_resolution_wakeups"] = static_cast<double>(run.HighResolutionWakeUps);
        state.counters["window_timer_wakeups"] = static_cast<double>(run.WindowTimerWakeUps);
    }
}
// Each Arg is one 10 s run measured in wall time: 0 ms for an idle handler, 25 ms for a loaded
// one.
BENCHMARK(BM_TimerRate)->Arg(0)->Arg(25)->ArgName("frame_ms")->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
