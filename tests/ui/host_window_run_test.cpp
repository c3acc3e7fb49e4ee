// The saver inside a host's window, against a host window the test plays: the figure stretched
// to the window's size and following it, ticking only while the window is viewable, the end
// when it is gone, and the cursor and running flag left to the host.
#include "run/host_window_run_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "app/hosted_run_qt.h"
#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "platform/cursor.h"
#include "platform/registry.h"
#include "platform/screen_metrics.h"
#include "platform/screen_saver_running.h"
#include "present/dxdraw_qt.h"
#include "present/dxtimer_qt.h"
#include "present/stretch.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    // Reads the file as raw bytes; a missing file yields an empty string, which still compares
    // exactly.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The host's window as the test sets it, with the pictures put into it.
class FakeHost : public HostSurface {
  public:
    // The host window starts as 320 x 200. Tests change these fields and call WatchHost so the
    // saver reads them again. A default-constructed state stands for a window that is gone.
    HostWindowState State{true, true, 320, 200};
    std::vector<QImage> Pictures;

    HostWindowState Query() override { return State; }
    // QImage::copy makes a deep copy, so each stored picture keeps what was put at that moment.
    void Put(const QImage& picture) override { Pictures.push_back(picture.copy()); }
};

class HostedSaver : public testing::Test {
  protected:
    HostedSaver() {
        // Pointing XDG_CONFIG_HOME into the temporary root keeps the settings file inside it. The
        // cursor counter, the running flag and 1024 x 768 x 24 metrics are reset so that each test
        // starts alike.
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ResetCursorCounter();
        SystemParametersInfo(SPI_SCREENSAVERRUNNING, 0, nullptr, 0);
        SetScreenMetrics(1024, 768, 24);
    }
    ~HostedSaver() override {
        // The saver is destroyed explicitly before its directory is removed, because member
        // destruction would only happen after this body.
        saver.reset();
        fs::remove_all(root);
    }

    static fs::path MakeRoot() {
        char pattern[] = "/tmp/host_window_run_test.XXXXXX";
        // mkdtemp replaces the XXXXXX, creates the directory and returns its path.
        return mkdtemp(pattern);
    }

    void Start() { saver = std::make_unique<HostWindowSaver>(*engine, host); }

    // Calls the timer handler directly with a lag of 1, giving one frame without an event loop.
    void Frame() { saver->DXTimerTimer(saver->DXTimer, 1); }

    bool offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    fs::path root = MakeRoot();
    FakeHost host;
    std::unique_ptr<EngineState> engine = std::make_unique<EngineState>();
    std::unique_ptr<HostWindowSaver> saver;
};

// XScreenSaver's options replace the stored settings for the run; the stored ones stay.
TEST_F(HostedSaver, OptionsOverrideTheStoredSettingsWithoutWritingThem) {
    SaveSettings({40, 2, 3, 9, 4, 5, 0, 1, {}});
    // The stored file's bytes are kept so the test can show that the overrides never write back.
    const std::string before = ReadAll(RegistryFilePath());
    SettingsOverrides overrides;
    overrides.Pattern = 11;
    overrides.Size = 2;
    overrides.Speed = 0;
    overrides.Blur = 3;
    overrides.Circle = false;
    saver = std::make_unique<HostWindowSaver>(
        *engine, host, [&overrides](Settings& settings) { ApplyOverrides(overrides, settings); });
    const Settings& running = engine->Settings;
    EXPECT_EQ(running.Vennora, 11);
    EXPECT_EQ(running.Size, 2);
    EXPECT_EQ(running.Segment, 4);
    EXPECT_EQ(running.Speed, 0);
    EXPECT_EQ(running.Blur, 3);
    EXPECT_EQ(running.Circle, 0);
    EXPECT_EQ(saver->FrameImage->Width(), 240) << "Blur 3 of 800, as the saver sizes it";
    EXPECT_EQ(ReadAll(RegistryFilePath()), before);

    // --random draws pattern and segment from 1 .. 11 whatever was given.
    saver.reset();
    overrides.Random = true;
    // With Random set, the pattern comes out at most 11 even though 12 was requested.
    overrides.Pattern = 12;
    saver = std::make_unique<HostWindowSaver>(
        *engine, host, [&overrides](Settings& settings) { ApplyOverrides(overrides, settings); });
    EXPECT_EQ(engine->Settings.Rands, 1);
    EXPECT_LE(engine->Settings.Vennora, 11);
    EXPECT_EQ(ReadAll(RegistryFilePath()), before);
}

TEST_F(HostedSaver, StretchesTheFullScreenFigureOverTheHostsWindowAndFollowsItsSize) {
    Start();
    // The engine draws at 800 x 600 even though the screen metrics say 1024 x 768.
    EXPECT_EQ(engine->DisplayWidth, 800);
    EXPECT_EQ(engine->DisplayHeight, 600);
    Frame();
    ASSERT_EQ(host.Pictures.size(), 1u);
    const QImage& back = saver->DXDraw->BackSurface();
    const QImage& first = host.Pictures.back();
    ASSERT_EQ(first.size(), QSize(320, 200));
    // Each pixel shows the back surface's pixel under its centre, independently in x and y.
    int nonBlack = 0;
    for (int y = 5; y < 200; y += 19) {
        for (int x = 3; x < 320; x += 29) {
            // Maps the centre of the window pixel into the back surface by the width and height
            // ratios, separately for each axis.
            const double sourceX = (x + 0.5) * back.width() / 320;
            const double sourceY = (y + 0.5) * back.height() / 200;
            if (sourceX - int(sourceX) < 0.05 || sourceX - int(sourceX) > 0.95 ||
                sourceY - int(sourceY) < 0.05 || sourceY - int(sourceY) > 0.95) {
                continue;  // too close to a boundary between two source pixels
            }
            EXPECT_EQ(first.pixel(x, y), back.pixel(int(sourceX), int(sourceY))) << x << "," << y;
            nonBlack += (first.pixel(x, y) & 0xFFFFFFu) != 0;
        }
    }
    EXPECT_EQ(first.pixel(0, 0), back.pixel(0, 0));
    EXPECT_EQ(first.pixel(319, 199), back.pixel(back.width() - 1, back.height() - 1));
    // Every pixel by the stretch rule, also at 1000 x 750, where some centres lie exactly on the
    // edge between two pixels (column 2's at 2.0).
    auto wrongPixels = [&back](const QImage& shown) {
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                wrong += shown.pixel(x, y) !=
                         back.pixel(StretchSource(x, shown.width(), back.width()),
                                    StretchSource(y, shown.height(), back.height()));
            }
        }
        return wrong;
    };
    EXPECT_EQ(wrongPixels(first), 0);
    host.State.Width = 1000;
    host.State.Height = 750;
    // WatchHost picks up the new 1000 x 750 size, and the next frame is put at that size.
    saver->WatchHost();
    Frame();
    EXPECT_EQ(wrongPixels(host.Pictures.back()), 0);
    EXPECT_GT(nonBlack, 0) << "no figure";

    // Both a larger-than-screen size and a single pixel must come back at exactly the window's
    // size.
    for (const QSize size : {QSize(1280, 1024), QSize(1, 1)}) {
        host.State.Width = size.width();
        host.State.Height = size.height();
        saver->WatchHost();
        Frame();
        EXPECT_EQ(host.Pictures.back().size(), size);
    }
}

TEST_F(HostedSaver, TicksOnlyWhileTheHostsWindowIsViewable) {
    // A window that is not viewable at start leaves the timer uninstalled; WatchHost installs it
    // once the window becomes viewable.
    host.State.Viewable = false;
    Start();
    EXPECT_FALSE(saver->DXTimer->Installed());
    host.State.Viewable = true;
    saver->WatchHost();
    EXPECT_TRUE(saver->DXTimer->Installed());
    // The host holds the focus: the application's own activation does not count.
    emit app.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(saver->DXTimer->Installed());
    host.State.Viewable = false;
    saver->WatchHost();
    EXPECT_FALSE(saver->DXTimer->Installed());
}

TEST_F(HostedSaver, EndsWhenTheHostsWindowIsGone) {
    Start();
    EXPECT_FALSE(saver->HostGone());
    // The default state makes HostGone true and disables the timer, not merely uninstalling it.
    host.State = HostWindowState{};
    saver->WatchHost();
    EXPECT_TRUE(saver->HostGone());
    EXPECT_FALSE(saver->DXTimer->Enabled());
}

TEST_F(HostedSaver, NoPictureIntoAWindowWithoutArea) {
    // A zero width means the window has no area, so a frame must put no picture into it.
    host.State.Width = 0;
    Start();
    Frame();
    EXPECT_TRUE(host.Pictures.empty());
}

TEST_F(HostedSaver, LeavesTheCursorAndTheRunningFlagToTheHost) {
    Start();
    Frame();
    // A hosted run neither hides the cursor, nor sets the running flag, nor sets an override
    // cursor, nor shows a window of its own.
    EXPECT_FALSE(CursorHidden());
    EXPECT_FALSE(ScreenSaverRunning());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QGuiApplication::topLevelWindows().empty() ||
                std::none_of(QGuiApplication::topLevelWindows().begin(),
                             QGuiApplication::topLevelWindows().end(),
                             [](QWindow* window) { return window->isVisible(); }));
}

TEST(HostWindowRun, InvalidRequestFailsWithoutTouchingTheDisplay) {
    const HostWindowRequest request{
        HostWindowKind::Invalid, 0, "--window-id needs a window id", {}};
    testing::internal::CaptureStderr();
    // The invalid request makes RunHosted return 1 and print its message to stderr after a
    // "vennora: " prefix. The test builds no QApplication.
    EXPECT_EQ(RunHosted(request), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vennora: --window-id needs a window id\n");
}

}  // namespace
