// The frame timer on Windows: the system's timing facilities for the shared timer (the
// performance counter, a high-resolution waitable timer with its waiter thread, the window
// timer), and activation from the foreground window's process, then WM_ACTIVATEAPP.
#include "present/dxtimer_win32.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <type_traits>

namespace {

/// CreateWaitableTimerExW's flag for a timer that keeps its time finer than the system tick;
/// systems before Windows 10 1803 refuse it.
constexpr DWORD CreateWaitableTimerHighResolution = 0x00000002;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

class WindowsTimerFacilities final : public TimerFacilities {
  public:
    explicit WindowsTimerFacilities(HWND window);
    ~WindowsTimerFacilities() override;
    WindowsTimerFacilities(const WindowsTimerFacilities&) = delete;
    WindowsTimerFacilities& operator=(const WindowsTimerFacilities&) = delete;

    uint32_t TickCount() override { return GetTickCount(); }
    uint64_t CounterFrequency() override;
    uint64_t Counter() override;
    bool SetHighResolutionTimer(uint64_t microseconds) override;
    void SetWindowTimer(uint32_t milliseconds) override;
    void CancelTimers() override;

  private:
    /// The waiter thread: one WakeUpMessage per expiry of the timer, until `stop_` is set.
    void Wait();

    HWND window_;
    OwnedHandle highResolutionTimer_;
    OwnedHandle stop_;
    std::thread waiter_;
};

WindowsTimerFacilities::WindowsTimerFacilities(HWND window)
    : window_(window),
      highResolutionTimer_(CreateWaitableTimerExW(
          nullptr, nullptr, CreateWaitableTimerHighResolution, TIMER_ALL_ACCESS)) {
    if (!highResolutionTimer_) {
        return;  // the window timer serves alone
    }
    stop_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!stop_) {
        highResolutionTimer_.reset();
        return;
    }
    waiter_ = std::thread([this] { Wait(); });
}

WindowsTimerFacilities::~WindowsTimerFacilities() {
    if (waiter_.joinable()) {
        SetEvent(stop_.get());
        waiter_.join();
    }
}

void WindowsTimerFacilities::Wait() {
    // Its wake-up is the frame's start: it should not wait for a time slice behind other work.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    const HANDLE handles[] = {highResolutionTimer_.get(), stop_.get()};
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) {
        PostMessageA(window_, TDXTimer::WakeUpMessage, 0, 0);
    }
}

uint64_t WindowsTimerFacilities::CounterFrequency() {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) ? static_cast<uint64_t>(frequency.QuadPart) : 0;
}

uint64_t WindowsTimerFacilities::Counter() {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return static_cast<uint64_t>(count.QuadPart);
}

bool WindowsTimerFacilities::SetHighResolutionTimer(uint64_t microseconds) {
    if (!waiter_.joinable()) {
        return false;
    }
    // Relative due times are negative, in 100 ns units.
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(microseconds) * 10;
    return SetWaitableTimer(highResolutionTimer_.get(), &due, 0, nullptr, nullptr, FALSE) != 0;
}

void WindowsTimerFacilities::SetWindowTimer(uint32_t milliseconds) {
    // The system's timers fire no sooner than USER_TIMER_MINIMUM anyway.
    SetTimer(window_, TDXTimer::TimerId, std::max<UINT>(milliseconds, USER_TIMER_MINIMUM), nullptr);
}

void WindowsTimerFacilities::CancelTimers() {
    KillTimer(window_, TDXTimer::TimerId);
    if (highResolutionTimer_) {
        CancelWaitableTimer(highResolutionTimer_.get());
    }
}

}  // namespace

TDXTimer::TDXTimer(HWND window)
    : TSystemDXTimer(std::make_unique<WindowsTimerFacilities>(window)) {}

TDXTimer::~TDXTimer() {
    CancelWakeUp();
}

void TDXTimer::Begin() {
    DWORD process = 0;
    const HWND foreground = GetForegroundWindow();
    Start(foreground != nullptr && GetWindowThreadProcessId(foreground, &process) != 0 &&
          process == GetCurrentProcessId());
}

void TDXTimer::HandleMessage(UINT message, WPARAM wParam) {
    if ((message == WM_TIMER && wParam == TimerId) || message == WakeUpMessage) {
        Check();
    } else if (message == WM_ACTIVATEAPP) {
        SetApplicationActive(wParam != FALSE);
    }
}
