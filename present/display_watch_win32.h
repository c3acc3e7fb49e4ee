// The display watch on Windows: the console display's power state, which the system sends a
// window that registered for it.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

class DisplayWatch;

/// While it lives, `window` receives WM_POWERBROADCAST for the console display's state (at once
/// with the present state, then on every change), and hands them to HandleMessage.
class DisplayPowerNotification {
  public:
    /// `window` and `watch` outlive the notification.
    DisplayPowerNotification(HWND window, DisplayWatch& watch);

    /// The window's WM_POWERBROADCAST: tells the watch whether the display is off. True when
    /// it was the display's state (the message is then answered TRUE).
    bool HandleMessage(WPARAM wParam, LPARAM lParam);

  private:
    struct Unregister {
        void operator()(HPOWERNOTIFY notify) const { UnregisterPowerSettingNotification(notify); }
    };

    DisplayWatch& watch_;
    std::unique_ptr<std::remove_pointer_t<HPOWERNOTIFY>, Unregister> registration_;
};
