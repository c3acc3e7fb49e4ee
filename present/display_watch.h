// Whether anybody can see the saver: the display's power state and whether every one of its
// windows is fully covered. The rule lives here; each system's adapter reports what it learns.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

/// A window as its system names it (an X11 window id, an HWND's value).
using WatchedWindow = uint64_t;

/// How often an adapter that has to ask for the display's power state asks, in milliseconds.
constexpr int32_t DisplayPowerPollInterval = 1000;

/// Follows what makes the saver's picture unseen. Starts awake, with no windows.
class DisplayWatch {
  public:
    /// The display went to sleep or woke up.
    void SetDisplayAsleep(bool asleep);
    /// The windows that show the picture now. Windows known before keep their cover; new ones
    /// count as seen until told otherwise.
    void SetWindows(const std::vector<WatchedWindow>& windows);
    /// Whether a window is fully covered by others now. A window not shown is ignored.
    void SetWindowCovered(WatchedWindow window, bool covered);

    /// Whether nothing drawn can be seen: the display asleep, or every window (at least one)
    /// fully covered.
    bool Unseen() const { return unseen_; }
    bool Watches(WatchedWindow window) const { return covered_.count(window) != 0; }
    /// Called whenever Unseen changes, with its new value.
    std::function<void(bool unseen)> OnChange;

  private:
    void Update();

    bool asleep_ = false;
    std::map<WatchedWindow, bool> covered_;
    bool unseen_ = false;
};

/// The X11 DPMS extension's answer: whether the server has the extension, whether DPMS is
/// enabled, and its power level (0 on, 1 standby, 2 suspend, 3 off).
struct DpmsReading {
    bool ExtensionPresent = false;
    bool Enabled = false;
    uint16_t PowerLevel = 0;
};

/// Whether the display sleeps: DPMS enabled at standby, suspend or off. A server without the
/// extension, DPMS disabled, or a level this rule does not know, mean awake.
bool DisplayAsleep(const DpmsReading& reading);

/// Whether the display sleeps by the console display state Windows reports (0 off, 1 on,
/// 2 dimmed): only when off; a dimmed display still shows the picture.
bool ConsoleDisplayAsleep(uint32_t state);
