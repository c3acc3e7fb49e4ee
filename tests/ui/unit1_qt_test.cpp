// The full-screen form's Qt window: its look, key presses and mouse moves reaching the form, the
// lost surface shown again, and a frame drawn, with a pointer position the test sets and a
// registry of its own.
#include "run/unit1_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "platform/cursor.h"
#include "platform/screen_metrics.h"
#include "platform/screen_saver_running.h"
#include "present/dxdraw_qt.h"
#include "present/dxtimer_qt.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

/// Where the test puts the pointer.
POINT pointer{300, 200};

// The form reads the pointer through this source, so tests move the pointer by assigning
// `pointer`. It never fails.
bool TestPointer(POINT* point) {
    *point = pointer;
    return true;
}

/// A form made as the full-screen mode makes it, in a private registry.
class FullScreenForm : public testing::Test {
  protected:
    FullScreenForm() {
        // Members are initialised before this body runs, so `config` already names a directory
        // inside the fresh root. The form's registry file lands there, as the first test reads it
        // back from that path.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ResetCursorCounter();
        // The screen-saver-running flag is cleared so that Running() only holds once the form sets
        // it again.
        SystemParametersInfo(SPI_SCREENSAVERRUNNING, 0, nullptr, 0);
        SetScreenMetrics(1024, 768, 24);
        SetCursorPositionSource(&TestPointer);
        // The pointer is reset before the form is made, because the form records its start
        // position on creation, at 300,200.
        pointer = POINT{300, 200};
        form = std::make_unique<TForm1Window>(*engine);
    }
    // The form goes first, while the pointer source and directory it may use still exist.
    ~FullScreenForm() override {
        form.reset();
        SetCursorPositionSource(nullptr);
        fs::remove_all(root);
    }

    static fs::path MakeRoot() {
        char pattern[] = "/tmp/unit1_qt_test.XXXXXX";
        // mkdtemp replaces the X's in place and creates the directory.
        return mkdtemp(pattern);
    }

    void MovePointer(int x, int y) {
        // The polled position and the delivered event agree. The form compares positions against
        // its start, so a move of more than 5 pixels ends the run.
        pointer = POINT{x, y};
        // The surface covers the screen from its top left corner.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form->DXDraw, &move);
    }

    void PressKey(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &press);
    }

    // Running means all three states hold. Ended means all three are reversed.
    bool Running() const { return ScreenSaverRunning() && form->isVisible() && CursorHidden(); }

    bool Ended() const { return !ScreenSaverRunning() && !form->isVisible() && !CursorHidden(); }

    // setenv is called without overwriting, so a platform already chosen by the environment is
    // kept. This member is declared before `app`, so the variable is set before QApplication reads
    // it.
    bool offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
    // QApplication keeps references to argc and argv, so they are members that live as long as
    // `app`.
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    fs::path root = MakeRoot();
    std::string config = (root / "config").string();
    std::unique_ptr<EngineState> engine = std::make_unique<EngineState>();
    std::unique_ptr<TForm1Window> form;
};

TEST_F(FullScreenForm, StartsAsAFramelessBlackWindowOverTheScreen) {
    EXPECT_TRUE(Running());
    EXPECT_EQ(form->windowTitle(), "Full");
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_TRUE(form->DXDraw->CanPresent());
    // The screen metrics were set to 1024x768, yet the display size checked below is 800x600, the
    // size the form picks.
    EXPECT_EQ(form->geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(form->DXDraw->geometry(), form->rect());
    EXPECT_EQ(engine->DisplayWidth, 800);
    EXPECT_EQ(engine->DisplayHeight, 600);
    EXPECT_EQ(form->DXDraw->Display.BitCount(), 24);
    EXPECT_EQ(form->Form->StartCursorPos.x, 300);
    EXPECT_EQ(form->Form->StartCursorPos.y, 200);
    std::ifstream registry(root / "config" / "Dorivir_Vennora" / "registry.reg");
    std::stringstream text;
    text << registry.rdbuf();
    EXPECT_NE(text.str().find("\"Bright\"=dword:00000064"), std::string::npos) << text.str();
}

TEST_F(FullScreenForm, SurfaceMovesReachTheForm) {
    // At 305,195 both axes are within 5 of the start. At 300,194 y is 6 off, which ends the run.
    MovePointer(305, 195);
    EXPECT_TRUE(Running());
    MovePointer(300, 194);
    EXPECT_TRUE(Ended());
}

TEST_F(FullScreenForm, AModifierKeyReachesTheForm) {
    // A lone modifier key is enough to end the run.
    PressKey(Qt::Key_Control);
    EXPECT_TRUE(Ended());
}

TEST_F(FullScreenForm, HidingLosesTheSurfaceAndAMovementShowsItAgain) {
    // Hiding the window loses the surface. The next real movement must show it again before the
    // run can continue.
    form->hide();
    EXPECT_FALSE(form->DXDraw->CanPresent());
    MovePointer(500, 500);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(form->DXDraw->isVisible());
    EXPECT_TRUE(form->DXDraw->CanPresent());
    PressKey(Qt::Key_A);
    EXPECT_TRUE(Ended());
}

TEST_F(FullScreenForm, ATickShowsTheComposedFrame) {
    // One tick composes the frame into FrameImage and draws it on the back surface.
    form->DXTimer->OnTimer(form->DXTimer, 1);
    const TDIB& image = *form->Form->FrameImage;
    const QImage& surface = form->DXDraw->BackSurface();
    ASSERT_EQ(surface.size(), QSize(image.Width(), image.Height()));
    bool anyColour = false;
    // Every seventh row and column is sampled to keep the comparison short.
    for (int32_t y = 0; y < image.Height(); y += 7) {
        const uint8_t* row = image.RowData(y);
        for (int32_t x = 0; x < image.Width(); x += 7) {
            // Frame rows hold three bytes per pixel in blue, green, red order. They are packed
            // into 0xRRGGBB and compared with the surface pixel with its alpha masked off.
            const uint32_t expected =
                uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
            ASSERT_EQ(surface.pixel(x, y) & 0xFFFFFF, expected) << x << "," << y;
            anyColour = anyColour || expected != 0;
        }
    }
    // This guards against an all-black frame, which would match a blank surface trivially.
    EXPECT_TRUE(anyColour);
}

}  // namespace
