// The steps every toolkit's surface control takes to start and stop, on a control that records
// them: their order, the size they use, what a failure gives back and when frames may be shown;
// the back surface's pixels and where and how every toolkit paints it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/frame_image.h"
#include "present/dxdraw.h"
#include "tests/engine_test_support.h"

namespace {

class RecordingControl : public TDXDrawControl {
  public:
    // Finalize is called from this destructor so that its hook calls still reach the recording
    // overrides below, which virtual calls made during a base-class destructor would not.
    ~RecordingControl() override { Finalize(); }

    // The drawing hooks do nothing, because these tests look only at the start and stop steps and
    // at the back surface.
    void ClearSurface(uint32_t /*color*/) override {}
    void LoadImage(const TDIB& /*image*/) override {}
    void Present() override {}

    // HasForm returns this. False makes Initialize fail with "Form not found" before any step is
    // taken.
    bool OnForm = true;
    // FullScreenShown returns this. False stops presenting only when the control runs full screen.
    bool Shown = true;
    bool FailCreate = false;
    // ControlSize reports this client-area size. A windowed control with AutoSize gives it to its
    // surface, as in "create 400x300".
    int32_t Width = 400;
    int32_t Height = 300;
    std::vector<std::string> Steps;
    /// Whether frames could be shown while the back surface was being made.
    bool PresentableWhileCreating = false;

    using TDXDrawControl::ControlResized;

  protected:
    bool HasForm() const override { return OnForm; }
    void ControlSize(int32_t& width, int32_t& height) const override {
        width = Width;
        height = Height;
    }
    void TakeFullScreen() override { Steps.push_back("take full screen"); }
    void ReleaseFullScreen() override { Steps.push_back("release full screen"); }
    bool FullScreenShown() const override { return Shown; }
    void CreateBackSurface(int32_t width, int32_t height) override {
        // This is recorded before the failure is thrown, so even a failed start shows whether
        // frames were presentable while the surface was being made.
        PresentableWhileCreating = CanPresent();
        if (FailCreate) {
            throw CannotBeMade("Surface");
        }
        Steps.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
        // This is set only after the step is recorded, so a throwing create leaves HasBackSurface
        // false and nothing for Finalize to release.
        hasSurface_ = true;
    }
    void ReleaseBackSurface() override {
        Steps.push_back("release surface");
        hasSurface_ = false;
    }
    bool HasBackSurface() const override { return hasSurface_; }

  private:
    bool hasSurface_ = false;
};

// A start case holds the options to set and the exact steps Initialize must record.
struct StartCase {
    const char* Name;
    bool FullScreen;
    bool AutoSize;
    std::vector<std::string> Steps;
};

// Lets gtest print the case name instead of raw bytes in failure messages.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.Name;
}

class SurfaceStart : public testing::TestWithParam<StartCase> {};

TEST_P(SurfaceStart, TakesTheScreenThenMakesTheSurfaceAtTheRuledSize) {
    const StartCase& c = GetParam();
    RecordingControl control;
    // Including and then excluding sets the option explicitly, whatever the default is.
    control.Options.Include(doFullScreen);
    if (!c.FullScreen) {
        control.Options.Exclude(doFullScreen);
    }
    control.AutoSize = c.AutoSize;
    // The three sizes differ, so each case shows which one it used: 800x600 from the display when
    // full screen with AutoSize, 400x300 from the control in a window with AutoSize, and 320x200
    // without AutoSize.
    control.Display.Width = 800;
    control.Display.Height = 600;
    control.SurfaceWidth = 320;
    control.SurfaceHeight = 200;
    control.Initialize();
    EXPECT_EQ(control.Steps, c.Steps);
    EXPECT_TRUE(control.Initialized());
    EXPECT_TRUE(control.CanPresent());
    // Frames may be presented only once the back surface exists.
    EXPECT_FALSE(control.PresentableWhileCreating);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SurfaceStart,
    testing::Values(
        StartCase{"FullScreenAutoSize", true, true, {"take full screen", "create 800x600"}},
        StartCase{"WindowAutoSize", false, true, {"create 400x300"}},
        StartCase{"FixedSize", true, false, {"take full screen", "create 320x200"}}));

TEST(SurfaceControl, AFailedSurfaceGivesTheScreenBackAndLeavesNothingStarted) {
    RecordingControl control;
    control.Options.Include(doFullScreen);
    control.FailCreate = true;
    EXPECT_THROW(control.Initialize(), std::runtime_error);
    // The screen taken before the failed create is given back. No surface is released, since none
    // was made.
    EXPECT_EQ(control.Steps, (std::vector<std::string>{"take full screen", "release full screen"}));
    EXPECT_FALSE(control.Initialized());
    EXPECT_FALSE(control.CanPresent());
    control.Steps.clear();
    // Nothing is left started, so a later Finalize takes no step.
    control.Finalize();
    EXPECT_TRUE(control.Steps.empty());
}

TEST(SurfaceControl, ChecksComeBeforeAnythingIsTaken) {
    RecordingControl control;
    control.Options.Include(doFullScreen);
    control.OnForm = false;
    try {
        control.Initialize();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The form is checked before the display mode.
        EXPECT_STREQ(error.what(), "Form not found");
    }
    control.OnForm = true;
    control.Display.Width = 0;
    try {
        control.Initialize();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The message carries the requested width, here 0, with the height and depth left as they
        // were.
        EXPECT_STREQ(error.what(), "Display mode cannot be changed (0x480 16bit)");
    }
    // Neither failing check took the screen or made a surface.
    EXPECT_TRUE(control.Steps.empty());
}

TEST(SurfaceControl, FinalizeReleasesOnceAndAgainStartsAfresh) {
    RecordingControl control;
    control.Options.Include(doFullScreen);
    control.Initialize();
    // A second Initialize on a started control first stops it, releasing the screen and then the
    // surface, and then starts again. With no sizes set, the defaults give 640x480.
    control.Initialize();
    control.Finalize();
    // The second Finalize finds nothing started and records nothing.
    control.Finalize();
    EXPECT_EQ(control.Steps,
              (std::vector<std::string>{"take full screen", "create 640x480", "release full screen",
                                        "release surface", "take full screen", "create 640x480",
                                        "release full screen", "release surface"}));
    EXPECT_FALSE(control.CanPresent());
}

TEST(SurfaceControl, AFormTakenOffTheScreenEndsFullScreenPresentingOnly) {
    RecordingControl fullScreen;
    fullScreen.Options.Include(doFullScreen);
    fullScreen.Initialize();
    fullScreen.Shown = false;
    EXPECT_FALSE(fullScreen.CanPresent());

    RecordingControl windowed;
    windowed.Initialize();
    // A windowed control keeps presenting when the form is not shown.
    windowed.Shown = false;
    EXPECT_TRUE(windowed.CanPresent());
}

TEST(SurfaceControl, AResizeSetsTheSizeOnlyInAWindowWithAutoSize) {
    RecordingControl control;
    control.Initialize();
    // In a window with AutoSize, a resize becomes the surface size.
    control.ControlResized(500, 250);
    EXPECT_EQ(control.SurfaceWidth, 500);
    EXPECT_EQ(control.SurfaceHeight, 250);

    control.AutoSize = false;
    control.ControlResized(100, 100);
    EXPECT_EQ(control.SurfaceWidth, 500);

    RecordingControl fullScreen;
    fullScreen.Options.Include(doFullScreen);
    fullScreen.Initialize();
    // Full screen ignores the resize and keeps 640x480.
    fullScreen.ControlResized(100, 100);
    EXPECT_EQ(fullScreen.SurfaceWidth, 640);
    EXPECT_EQ(fullScreen.SurfaceHeight, 480);
}

/// A frame image with a distinct colour per pixel, 0x00RRGGBB as (x, y, x + y).
TDIB PatternImage(int32_t width, int32_t height) {
    return PaintedImage(width, height, [](int32_t x, int32_t y) {
        // Each channel stays in its own byte only while x, y and x + y stay below 256, which the
        // small test sizes keep.
        return uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x + y);
    });
}

TEST(BackSurface, TakesTheImagesSizeAndColoursOpaqueTopRowFirst) {
    TBackSurface back;
    back.Create(2, 2);
    // Loading replaces the 2x2 surface with the image's 5x3 size.
    back.Load(PatternImage(5, 3));
    ASSERT_EQ(back.Width(), 5);
    ASSERT_EQ(back.Height(), 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            // Alpha is forced to FF, and pixels run row by row from the top, at index y * 5 + x.
            const auto expected = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | (x + y);
            EXPECT_EQ(back.Pixels()[y * 5 + x], expected) << x << "," << y;
        }
    }
    back.Fill(0xAB123456u);
    // Fill keeps the colour but forces alpha. Index 14 is the last pixel, (4, 2).
    EXPECT_EQ(back.Pixels()[14], 0xFF123456u);
}

// An empty frame shows black and keeps a surface, so that the control can still present.
TEST(BackSurface, AnEmptyImageLeavesOneBlackPixel) {
    // A size of 0 tests a surface that never loaded an image.
    for (const int32_t before : {0, 1, 4}) {
        TBackSurface back;
        if (before > 0) {
            back.Load(PatternImage(before, before));
        }
        back.Load(TDIB());
        ASSERT_EQ(back.Width(), 1) << before;
        ASSERT_EQ(back.Height(), 1) << before;
        EXPECT_EQ(back.Pixels()[0], 0xFF000000u) << before;
    }
}

TEST(BackSurface, OneLargerThanAnyFrameImageCannotBeMade) {
    TBackSurface back;
    back.Create(4, 4);
    try {
        back.Create(600000000, 1);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Surface cannot be made");
    }
    // The failed create also drops the earlier 4x4 surface, leaving nothing behind.
    EXPECT_TRUE(back.Empty());
}

// Target is the rectangle, as x, y, width and height, that the picture is painted into on the 400
// x 300 client area. FillBlack says whether part of that area stays uncovered.
struct TargetCase {
    const char* Name;
    bool Stretch;
    bool Center;
    int32_t BackWidth;
    int32_t BackHeight;
    SurfaceRect Target;
    bool FillBlack;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.Name;
}

/// A control whose back surface is the shared one, on a 400 x 300 client area.
class PaintingControl : public RecordingControl {
  protected:
    // Each back-surface hook goes to the base implementation, so Initialize makes a real back
    // surface whose size PlanPaint then reads.
    void CreateBackSurface(int32_t width, int32_t height) override {
        TDXDrawControl::CreateBackSurface(width, height);
    }
    void ReleaseBackSurface() override { TDXDrawControl::ReleaseBackSurface(); }
    bool HasBackSurface() const override { return TDXDrawControl::HasBackSurface(); }
};

class SurfacePaint : public testing::TestWithParam<TargetCase> {};

TEST_P(SurfacePaint, PlacesThePictureAndFillsBlackWhereItLeavesRoom) {
    const TargetCase& c = GetParam();
    PaintingControl control;
    // Without AutoSize the surface takes SurfaceWidth and SurfaceHeight, which hold the case's
    // back size.
    control.AutoSize = false;
    // Stretch is cleared first so that each case sets it explicitly.
    control.Options.Exclude(doStretch);
    if (c.Stretch) {
        control.Options.Include(doStretch);
    }
    if (c.Center) {
        control.Options.Include(doCenter);
    }
    // Before Initialize there is no surface to draw, so the whole area is filled black.
    EXPECT_FALSE(control.PlanPaint(400, 300).DrawPicture) << "nothing to draw before Initialize";
    EXPECT_TRUE(control.PlanPaint(400, 300).FillBlack);
    control.SurfaceWidth = c.BackWidth;
    control.SurfaceHeight = c.BackHeight;
    control.Initialize();
    const PaintPlan plan = control.PlanPaint(400, 300);
    EXPECT_TRUE(plan.DrawPicture);
    EXPECT_EQ(plan.Target, c.Target);
    EXPECT_EQ(plan.FillBlack, c.FillBlack);
}

// Centred offsets round down: (400 - 41) / 2 = 179.5 gives 179, and (300 - 31) / 2 = 134.5 gives
// 134. A larger surface gets negative offsets, as (400 - 600) / 2 = -100. Each instance is named
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurfacePaint,
    testing::Values(
        TargetCase{"StretchCoversAll", true, true, 40, 30, {0, 0, 400, 300}, false},
        TargetCase{"TopLeftAtItsSize", false, false, 40, 30, {0, 0, 40, 30}, true},
        TargetCase{"TopLeftLargerCovers", false, false, 500, 400, {0, 0, 500, 400}, false},
        TargetCase{"CentredAtItsSize", false, true, 41, 31, {179, 134, 41, 31}, true},
        TargetCase{"CentredExactFit", false, true, 400, 300, {0, 0, 400, 300}, false},
        TargetCase{"CentredLargerCovers", false, true, 600, 500, {-100, -100, 600, 500}, false}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.Name); });

}  // namespace
