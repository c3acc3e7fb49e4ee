// The display watch on Windows: GUID_CONSOLE_DISPLAY_STATE through
// RegisterPowerSettingNotification, off or on (dimmed counts as on).
#include "present/display_watch_win32.h"

#include <cstring>

#include "present/display_watch.h"

namespace {

/// The power setting of the console display's state (Windows 8 and later): a DWORD, 0 off, 1 on,
/// 2 dimmed.
constexpr GUID ConsoleDisplayState{
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

}  // namespace

DisplayPowerNotification::DisplayPowerNotification(HWND window, DisplayWatch& watch)
    : watch_(watch),
      registration_(RegisterPowerSettingNotification(window, &ConsoleDisplayState,
                                                     DEVICE_NOTIFY_WINDOW_HANDLE)) {}

bool DisplayPowerNotification::HandleMessage(WPARAM wParam, LPARAM lParam) {
    if (wParam != PBT_POWERSETTINGCHANGE || lParam == 0) {
        return false;
    }
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    if (!IsEqualGUID(setting->PowerSetting, ConsoleDisplayState) ||
        setting->DataLength < sizeof(DWORD)) {
        return false;
    }
    DWORD state = 0;
    std::memcpy(&state, setting->Data, sizeof(state));
    watch_.SetDisplayAsleep(ConsoleDisplayAsleep(state));
    return true;
}
