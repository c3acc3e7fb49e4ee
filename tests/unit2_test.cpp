// Settings form rules without a display: creation on different screens, the slider and check
// box positioning rules, the handlers and the rebuilds they ask for, saving, Escape and
// closing, the still and the save dialog it opens, the preview frame.
#include "config_ui/unit2.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "platform/registry.h"
#include "platform/screen_metrics.h"
#include "tests/control_changes.h"
#include "tests/form_test_support.h"

namespace {

/// The form's controls as far as the rules can see them.
class FakeView : public TForm2View {
  public:
    // Every slot starts at -1 so that a slider the form never showed can be told apart from one
    // shown at position 0; the tests check for -1 after creation.
    FakeView() { Shown.fill(-1); }

    // Keeps only the last position per slider but counts every call, so a test can take the
    // difference of ShowCount to see whether exactly one show or none happened.
    void ShowTrackBarPosition(TrackBarIndex index, int32_t position) override {
        Shown[index] = position;
        ++ShowCount;
    }
    void ShowCheckBoxChecked(CheckBoxIndex index, bool checked) override {
        Checked[index] = checked;
    }
    void ShowSizeStatus(const std::string& text) override { Status = text; }
    // Only the message text is kept; the surface test expects exactly one entry, with the message
    // the fake surface gives.
    void ShowError(const std::exception& error) override { Errors.push_back(error.what()); }
    // Logs each busy switch in order; showing a still is expected to give true and then false.
    void ShowBusy(bool busy) override { BusyLog.push_back(busy); }
    // Keeps the address of the counter the link refers to, so a test can check that the dialog got
    // the form's own counter. It also notes whether the preview timer was still running when the
    // dialog opened.
    void OpenSaveDialog(const WallpaperSaveLink& link) override {
        Dialogs.push_back(&link.WallpaperCounter);
        TimerOnWhenOpened = link.DXTimer.Enabled();
    }
    void EndApplication() override { ++Ended; }
    // Hands out the fake surface and timer, so tests can read back what the form set on them
    // during creation.
    TCustomDXDraw& DXDraw() override { return Surface; }
    TCustomDXTimer& DXTimer() override { return Timer; }

    /// The last position shown per slider; -1 when none was shown.
    std::array<int32_t, TrackBarCount> Shown;
    int ShowCount = 0;
    std::array<bool, CheckBoxCount> Checked{};
    std::string Status;
    std::vector<std::string> Errors;
    std::vector<bool> BusyLog;
    std::vector<int32_t*> Dialogs;
    // Starts true, so a false here can only come from a dialog opened while the timer was off.
    bool TimerOnWhenOpened = true;
    int Ended = 0;
    FakeSurface Surface;
    FakeTimer Timer;
};

/// A form made on a screen of the given size, in a private home.
struct FormRun {
    // Screen metrics are set before the form is made because creation reads the screen size. The
    // 24 is the bit count that creation copies to ScreenBitCount.
    FormRun(int32_t screenWidth, int32_t screenHeight) {
        SetScreenMetrics(screenWidth, screenHeight, 24);
        Make();
    }
    /// Made after options have been stored in `home`.
    explicit FormRun(const std::function<void()>& before) {
        // The callback runs after the metrics are set and inside the private home, because `home`
        // is built before the body runs. It runs before the form is made, so creation reads
        // whatever it stored.
        SetScreenMetrics(1024, 768, 24);
        before();
        Make();
    }
    // The engine is made first because the form takes a reference to it. FormCreate is called here
    // because constructing the form alone does not run it.
    void Make() {
        engine = std::make_unique<EngineState>();
        form = std::make_unique<TForm2>(*engine, view);
        form->FormCreate();
    }

    // Declared first, so it is built before and destroyed after the engine and form, and anything
    // they store lands in the private home.
    PrivateHome home;
    FakeView view;
    std::unique_ptr<EngineState> engine;
    std::unique_ptr<TForm2> form;
};

// One screen size and what the first run must choose for it. Bright and the slider position are
// kept separate because they can differ: Bright 0 stands at slider position 1.
struct FirstRunCase {
    int32_t ScreenWidth;
    int32_t ScreenHeight;
    int32_t Bright;
    int32_t SliderPosition;
    int32_t WallpaperWidth;
    int32_t WallpaperHeight;
    const char* Status;
};

// Names a failing case by its screen size in gtest output.
void PrintTo(const FirstRunCase& c, std::ostream* os) {
    *os << c.ScreenWidth << "x" << c.ScreenHeight;
}

class FirstRunRule : public testing::TestWithParam<FirstRunCase> {};

// Checks the choice in both the form state and the view, and also in storage, so creation both
// shows and stores the first-run Bright.
TEST_P(FirstRunRule, PicksWallpaperSizeFromScreen) {
    const FirstRunCase& c = GetParam();
    FormRun run(c.ScreenWidth, c.ScreenHeight);
    EXPECT_EQ(run.engine->Settings.Bright, c.Bright);
    EXPECT_EQ(run.form->TrackBars().Position(TrackBar2), c.SliderPosition);
    EXPECT_EQ(run.form->State().WallpaperWidth, c.WallpaperWidth);
    EXPECT_EQ(run.form->State().WallpaperHeight, c.WallpaperHeight);
    EXPECT_EQ(run.form->State().SizeStatus, c.Status);
    EXPECT_EQ(run.view.Status, c.Status);
    EXPECT_EQ(StoredSettings().Bright, c.Bright);
}

// For 1024x768 the wallpaper is the screen size with Bright 3. For 1366x768 it is also the screen
// size, but with Bright 0 and slider 1. For 1920x1200 the wallpaper is 1600x1200, not the screen
// size.
INSTANTIATE_TEST_SUITE_P(
    RuleScreens, FirstRunRule,
    testing::Values(FirstRunCase{1024, 768, 3, 3, 1024, 768, "1024x768-Your Desktop"},
                    FirstRunCase{1366, 768, 0, 1, 1366, 768, "1366x768-Your Desktop"},
                    FirstRunCase{1920, 1200, 0, 1, 1600, 1200, "1920x1200-Your Desktop"}),
    [](const testing::TestParamInfo<FirstRunCase>& info) {
        // The name is built from the width only, so the case widths must stay distinct for gtest's
        // names to be unique.
        return "Width" + std::to_string(info.param.ScreenWidth);
    });

// After a move, the status shows only the size from the table, without the "-Your Desktop" suffix
// of the first run. Position 6 also sets Bright to 6.
TEST(SettingsFormRules, WallpaperSizeSliderShowsTableSizes) {
    FormRun run(1366, 768);
    run.form->TrackBarMoved(TrackBar2, 2);
    EXPECT_EQ(run.view.Status, "800x600");
    run.form->TrackBarMoved(TrackBar2, 1);
    EXPECT_EQ(run.form->State().WallpaperWidth, 640);
    EXPECT_EQ(run.form->State().WallpaperHeight, 480);
    EXPECT_EQ(run.form->State().SizeStatus, "640x480");
    run.form->TrackBarMoved(TrackBar2, 6);
    EXPECT_EQ(run.form->State().SizeStatus, "1600x1200");
    EXPECT_EQ(run.engine->Settings.Bright, 6);
}

TEST(SettingsFormRules, StoredValuesOutsideTheRangesTakeTheSliderPositions) {
    // A stored 150 comes out as slider 1 at 100, and a stored 100 as slider 2 at 6, the tops of
    // their ranges. Both the settings and the wallpaper size follow the clamped positions.
    FormRun run([] { StoreSettings(150, 100, 1, 10, 5, 0, 0, 0); });
    EXPECT_EQ(run.view.Shown[TrackBar1], 100);
    EXPECT_EQ(run.engine->Settings.Speed, 100);
    EXPECT_EQ(run.view.Shown[TrackBar2], 6);
    EXPECT_EQ(run.engine->Settings.Bright, 6);
    EXPECT_EQ(run.form->State().WallpaperWidth, 1600);
    EXPECT_EQ(run.form->State().WallpaperHeight, 1200);
    EXPECT_EQ(run.form->State().SizeStatus, "1600x1200");
    // Vennora 1 and Blur 0 give the lowest position, where the sliders stand: nothing is
    // shown, no handler runs, Blur stays 0 and the preview image is empty.
    EXPECT_EQ(run.view.Shown[TrackBar3], -1);
    // TrackBar6 already stands at 1, so positioning it at 1 shows nothing and leaves Blur as
    // stored.
    EXPECT_EQ(run.view.Shown[TrackBar6], -1);
    EXPECT_EQ(run.form->TrackBars().Position(TrackBar6), 1);
    EXPECT_EQ(run.engine->Settings.Blur, 0);
    EXPECT_EQ(run.form->FrameImage().Width(), 0);
    // A timer tick with the empty frame image loads an empty picture and does not rebuild it.
    run.form->DXTimerTimer(&run.view.Timer, 1);
    EXPECT_EQ(run.view.Surface.LoadedWidth, 0) << "an empty preview is shown";
    // Moving the slider away and back gives the figure its detail again.
    run.form->TrackBarMoved(TrackBar6, 2);
    run.form->TrackBarMoved(TrackBar6, 1);
    run.form->DXTimerTimer(&run.view.Timer, 1);
    EXPECT_EQ(run.form->FrameImage().Width(), 40);
    EXPECT_EQ(run.form->FrameImage().Height(), 30);
    EXPECT_EQ(run.view.Surface.LoadedWidth, 40);
}

// Before sets a known current position. Value can lie outside the range, and Setting is what the
// field must hold afterwards, 99 when no handler ran.
struct PositionCase {
    const char* Name;
    TrackBarIndex Index;
    int32_t Before;  // position to move to first, as a user would
    int32_t Value;   // value the slider is positioned from
    int32_t Shown;   // -1: nothing shown
    int32_t Setting;
};

// Names a failing case by its Name field.
void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.Name;
}

class PositionRule : public testing::TestWithParam<PositionCase> {};

// The setting is first given a marker value; it only changes when the handler runs.
TEST_P(PositionRule, RunsTheHandlerOnlyWhenTheClampedPositionDiffers) {
    // Each case gets a fresh 1024x768 form, so earlier cases cannot leave a position or rebuild
    // behind.
    const PositionCase& c = GetParam();
    FormRun run(1024, 768);
    run.form->TrackBarMoved(c.Index, c.Before);
    // Cleared after the first move, so only a rebuild requested by PositionTrackBar is counted.
    run.engine->RebuildRequested = 0;
    // TrackBarSetting returns an assignable reference to the field the slider drives; 99 is the
    // marker that only a handler run overwrites.
    TrackBarSetting(run.engine->Settings, c.Index) = 99;
    const int showsBefore = run.view.ShowCount;
    run.form->PositionTrackBar(c.Index, c.Value);
    EXPECT_EQ(TrackBarSetting(run.engine->Settings, c.Index), c.Setting);
    EXPECT_EQ(run.view.ShowCount - showsBefore, c.Shown < 0 ? 0 : 1);
    if (c.Shown >= 0) {
        EXPECT_EQ(run.view.Shown[c.Index], c.Shown);
    }
    // Only sliders 4, 5 and 6 change the geometry, so only they may request a rebuild, and only
    // when the handler ran.
    const bool geometry = c.Index == TrackBar4 || c.Index == TrackBar5 || c.Index == TrackBar6;
    EXPECT_EQ(run.engine->RebuildRequested, geometry && c.Shown >= 0 ? 1 : 0);
}

// AboveTheRangeAtTheTop moves TrackBar4 to 17; the value 40 clamps to 17, equal to the current
// position, so nothing runs. BelowTheRange moves TrackBar3 to 6; the value 0 clamps to 1, which
// differs, so 1 is shown and stored. WallpaperSize clamps 9 to 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionRule,
    testing::Values(PositionCase{"SameAsCurrent", TrackBar4, 5, 5, -1, 99},
                    PositionCase{"AboveTheRangeAtTheTop", TrackBar4, 17, 40, -1, 99},
                    PositionCase{"BelowTheRangeAtTheBottom", TrackBar6, 1, -3, -1, 99},
                    PositionCase{"AboveTheRange", TrackBar1, 10, 150, 100, 100},
                    PositionCase{"BelowTheRange", TrackBar3, 6, 0, 1, 1},
                    PositionCase{"WithinTheRange", TrackBar5, 3, 8, 8, 8},
                    PositionCase{"WallpaperSize", TrackBar2, 2, 9, 6, 6}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.Name); });

// CheckCheckBox on a box already in that state runs no click: the marker Circle 5 survives and no
// rebuild is asked for. Unchecking runs the click, which clears Circle and requests one rebuild.
TEST(SettingsFormRules, CheckingAsCodeClicksOnlyOnAChange) {
    FormRun run(1024, 768);
    ASSERT_TRUE(run.form->CheckBoxChecked(CheckBox2)) << "first run: the circle";
    run.engine->Settings.Circle = 5;
    run.form->CheckCheckBox(CheckBox2, true);
    EXPECT_EQ(run.engine->Settings.Circle, 5);
    EXPECT_EQ(run.engine->RebuildRequested, 0);
    run.form->CheckCheckBox(CheckBox2, false);
    EXPECT_FALSE(run.view.Checked[CheckBox2]);
    EXPECT_EQ(run.engine->Settings.Circle, 0);
    EXPECT_EQ(run.engine->RebuildRequested, 1);
    run.form->CheckCheckBox(CheckBox1, true);
    EXPECT_TRUE(run.view.Checked[CheckBox1]);
    EXPECT_EQ(run.engine->Settings.Rands, 1);
}

class ControlChangeRule : public testing::TestWithParam<ControlChangeCase> {};

// Each case drives either one check box or one slider, from the shared table. It then checks the
// setting it names and whether that change asked for a rebuild.
TEST_P(ControlChangeRule, SetsItsFieldAndRebuildsOnlyForGeometry) {
    const ControlChangeCase& c = GetParam();
    FormRun run(1024, 768);
    ASSERT_EQ(run.engine->RebuildRequested, 0);
    if (c.CheckBox) {
        // The table keeps one integer index for both kinds of control, so it is cast to the kind
        // of control the case names. A nonzero Value means checked.
        run.form->CheckBoxClicked(static_cast<CheckBoxIndex>(c.Index), c.Value != 0);
    } else {
        run.form->TrackBarMoved(static_cast<TrackBarIndex>(c.Index), c.Value);
    }
    EXPECT_EQ(c.Field(run.engine->Settings), c.Value);
    EXPECT_EQ(run.engine->RebuildRequested, c.Rebuilds ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(RuleControls, ControlChangeRule, testing::ValuesIn(ControlChangeCases),
                         ControlChangeName);

// Eight fresh forms are made because the choice is random, and a single run could pass by chance.
TEST(SettingsFormRules, RandomChoiceNeverGivesTwelveAndIsShown) {
    for (int i = 0; i < 8; ++i) {
        // Stored values of 12 with the random box checked: each creation must draw new values in 1
        // to 11, never the stored 12.
        FormRun run([] { StoreSettings(10, 3, 12, 10, 12, 1, 1, 0); });
        EXPECT_TRUE(run.view.Checked[CheckBox1]);
        EXPECT_EQ(run.engine->Settings.Rands, 1);
        EXPECT_GE(run.engine->Settings.Vennora, 1);
        EXPECT_LE(run.engine->Settings.Vennora, 11);
        EXPECT_GE(run.engine->Settings.Segment, 1);
        EXPECT_LE(run.engine->Settings.Segment, 11);
        // The sliders must show the drawn values, not the stored ones.
        EXPECT_EQ(run.form->TrackBars().Position(TrackBar3), run.engine->Settings.Vennora);
        EXPECT_EQ(run.form->TrackBars().Position(TrackBar5), run.engine->Settings.Segment);
        // Saving stores the drawn values, so the next run starts from them.
        run.form->Button1Click();
        EXPECT_EQ(StoredSettings().Vennora, run.engine->Settings.Vennora);
        EXPECT_EQ(StoredSettings().Segment, run.engine->Settings.Segment);
    }
}

// On a 1024x768 first run, creation requests no rebuild yet but makes a 210x210 frame image. It
// sets the display to 400x300 and copies the 24-bit depth from the screen metrics.
TEST(SettingsFormRules, CreationPreparesPreviewTimerAndCounter) {
    FormRun run(1024, 768);
    EXPECT_EQ(run.engine->RebuildRequested, 0);
    EXPECT_EQ(run.form->State().WallpaperCounter, 1);
    EXPECT_EQ(run.engine->DisplayWidth, 400);
    EXPECT_EQ(run.engine->DisplayHeight, 300);
    EXPECT_EQ(run.engine->ScreenBitCount, 24);
    // First-run defaults: Blur 7 with the circle checked.
    EXPECT_TRUE(run.view.Checked[CheckBox2]);
    EXPECT_EQ(run.form->FrameImage().Width(), 210);
    EXPECT_EQ(run.form->FrameImage().Height(), 210);
    for (int i = 0; i < 3; ++i) {
        // Each of the three phases starts somewhere in 0 to 6.27.
        EXPECT_GE(run.engine->PhaseState.Phase[i], 0.0f);
        EXPECT_LE(run.engine->PhaseState.Phase[i], 6.27f);
    }
    EXPECT_TRUE(run.view.Surface.Initialized);
    // The surface stretches the preview into its control, and is neither full screen nor
    // auto-sized.
    EXPECT_TRUE(run.view.Surface.Options.Contains(doStretch));
    EXPECT_FALSE(run.view.Surface.Options.Contains(doFullScreen));
    EXPECT_FALSE(run.view.Surface.AutoSize);
    // The timer ticks every 40 ms, only while the application is active, and is running after
    // creation.
    EXPECT_EQ(run.view.Timer.Interval, 40);
    EXPECT_TRUE(run.view.Timer.ActiveOnly);
    EXPECT_TRUE(run.view.Timer.Enabled());
    EXPECT_TRUE(run.view.Errors.empty());
}

TEST(SettingsFormRules, ASurfaceThatCannotBeMadeIsReportedAndTheFormGoesOn) {
    // Set up by hand rather than with FormRun, because FailInitialize must be set before
    // FormCreate and FormRun makes the form at once.
    PrivateHome home;
    SetScreenMetrics(1024, 768, 24);
    FakeView view;
    view.Surface.FailInitialize = true;
    auto engine = std::make_unique<EngineState>();
    TForm2 form(*engine, view);
    form.FormCreate();
    // The error is reported once through the view, and creation still goes on to set the counter
    // without asking for a rebuild.
    ASSERT_EQ(view.Errors.size(), 1u);
    EXPECT_EQ(view.Errors[0], "Surface cannot be made");
    EXPECT_EQ(form.State().WallpaperCounter, 1);
    EXPECT_EQ(engine->RebuildRequested, 0);
}

// Changes to sliders 1, 3 and 4 and to the circle are stored. Bright keeps the 3 of the 1024x768
// first run. A wallpaper folder changed in the engine is not written.
TEST(SettingsFormRules, SaveSettingsStoresTheSlidersButNotTheWallpaperFolder) {
    FormRun run(1024, 768);
    const std::string folderBefore = StoredSettings().WallpaperPath;
    run.form->TrackBarMoved(TrackBar1, 42);
    run.form->TrackBarMoved(TrackBar3, 7);
    run.form->TrackBarMoved(TrackBar4, 3);
    run.form->CheckBoxClicked(CheckBox2, false);
    run.engine->Settings.WallpaperPath = "/elsewhere";
    run.form->Button1Click();
    const Settings stored = StoredSettings();
    EXPECT_EQ(stored.Speed, 42);
    EXPECT_EQ(stored.Vennora, 7);
    EXPECT_EQ(stored.Size, 3);
    EXPECT_EQ(stored.Circle, 0);
    EXPECT_EQ(stored.Bright, 3);
    EXPECT_EQ(stored.WallpaperPath, folderBefore);
}

TEST(SettingsFormRules, EscapeAndClosingEndTheRunWithoutSaving) {
    FormRun run(1024, 768);
    // The whole registry file is compared byte for byte afterwards. It is not empty because
    // creation already stored the first-run choice.
    const std::string storedBefore = ReadFile(RegistryFilePath());
    ASSERT_FALSE(storedBefore.empty());
    run.form->TrackBarMoved(TrackBar1, 77);
    // Proves the setting did change, so the unchanged file really shows that nothing was saved.
    ASSERT_EQ(run.engine->Settings.Speed, 77) << "the move did not reach the setting";
    EXPECT_FALSE(run.form->FormKeyDown('A'));
    EXPECT_EQ(run.view.Ended, 0);
    EXPECT_TRUE(run.form->FormKeyDown(TForm2::EscapeKey));
    EXPECT_EQ(run.view.Ended, 1);
    // Closing ends the run too, even after Escape already did, so EndApplication is called a
    // second time.
    run.form->FormClose();
    EXPECT_EQ(run.view.Ended, 2);
    EXPECT_EQ(ReadFile(RegistryFilePath()), storedBefore);
}

TEST(SettingsFormRules, StillStopsThePreviewAndOpensADialogEachTime) {
    // The stored options here give a 640x480 still, the size the wallpaper table gives at position
    // 1.
    FormRun run([] { StoreSettings(0, 1, 6, 12, 4, 7, 0, 0); });
    ASSERT_TRUE(run.view.Timer.Enabled());
    // Making the still marks the view busy and then not busy, and stops the timer before the
    // dialog opens. It passes the form's own counter to the dialog.
    run.form->Button2Click();
    EXPECT_TRUE(run.view.Errors.empty());
    EXPECT_EQ(run.form->FrameImage().Width(), 640);
    EXPECT_EQ(run.form->FrameImage().Height(), 480);
    EXPECT_FALSE(run.view.Timer.Enabled());
    EXPECT_FALSE(run.view.TimerOnWhenOpened) << "the preview stops before the dialog opens";
    EXPECT_EQ(run.view.BusyLog, (std::vector<bool>{true, false}));
    ASSERT_EQ(run.view.Dialogs.size(), 1u);
    EXPECT_EQ(run.view.Dialogs[0], &run.form->State().WallpaperCounter);
    // A second click opens another dialog while the first is still counted as open.
    run.form->Button2Click();
    EXPECT_EQ(run.view.Dialogs.size(), 2u);
}

TEST(SettingsFormRules, PreviewFrameRebuildsAndShowsTheImageSize) {
    FormRun run(1024, 768);
    // Two real changes request the rebuild: TrackBar6 moves from its first-run position to 1, and
    // the circle is unchecked.
    run.form->TrackBarMoved(TrackBar6, 1);
    run.form->CheckBoxClicked(CheckBox2, false);
    ASSERT_EQ(run.engine->RebuildRequested, 1);
    // One tick consumes the rebuild request and loads a 40x30 frame.
    run.form->DXTimerTimer(&run.view.Timer, 1);
    EXPECT_EQ(run.engine->RebuildRequested, 0);
    EXPECT_EQ(run.view.Surface.LoadedWidth, 40);
    EXPECT_EQ(run.view.Surface.LoadedHeight, 30);
    // Checking the circle again turns the 40x30 frame into 30x30.
    run.form->CheckBoxClicked(CheckBox2, true);
    run.form->DXTimerTimer(&run.view.Timer, 1);
    EXPECT_EQ(run.view.Surface.LoadedWidth, 30);
    EXPECT_EQ(run.view.Surface.LoadedHeight, 30);
}

// A toolkit reports a slider's every step and its end, and a check box's state after a click;
// the handlers run for changes only. Each setting holds a marker a handler would overwrite.
TEST(SettingsFormRules, TheFormHearsOnlyRealChanges) {
    FormRun run(1024, 768);
    // Brings the slider and the box to known states, so the same values repeated below are not
    // changes.
    run.form->TrackBarMoved(TrackBar4, 9);
    run.form->CheckBoxClicked(CheckBox1, true);
    run.engine->Settings.Size = 99;
    run.engine->Settings.Rands = 99;
    run.engine->RebuildRequested = 0;
    // The same values again must not reach a handler: the markers 99 and the cleared rebuild flag
    // survive.
    run.form->TrackBarMoved(TrackBar4, 9);
    run.form->CheckBoxClicked(CheckBox1, true);
    EXPECT_EQ(run.engine->Settings.Size, 99);
    EXPECT_EQ(run.engine->Settings.Rands, 99);
    EXPECT_EQ(run.engine->RebuildRequested, 0);
    // Real changes overwrite both markers. Only the slider, being geometry, requests the rebuild,
    // once.
    run.form->TrackBarMoved(TrackBar4, 10);
    run.form->CheckBoxClicked(CheckBox1, false);
    EXPECT_EQ(run.engine->Settings.Size, 10);
    EXPECT_EQ(run.engine->Settings.Rands, 0);
    EXPECT_EQ(run.engine->RebuildRequested, 1);
}

// The key preview hands the form every key; only Escape is used, the others go on to the
// control that has the focus.
TEST(SettingsFormRules, OnlyEscapeIsUsedOfTheKeysPreviewed) {
    FormRun run(1024, 768);
    // Covers a letter, a digit, space, Enter, Tab, a cursor key, a function key and 0. Each must
    // be left to the focused control and must not end the run.
    for (const int key : std::initializer_list<int>{'A', '0', ' ', 0x0D, 0x09, 0x25, 0x70, 0}) {
        EXPECT_FALSE(run.form->FormKeyDown(key)) << key;
    }
    EXPECT_EQ(run.view.Ended, 0);
    EXPECT_TRUE(run.form->FormKeyDown(TForm2::EscapeKey));
    EXPECT_EQ(run.view.Ended, 1);
}

TEST(SettingsFormRules, TheTimerCallsThePreviewFrame) {
    FormRun run(1024, 768);
    // Creation wires the timer's OnTimer, so a tick made by the timer itself runs the preview
    // frame.
    ASSERT_TRUE(run.view.Timer.OnTimer);
    run.view.Timer.OnTimer(&run.view.Timer, 1);
    // The loaded width matching the frame image shows that the tick drew the form's current frame.
    EXPECT_EQ(run.view.Surface.LoadedWidth, run.form->FrameImage().Width());
}

}  // namespace
