// The display watch's Windows adapter: the console display's state from WM_POWERBROADCAST, off
// sleeping, on and dimmed awake, other messages and settings passed on.
#include "present/display_watch_win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "present/display_watch.h"

namespace {

/// GUID_CONSOLE_DISPLAY_STATE, as documented.
constexpr GUID ConsoleDisplayState{
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
/// GUID_ACDC_POWER_SOURCE, another power setting.
constexpr GUID PowerSource{
    0x5d3e9a59, 0xe9d5, 0x4b00, {0xa6, 0xbd, 0xff, 0x34, 0xff, 0x51, 0x65, 0x48}};

/// A POWERBROADCAST_SETTING with a DWORD of data, as the system passes it in lParam.
class Setting {
  public:
    Setting(const GUID& guid, DWORD value, DWORD length = sizeof(DWORD))
        : bytes_(sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)) {
        auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes_.data());
        setting->PowerSetting = guid;
        setting->DataLength = length;
        std::memcpy(setting->Data, &value, sizeof(value));
    }
    LPARAM Param() { return reinterpret_cast<LPARAM>(bytes_.data()); }

  private:
    std::vector<unsigned char> bytes_;
};

class PowerWindow : public testing::Test {
  protected:
    PowerWindow()
        : window_(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr)),
          notification_(window_, watch_) {}
    ~PowerWindow() override { DestroyWindow(window_); }

    bool Send(WPARAM wParam, Setting setting) {
        return notification_.HandleMessage(wParam, setting.Param());
    }

    HWND window_;
    DisplayWatch watch_;
    DisplayPowerNotification notification_;
};

TEST_F(PowerWindow, OffSleepsAndOnOrDimmedWakes) {
    struct Step {
        DWORD State;
        bool Asleep;
    };
    // Dimmed, then off, then on again; off, then dimmed (woken into the dimmed state).
    for (const Step& step :
         {Step{2, false}, Step{0, true}, Step{1, false}, Step{0, true}, Step{2, false}}) {
        EXPECT_TRUE(Send(PBT_POWERSETTINGCHANGE, Setting(ConsoleDisplayState, step.State)));
        EXPECT_EQ(watch_.Unseen(), step.Asleep) << "state " << step.State;
    }
}

TEST_F(PowerWindow, OtherMessagesAndSettingsAreNotTheDisplays) {
    EXPECT_FALSE(Send(PBT_POWERSETTINGCHANGE, Setting(PowerSource, 0)));
    EXPECT_FALSE(Send(PBT_APMRESUMEAUTOMATIC, Setting(ConsoleDisplayState, 0)));
    EXPECT_FALSE(Send(PBT_POWERSETTINGCHANGE, Setting(ConsoleDisplayState, 0, 0)));
    EXPECT_FALSE(notification_.HandleMessage(PBT_POWERSETTINGCHANGE, 0));
    EXPECT_FALSE(watch_.Unseen());
}

}  // namespace
