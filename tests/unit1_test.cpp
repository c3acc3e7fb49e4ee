// The full-screen form's rules without a display: start-up and its order, the end threshold,
// keys, the lost surface, the password check and errors, over a fake window, surface and timer,
// a pointer position the test sets and a registry of its own.
#include "run/unit1.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "platform/cursor.h"
#include "platform/screen_metrics.h"
#include "platform/screen_saver_running.h"
#include "present/dxdraw.h"
#include "present/dxtimer.h"
#include "settings/settings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// Where the test puts the pointer.
POINT pointer{300, 200};

// The form reads the pointer through this source. It never fails and returns whatever the test
// last assigned.
bool TestPointer(POINT* point) {
    *point = pointer;
    return true;
}

/// A surface that can be told to lose the display, to fail its Initialize, or to move the
/// pointer when it takes the screen.
class FakeSurface : public TCustomDXDraw {
  public:
    void Finalize() override { initialized = false; }
    // Every call is counted, failed ones included. A failure throws before any state changes, so
    // the surface stays uninitialised. Success clears `lost` and can move the pointer, as taking
    // the screen might.
    void Initialize() override {
        ++initializeCalls;
        if (!failure.empty()) {
            throw std::runtime_error(failure);
        }
        initialized = true;
        lost = false;
        if (pointerAfterInitialize) {
            pointer = *pointerAfterInitialize;
        }
    }
    // The surface can present only after a successful Initialize and while it is not lost.
    bool CanPresent() override { return initialized && !lost; }
    void ClearSurface(uint32_t /*color*/) override {}
    void LoadImage(const TDIB& /*image*/) override {}
    void Present() override { ++presented; }

    bool initialized = false;
    bool lost = false;
    std::string failure;
    std::optional<POINT> pointerAfterInitialize;
    int initializeCalls = 0;
    int presented = 0;
};

class FakeTimer : public TCustomDXTimer {
  protected:
    // No real wake-ups are scheduled. Tests call OnTimer or DXTimerTimer directly.
    void WakeUpIn(uint32_t /*milliseconds*/) override {}
    void CancelWakeUp() override {}
};

/// The window: notes what the form asks of it, in order.
class FakeView : public TForm1View {
  public:
    TCustomDXDraw& Surface() override { return surface; }
    TCustomDXTimer& Timer() override { return timer; }
    // The requested size is reported back unless `reported` overrides it.
    void SetClientSize(int32_t width, int32_t height) override {
        requested = POINT{width, height};
        calls.push_back("size");
    }
    int32_t ClientWidth() const override { return reported ? reported->x : requested.x; }
    int32_t ClientHeight() const override { return reported ? reported->y : requested.y; }
    void ShowSurface() override { calls.push_back("show surface"); }
    void Hide() override { calls.push_back("hide"); }
    void Terminate() override { calls.push_back("terminate"); }
    // The password test expects this handle as the dialog's owner in the fake library's log.
    HostWindow WindowHandle() const override { return 4660; }
    void ShowError(const std::exception& error) override {
        calls.push_back(std::string("error ") + error.what());
    }
    void ReleaseInput() override { calls.push_back("release input"); }
    void TakeInput() override { calls.push_back("take input"); }

    FakeSurface surface;
    FakeTimer timer;
    POINT requested{0, 0};
    /// What the window reports instead of the size asked for.
    std::optional<POINT> reported;
    std::vector<std::string> calls;
};

// The run ends only when one axis moves strictly more than 5 pixels. A 5,5 diagonal stays, while
// -6,5 ends because x alone exceeds the threshold.
TEST(EndThreshold, MoreThanFivePixelsAlongEitherAxisInEitherDirection) {
    const POINT start{100, 100};
    struct Case {
        int Dx, Dy;
        bool Ends;
    };
    for (const Case c :
         {Case{0, 0, false}, Case{5, 5, false}, Case{-5, -5, false}, Case{5, -5, false},
          Case{-5, 5, false}, Case{6, 0, true}, Case{-6, 0, true}, Case{0, 6, true},
          Case{0, -6, true}, Case{-6, 5, true}}) {
        EXPECT_EQ(TForm1::BeyondEndThreshold(start, POINT{100 + c.Dx, 100 + c.Dy}), c.Ends)
            << c.Dx << "," << c.Dy;
    }
}

/// A form made as the full-screen mode makes it, in a private registry.
class FullScreenForm : public testing::Test {
  protected:
    // The form is not made here. Create makes it, so tests can first change the pointer, the
    // registry or the view.
    FullScreenForm() {
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ResetCursorCounter();
        SystemParametersInfo(SPI_SCREENSAVERRUNNING, 0, nullptr, 0);
        SetScreenMetrics(1024, 768, 24);
        SetCursorPositionSource(&TestPointer);
        pointer = POINT{300, 200};
    }
    ~FullScreenForm() override {
        form.reset();
        SetCursorPositionSource(nullptr);
        fs::remove_all(root);
    }

    static fs::path MakeRoot() {
        char pattern[] = "/tmp/unit1_test.XXXXXX";
        return mkdtemp(pattern);
    }

    /// A fresh form on a fresh view; FormCreate runs.
    void Create() {
        // The old form refers to the old view, so it is destroyed before the view is replaced.
        form.reset();
        view = std::make_unique<FakeView>();
        // Prepare runs before the form exists, so FormCreate already sees the view's setup.
        Prepare(*view);
        form = std::make_unique<TForm1>(*engine, *view);
        form->FormCreate();
    }

    /// Lets a test set up the view before the form is created.
    virtual void Prepare(FakeView& /*view*/) {}

    void MovePointer(int x, int y) {
        pointer = POINT{x, y};
        // The surface covers the screen from its top left corner.
        form->DXDrawMouseMove(x, y);
    }

    bool Running() const {
        // A run that was ever hidden or terminated no longer counts as running, even if it was
        // re-entered later.
        return ScreenSaverRunning() && CursorHidden() && !Called("hide") && !Called("terminate");
    }

    bool Ended() const {
        // Ending must finish with hide then terminate, so fewer than two calls can never be an
        // end.
        if (view->calls.size() < 2) {
            return false;
        }
        const std::vector<std::string> tail(view->calls.end() - 2, view->calls.end());
        return !ScreenSaverRunning() && !CursorHidden() &&
               tail == std::vector<std::string>{"hide", "terminate"};
    }

    bool Called(const std::string& call) const {
        return std::find(view->calls.begin(), view->calls.end(), call) != view->calls.end();
    }

    fs::path root = MakeRoot();
    std::unique_ptr<EngineState> engine = std::make_unique<EngineState>();
    std::unique_ptr<FakeView> view;
    std::unique_ptr<TForm1> form;
};

TEST_F(FullScreenForm, SetsUpTheSurfaceAndTimerAsStored) {
    Create();
    const TCustomDXDraw& draw = view->surface;
    EXPECT_TRUE(draw.AutoInitialize);
    EXPECT_TRUE(draw.AutoSize);
    for (TDXDrawOption option : {doFullScreen, doAllowReboot, doWaitVBlank, doStretch, doCenter,
                                 doDirectX7Mode, doHardware, doSelectDriver}) {
        EXPECT_TRUE(draw.Options.Contains(option)) << option;
    }
    // doFlip is the one option expected to be absent.
    EXPECT_FALSE(draw.Options.Contains(doFlip));
    EXPECT_EQ(view->timer.Interval, 40);
    EXPECT_TRUE(view->timer.ActiveOnly);
    EXPECT_TRUE(view->timer.Enabled());
    ASSERT_TRUE(view->timer.OnTimer);
    // One tick presents exactly once.
    view->timer.OnTimer(&view->timer, 1);
    EXPECT_EQ(view->surface.presented, 1);
}

TEST_F(FullScreenForm, TheTimerRestsWhileNothingCanBeSeen) {
    Create();
    // An active application installs the timer. Each later line checks that it is removed while
    // the display sleeps or watched window 7 is covered, and reinstalled when that ends.
    view->timer.SetApplicationActive(true);
    ASSERT_TRUE(view->timer.Installed());
    form->Watch.SetDisplayAsleep(true);
    EXPECT_FALSE(view->timer.Installed());
    form->Watch.SetDisplayAsleep(false);
    EXPECT_TRUE(view->timer.Installed());
    form->Watch.SetWindows({7});
    form->Watch.SetWindowCovered(7, true);
    EXPECT_FALSE(view->timer.Installed());
    form->Watch.SetWindowCovered(7, false);
    EXPECT_TRUE(view->timer.Installed());
}

TEST_F(FullScreenForm, StartsRunningAtTheReportedSizeWithTheFirstRunSettings) {
    // Only the bit depth, 32, is taken from the screen. The size is 800x600 regardless of the
    // 1024x768 screen.
    SetScreenMetrics(1024, 768, 32);
    Create();
    EXPECT_TRUE(Running());
    EXPECT_TRUE(view->surface.CanPresent());
    EXPECT_EQ(view->requested.x, 800);
    EXPECT_EQ(view->requested.y, 600);
    EXPECT_EQ(engine->DisplayWidth, 800);
    EXPECT_EQ(engine->DisplayHeight, 600);
    EXPECT_EQ(engine->ScreenBitCount, 32);
    EXPECT_EQ(view->surface.Display.Width, 800);
    EXPECT_EQ(view->surface.Display.Height, 600);
    EXPECT_EQ(view->surface.Display.BitCount(), 32);
    EXPECT_EQ(form->StartCursorPos.x, 300);
    EXPECT_EQ(form->StartCursorPos.y, 200);
    EXPECT_EQ(engine->Settings.Bright, 100);
    for (float phase : engine->PhaseState.Phase) {
        EXPECT_GE(phase, 0.0f);
        // Each phase starts between 0 and 6.27.
        EXPECT_LE(phase, 6.27f);
    }
    // Start-up asks only for the size. It neither shows the surface nor touches input.
    EXPECT_EQ(view->calls, std::vector<std::string>{"size"});
}

class ReportingForm : public FullScreenForm {
  protected:
    // The window grants 640x480 instead of the 800x600 asked for.
    void Prepare(FakeView& v) override { v.reported = POINT{640, 480}; }
};

TEST_F(ReportingForm, TheDisplaySizeIsWhatTheWindowReports) {
    Create();
    EXPECT_EQ(engine->DisplayWidth, 640);
    EXPECT_EQ(engine->DisplayHeight, 480);
    EXPECT_EQ(view->surface.SurfaceWidth, 640);
    EXPECT_EQ(view->surface.SurfaceHeight, 480);
}

class PointerMovingForm : public FullScreenForm {
  protected:
    // The pointer jumps to 512,384 during Initialize.
    void Prepare(FakeView& v) override { v.surface.pointerAfterInitialize = POINT{512, 384}; }
};

TEST_F(PointerMovingForm, TheStartPositionIsTakenAfterFullScreen) {
    Create();
    EXPECT_EQ(form->StartCursorPos.x, 512);
    EXPECT_EQ(form->StartCursorPos.y, 384);
    // This move is 5 pixels from the post-jump position but over 200 from 300,200. It can only
    // keep running if the start was taken after Initialize.
    MovePointer(517, 389);
    EXPECT_TRUE(Running());
}

TEST_F(FullScreenForm, FivePixelsAreToleratedAndSixEndTheRun) {
    Create();
    MovePointer(305, 195);
    EXPECT_TRUE(Running());
    // 295,205 is 10 pixels from the previous move but 5 from the start, so distance is measured
    // from the start, not step by step.
    MovePointer(295, 205);
    EXPECT_TRUE(Running());
    MovePointer(300, 194);
    EXPECT_TRUE(Ended());
}

TEST_F(FullScreenForm, AKeyEndsTheRunWithTheInputFreeForThePassword) {
    Create();
    form->FormKeyDown();
    EXPECT_TRUE(Ended());
    // Input is released and retaken around the password step, and only then is the window hidden
    // and the run terminated.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"size", "release input", "take input", "hide",
                                                     "terminate"}));
}

TEST_F(FullScreenForm, OnALostSurfaceTheFirstKeyOnlyReentersFullScreen) {
    Create();
    view->surface.lost = true;
    // A key while the surface is lost only reinitialises it, making the second Initialize call
    // after FormCreate's, and does not end the run.
    form->FormKeyDown();
    EXPECT_TRUE(Running());
    EXPECT_TRUE(view->surface.CanPresent());
    EXPECT_EQ(view->surface.initializeCalls, 2);
    // Once the surface is back, the next key ends the run as usual.
    form->FormKeyDown();
    EXPECT_TRUE(Ended());
}

TEST_F(FullScreenForm, OnALostSurfaceAMovementReentersAndBecomesTheStart) {
    Create();
    view->surface.lost = true;
    // This movement re-enters full screen and becomes the new start, so 505,505 is within 5 and
    // 506,500 is 6 off in x.
    MovePointer(500, 500);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(Called("show surface"));
    EXPECT_EQ(form->StartCursorPos.x, 500);
    EXPECT_EQ(form->StartCursorPos.y, 500);
    MovePointer(505, 505);
    EXPECT_TRUE(Running());
    MovePointer(506, 500);
    EXPECT_TRUE(Ended());
}

// The system sends a pointer message at the resting pointer's position when the window under
// it changes; only a pointer that moved counts, here seen as the surface coming back.
TEST_F(FullScreenForm, AMessageWhereTheLastOneWasIsNoMovement) {
    Create();
    // 302,200 is within the threshold, so the run goes on and this becomes the last known
    // position.
    MovePointer(302, 200);
    view->surface.lost = true;
    // A message at the same position is not a movement, so the lost surface is left alone.
    form->DXDrawMouseMove(302, 200);
    EXPECT_EQ(view->surface.initializeCalls, 1);
    EXPECT_FALSE(Called("show surface"));
    // One column of real movement is enough to bring the surface back. The end threshold is still
    // measured from the start, so the run continues.
    MovePointer(303, 200);
    EXPECT_EQ(view->surface.initializeCalls, 2);
    EXPECT_TRUE(Called("show surface"));
    EXPECT_TRUE(Running());
}

class FailingForm : public FullScreenForm {
  protected:
    void Prepare(FakeView& v) override { v.surface.failure = "Surface cannot be made"; }
};

TEST_F(FailingForm, AnErrorInFullScreenIsShownAndSkipsTheRestOfStartUp) {
    // The pointer is set so that a recorded start position would show as 42. StartCursorPos.x
    // staying 0 shows that step was skipped.
    pointer = POINT{42, 43};
    Create();
    EXPECT_EQ(view->calls, (std::vector<std::string>{"size", "error Surface cannot be made"}));
    EXPECT_EQ(form->StartCursorPos.x, 0);
    EXPECT_FALSE(ScreenSaverRunning());
    EXPECT_FALSE(CursorHidden());
    // The frame image is still made despite the error.
    ASSERT_TRUE(form->FrameImage);

    // Each key retries full screen while it fails; the run goes on.
    form->FormKeyDown();
    EXPECT_EQ(view->calls.back(), "error Surface cannot be made");
    EXPECT_FALSE(Called("terminate"));
    view->surface.failure.clear();
    // With the failure cleared, this key re-enters full screen instead of ending. Only the third
    // key terminates.
    form->FormKeyDown();
    EXPECT_TRUE(view->surface.CanPresent());
    EXPECT_FALSE(Called("terminate"));
    form->FormKeyDown();
    EXPECT_TRUE(Called("terminate"));
}

TEST_F(FullScreenForm, WithAnEmptyImageAKeyOrAMovementStillEndsTheRun) {
    for (const bool byKey : {true, false}) {
        for (const int32_t blur : {0, -3}) {
            // Each round starts from a fresh form, cursor counter, engine and pointer, so rounds
            // do not leak state.
            form.reset();
            ResetCursorCounter();
            // The settings are saved to the private registry before Create, so the form starts
            // with them and with this blur value.
            SaveSettings(Settings{10, 100, 1, 10, 5, blur, 0, 1, {}});
            engine = std::make_unique<EngineState>();
            pointer = POINT{300, 200};
            Create();
            // These settings give the form an empty frame image.
            ASSERT_EQ(form->FrameImage->Width(), 0);
            for (int tick = 0; tick < 3; ++tick) {
                // Ticks with nothing to draw must neither lose the surface nor add calls to the
                // view.
                form->DXTimerTimer(&view->timer, 1);
            }
            EXPECT_TRUE(view->surface.CanPresent()) << "Blur " << blur;
            EXPECT_EQ(view->calls, std::vector<std::string>{"size"}) << "Blur " << blur;
            if (byKey) {
                form->FormKeyDown();
            } else {
                // 306 is 6 pixels from the start, just past the threshold.
                MovePointer(306, 200);
            }
            EXPECT_TRUE(Ended()) << "Blur " << blur << (byKey ? ", a key" : ", a movement");
        }
    }
}

/// The host's password library answers from the process's start (the loader's search path),
/// so this case runs in a child process that finds the fake "PASSWORD.CPL".
constexpr const char* PasswordChild = "UNIT1_TEST_PASSWORD_CHILD";

fs::path PasswordLibraries() {
    // The fake libraries sit in fixtures/password_libs under the directory above the one holding
    // the test binary.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "fixtures" /
           "password_libs";
}

TEST_F(FullScreenForm, ARefusedPasswordKeepsTheRunGoingAndAsksAgain) {
    // The parent process runs only this branch. The child, started with the marker variable set,
    // runs the code after it.
    if (std::getenv(PasswordChild) == nullptr) {
        const fs::path log = root / "calls.log";
        // The child's environment is exactly these four variables, replacing the parent's. The
        // fake library takes its answers, in order, from FAKE_PASSWORD_ANSWERS and logs each call
        // to the given file.
        std::vector<std::string> environment = {
            std::string(PasswordChild) + "=1", "LD_LIBRARY_PATH=" + PasswordLibraries().string(),
            "FAKE_PASSWORD_ANSWERS=01", "FAKE_PASSWORD_LOG=" + log.string()};
        std::vector<char*> env;
        for (std::string& e : environment) {
            env.push_back(e.data());
        }
        env.push_back(nullptr);
        std::string exe = fs::read_symlink("/proc/self/exe").string();
        std::string filter =
            "--gtest_filter=FullScreenForm.ARefusedPasswordKeepsTheRunGoingAndAsksAgain";
        // The child runs this same binary limited to this one test.
        char* argv[] = {exe.data(), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, env.data()), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        // The child's gtest exits with status 0 only if all its checks passed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's run failed";
        std::ifstream in(log);
        // The whole log is read as one string.
        const std::string calls(std::istreambuf_iterator<char>(in), {});
        // Both checks loaded the library afresh and named the form's window as the owner.
        EXPECT_EQ(calls,
                  "load PASSWORD.CPL\nVerifyScreenSavePwd 4660\nunload PASSWORD.CPL\n"
                  "load PASSWORD.CPL\nVerifyScreenSavePwd 4660\nunload PASSWORD.CPL\n");
        return;
    }
    // The child enables password use in its private registry before the form reads it.
    fs::create_directories(root / "config" / "Dorivir_Vennora");
    std::ofstream(root / "config" / "Dorivir_Vennora" / "registry.reg")
        << "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
           "\"ScreenSaveUsePassword\"=dword:00000001\n";
    Create();
    // 20 pixels past the start would end the run, but the first check refuses, so the run goes on
    // with the same start.
    MovePointer(320, 200);
    EXPECT_TRUE(Running());
    EXPECT_EQ(form->StartCursorPos.x, 300);
    EXPECT_EQ(ShowCursor(true), 0);  // hidden exactly once: the check showed and hid it
    // This restores the hidden state that ShowCursor(true) just undid.
    ShowCursor(false);
    // The refused check released and retook input without hiding or terminating.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"size", "release input", "take input"}));

    MovePointer(321, 200);
    // The second check accepts, so this movement ends the run.
    EXPECT_TRUE(Ended());
}

}  // namespace
