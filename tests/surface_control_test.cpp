// The steps every toolkit's surface control takes to start and stop, on a control that records
// them: their order, the size they use, what a failure gives back and when frames may be shown.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "present/dxdraw.h"

namespace {

class RecordingControl : public TDXDrawControl {
  public:
    ~RecordingControl() override { Finalize(); }

    void ClearSurface(uint32_t /*color*/) override {}
    void LoadImage(const TDIB& /*image*/) override {}
    void Present() override {}

    bool OnForm = true;
    bool Shown = true;
    bool FailCreate = false;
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
        PresentableWhileCreating = CanPresent();
        if (FailCreate) {
            throw CannotBeMade("Surface");
        }
        Steps.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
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

struct StartCase {
    const char* Name;
    bool FullScreen;
    bool AutoSize;
    std::vector<std::string> Steps;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.Name;
}

class SurfaceStart : public testing::TestWithParam<StartCase> {};

TEST_P(SurfaceStart, TakesTheScreenThenMakesTheSurfaceAtTheRuledSize) {
    const StartCase& c = GetParam();
    RecordingControl control;
    control.Options.Include(doFullScreen);
    if (!c.FullScreen) {
        control.Options.Exclude(doFullScreen);
    }
    control.AutoSize = c.AutoSize;
    control.Display.Width = 800;
    control.Display.Height = 600;
    control.SurfaceWidth = 320;
    control.SurfaceHeight = 200;
    control.Initialize();
    EXPECT_EQ(control.Steps, c.Steps);
    EXPECT_TRUE(control.Initialized());
    EXPECT_TRUE(control.CanPresent());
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
    EXPECT_EQ(control.Steps, (std::vector<std::string>{"take full screen", "release full screen"}));
    EXPECT_FALSE(control.Initialized());
    EXPECT_FALSE(control.CanPresent());
    control.Steps.clear();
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
        EXPECT_STREQ(error.what(), "Form not found");
    }
    control.OnForm = true;
    control.Display.Width = 0;
    try {
        control.Initialize();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Display mode cannot be changed (0x480 16bit)");
    }
    EXPECT_TRUE(control.Steps.empty());
}

TEST(SurfaceControl, FinalizeReleasesOnceAndAgainStartsAfresh) {
    RecordingControl control;
    control.Options.Include(doFullScreen);
    control.Initialize();
    control.Initialize();
    control.Finalize();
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
    windowed.Shown = false;
    EXPECT_TRUE(windowed.CanPresent());
}

TEST(SurfaceControl, AResizeSetsTheSizeOnlyInAWindowWithAutoSize) {
    RecordingControl control;
    control.Initialize();
    control.ControlResized(500, 250);
    EXPECT_EQ(control.SurfaceWidth, 500);
    EXPECT_EQ(control.SurfaceHeight, 250);

    control.AutoSize = false;
    control.ControlResized(100, 100);
    EXPECT_EQ(control.SurfaceWidth, 500);

    RecordingControl fullScreen;
    fullScreen.Options.Include(doFullScreen);
    fullScreen.Initialize();
    fullScreen.ControlResized(100, 100);
    EXPECT_EQ(fullScreen.SurfaceWidth, 640);
    EXPECT_EQ(fullScreen.SurfaceHeight, 480);
}

}  // namespace
