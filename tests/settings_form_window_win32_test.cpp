// The settings form's Windows window at the scales monitors come in: made at its monitor's, then
// moved (as the system tells it) to a monitor at 125 %, 150 % or 200 % and back, it takes the
// proposed place, its client area and each control grow with it, and no caption is cut off in
// the font it is drawn with.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config_ui/unit2_win32.h"
#include "engine/engine_state.h"
#include "platform/dpi.h"
#include "tests/dpi_change_win32.h"
#include "tests/registry_sandbox.h"
#include "tests/window_captions_win32.h"

namespace {

RECT PlaceInParent(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void ExpectPlace(HWND control, const ControlPlace& at, int dpi) {
    const RECT place = PlaceInParent(control);
    EXPECT_EQ(place.left, ScaleToDpi(at.Left, dpi)) << Text(control) << " at " << dpi;
    EXPECT_EQ(place.top, ScaleToDpi(at.Top, dpi)) << Text(control) << " at " << dpi;
    EXPECT_EQ(place.bottom - place.top, ScaleToDpi(at.Height, dpi))
        << Text(control) << " at " << dpi;
}

class FindCaption {
  public:
    FindCaption(HWND form, const char* caption) : caption_(caption) {
        EnumChildWindows(form, Visit, reinterpret_cast<LPARAM>(this));
    }
    HWND Found() const { return found_; }

  private:
    static BOOL CALLBACK Visit(HWND child, LPARAM self) {
        auto* find = reinterpret_cast<FindCaption*>(self);
        if (Text(child) == find->caption_) {
            find->found_ = child;
            return FALSE;
        }
        return TRUE;
    }
    std::string caption_;
    HWND found_ = nullptr;
};

/// The form's client area and every control at `dpi`, each caption fitting its control.
void ExpectLayout(HWND window, int dpi) {
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, ScaleToDpi(SettingsFormWidth, dpi)) << dpi;
    EXPECT_EQ(client.bottom, ScaleToDpi(SettingsFormHeight, dpi)) << dpi;

    const HWND preview = FindWindowExA(window, nullptr, "VennoraSurface", nullptr);
    ASSERT_NE(preview, nullptr);
    ExpectPlace(preview, DXDrawPlace, dpi);
    EXPECT_EQ(PlaceInParent(preview).right, ScaleToDpi(DXDrawPlace.Width, dpi));
    for (const CaptionedPlace& box : CheckBoxLayouts) {
        const HWND control = FindCaption(window, box.Caption).Found();
        ASSERT_NE(control, nullptr) << box.Caption;
        ExpectPlace(control, box.Place, dpi);
        // The box is drawn 13 pixels wide at 96 dpi, 4 pixels before the caption.
        ExpectCaptionFits(control, ScaleToDpi(13 + 4, dpi), dpi);
    }
    for (size_t i = 0; i < StaticTextLayouts.size(); ++i) {
        if (i == SizeStatusText) {
            continue;  // it takes the width its text needs
        }
        const HWND control = FindCaption(window, StaticTextLayouts[i].Caption).Found();
        ASSERT_NE(control, nullptr) << StaticTextLayouts[i].Caption;
        ExpectPlace(control, StaticTextLayouts[i].Place, dpi);
        ExpectCaptionFits(control, 0, dpi);
    }
    for (const CaptionedPlace& button : ButtonLayouts) {
        const HWND control = FindCaption(window, button.Caption).Found();
        ASSERT_NE(control, nullptr) << button.Caption;
        ExpectPlace(control, button.Place, dpi);
        ExpectCaptionFits(control, 0, dpi);
    }
}

// Made at the scale of its monitor, then moved (as the system tells it) to monitors at 125 %,
// 150 %, 200 % and 100 % and back to its own: it goes where the system proposes, at the size of
// its own layout, not at the proposed one.
TEST(SettingsFormWindow, ScalesWithItsMonitorAndCutsNoCaptionOff) {
    const PerMonitorAware aware;
    RegistrySandbox sandbox;
    const auto engine = std::make_unique<EngineState>();
    TForm2Window form(*engine);
    const HWND window = form.Handle();
    const int own = static_cast<int>(GetDpiForWindow(window));
    ASSERT_EQ(own, PrefixDpi()) << "the window is not made at the prefix's DPI";
    ExpectLayout(window, own);
    RECT made{};
    GetWindowRect(window, &made);

    int previous = own;
    size_t step = 0;
    for (const int dpi : ScalesEndingAt(own)) {
        const RECT suggested = SendDpiChanged(window, previous, dpi, ProposedPlaces[step++]);
        RECT frame{};
        GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, suggested.left) << dpi;
        EXPECT_EQ(frame.top, suggested.top) << dpi;
        ExpectLayout(window, dpi);
        previous = dpi;
    }
    // Back at the scale it was made for, it has the size it was made with.
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, made.right - made.left);
    EXPECT_EQ(frame.bottom - frame.top, made.bottom - made.top);
}

}  // namespace
