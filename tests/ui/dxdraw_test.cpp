// The drawing surface: what a presented frame looks like over the widget (stretched with
// nearest-neighbour sampling, or centred), its colour order, its errors and full-screen use.
#include "present/dxdraw_qt.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/frame_image.h"
#include "tests/engine_test_support.h"

namespace {

// Sets the offscreen platform only when QT_QPA_PLATFORM is not already set, because the last
// argument 0 keeps an existing value; the result is true when setenv succeeds, so the tests run
// without a display.
bool UseOffscreenPlatform() {
    return setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
}

/// A pixel colour of the test images: distinct per pixel, in 0x00RRGGBB.
uint32_t PatternColor(int32_t x, int32_t y) {
    // Red is x*5+3, green is y*7+1 and blue is x+y, each masked to one byte; for example (6, 2)
    // gives 0x210F08. Because 5 and 7 are odd, the red and green bytes stay distinct for
    // coordinates below 256, which covers every image painted here.
    return (uint32_t(x * 5 + 3) & 0xFF) << 16 | (uint32_t(y * 7 + 1) & 0xFF) << 8 |
           (uint32_t(x + y) & 0xFF);
}

TDIB PatternImage(int32_t width, int32_t height) {
    return PaintedImage(width, height, PatternColor);
}

/// A 400 x 300 surface on a form, as the settings form has it.
class SurfaceOnForm : public testing::Test {
  protected:
    // AutoSize and AutoInitialize are off so the surface keeps the fixed 400 x 300 and nothing
    // initialises on its own; the tests that need either of them switch it on.
    SurfaceOnForm() {
        form.resize(400, 300);
        draw->setGeometry(0, 0, 400, 300);
        draw->AutoSize = false;
        draw->AutoInitialize = false;
        draw->SurfaceWidth = 400;
        draw->SurfaceHeight = 300;
    }

    /// What the widget shows after presenting `image`.
    QImage Shown(const TDIB& image) {
        // The steps run in presenting order: Initialize makes the back surface, ClearSurface(0)
        // blacks it out, then the image is loaded and presented. The grab is converted to RGB32 so
        // that pixel reads have one format.
        draw->Initialize();
        EXPECT_TRUE(draw->CanPresent());
        draw->ClearSurface(0);
        draw->LoadImage(image);
        draw->Present();
        return draw->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Masks off the alpha byte so results compare with the 0x00RRGGBB values from PatternColor.
    static uint32_t At(const QImage& shown, int x, int y) { return shown.pixel(x, y) & 0xFFFFFF; }

    // Members are built in declaration order, so the platform is chosen before QApplication
    // exists, and the application exists before the form and the surface widget.
    bool offscreen = UseOffscreenPlatform();
    // Qt requires argc and argv to stay valid for the QApplication's whole life, so they are
    // members and not locals.
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    QWidget form;
    // Parented to the form, so Qt deletes it with the form and the test never deletes it.
    TDXDraw* draw = new TDXDraw(&form);
};

TEST_F(SurfaceOnForm, StretchFillsTheWidgetWithNearestNeighbourBlocks) {
    draw->Options.Include(doStretch);
    const QImage shown = Shown(PatternImage(40, 30));
    ASSERT_EQ(shown.size(), QSize(400, 300));
    // Each image pixel becomes a 10 x 10 block.
    for (int y : {0, 9, 10, 155, 299}) {
        for (int x : {0, 9, 10, 201, 399}) {
            // The scale is 400 / 40 = 10 on both axes, so widget pixel (201, 155) shows image
            // pixel (20, 15).
            EXPECT_EQ(At(shown, x, y), PatternColor(x / 10, y / 10)) << x << "," << y;
        }
    }
}

TEST_F(SurfaceOnForm, StretchScalesEachAxisOnItsOwn) {
    draw->Options.Include(doStretch);
    const QImage shown = Shown(PatternImage(120, 120));
    for (int y : {0, 149, 299}) {
        for (int x : {0, 200, 399}) {
            // The x scale is 400 / 120 and the y scale is 300 / 120, and the expected source pixel
            // is the floored product. For example, y = 149 gives 149 * 120 / 300 = 59.6, which
            // floors to 59.
            EXPECT_EQ(At(shown, x, y), PatternColor(x * 120 / 400, y * 120 / 300)) << x << "," << y;
        }
    }
}

TEST_F(SurfaceOnForm, CenterShowsTheSurfaceAtItsSizeOnBlack) {
    draw->Options.Include(doCenter);
    const QImage shown = Shown(PatternImage(100, 50));
    // A 100 x 50 image centred in 400 x 300 starts at ((400 - 100) / 2, (300 - 50) / 2) = (150,
    // 125) and ends at (249, 174). The pixel one step past each edge must be black.
    EXPECT_EQ(At(shown, 150, 125), PatternColor(0, 0));
    EXPECT_EQ(At(shown, 249, 174), PatternColor(99, 49));
    EXPECT_EQ(At(shown, 149, 125), 0u);
    EXPECT_EQ(At(shown, 250, 174), 0u);
    EXPECT_EQ(At(shown, 0, 0), 0u);
}

TEST_F(SurfaceOnForm, WithoutStretchOrCenterTheSurfaceSitsTopLeft) {
    const QImage shown = Shown(PatternImage(100, 50));
    EXPECT_EQ(At(shown, 0, 0), PatternColor(0, 0));
    EXPECT_EQ(At(shown, 99, 49), PatternColor(99, 49));
    // (100, 50) lies just past the image's bottom-right corner, so it keeps the black from
    // ClearSurface(0).
    EXPECT_EQ(At(shown, 100, 50), 0u);
}

TEST_F(SurfaceOnForm, LoadImageTakesTheImageSizeAndColours) {
    draw->Initialize();
    // Before any image is loaded, Initialize makes the back surface at SurfaceWidth x
    // SurfaceHeight and black.
    EXPECT_EQ(draw->BackSurface().size(), QSize(400, 300));
    EXPECT_EQ(draw->BackSurface().pixel(0, 0) & 0xFFFFFF, 0u);
    draw->LoadImage(PatternImage(7, 3));
    // LoadImage resizes the back surface to the image, 7 x 3 here, instead of drawing into the 400
    // x 300 surface.
    ASSERT_EQ(draw->BackSurface().size(), QSize(7, 3));
    EXPECT_EQ(draw->BackSurface().pixel(6, 2) & 0xFFFFFF, PatternColor(6, 2));
    // ClearSurface fills the whole surface with the given 0x00RRGGBB colour, whatever image it
    // held.
    draw->ClearSurface(0x123456);
    EXPECT_EQ(draw->BackSurface().pixel(3, 1) & 0xFFFFFF, 0x123456u);
}

TEST_F(SurfaceOnForm, EmptyImageShowsBlackAndKeepsTheSurfaceAbleToPresent) {
    // An empty image leaves a 1 x 1 black back surface, which still counts as able to present.
    const QImage empty = Shown(TDIB());
    EXPECT_TRUE(draw->CanPresent());
    EXPECT_EQ(draw->BackSurface().size(), QSize(1, 1));
    EXPECT_EQ(At(empty, 0, 0), 0u);
    EXPECT_EQ(At(empty, 399, 299), 0u);
    draw->ClearSurface(0);
    draw->LoadImage(PatternImage(4, 3));
    draw->Present();
    EXPECT_EQ(draw->BackSurface().size(), QSize(4, 3));
    // The test grabs directly instead of calling Shown, because Shown would run Initialize again
    // and hide whether the surface recovered on its own.
    const QImage shown = draw->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(At(shown, 3, 2), PatternColor(3, 2)) << "the next frame shows again";
}

TEST_F(SurfaceOnForm, FinalizeReleasesAndKeepsTheSurfaceSize) {
    // Finalize on a surface that was never initialised is expected not to throw.
    draw->Finalize();
    draw->Initialize();
    draw->Finalize();
    EXPECT_FALSE(draw->Initialized());
    EXPECT_FALSE(draw->CanPresent());
    // Finalize releases the surface but keeps the configured SurfaceWidth and SurfaceHeight for
    // the next Initialize.
    EXPECT_EQ(draw->SurfaceWidth, 400);
    EXPECT_EQ(draw->SurfaceHeight, 300);
}

TEST_F(SurfaceOnForm, AutoSizeTakesTheWidgetSize) {
    draw->AutoSize = true;
    // With AutoSize on, Initialize takes the widget's 320 x 200 over the fixture's 400 x 300.
    draw->setGeometry(0, 0, 320, 200);
    draw->Initialize();
    EXPECT_EQ(draw->SurfaceWidth, 320);
    EXPECT_EQ(draw->BackSurface().size(), QSize(320, 200));
}

TEST_F(SurfaceOnForm, AutoInitializeActsOnTheFirstShowOnly) {
    draw->AutoInitialize = true;
    form.show();
    EXPECT_TRUE(draw->Initialized());
    // After a Finalize, hiding and showing the form again must not initialise, because only the
    // first show counts.
    draw->Finalize();
    form.hide();
    form.show();
    EXPECT_FALSE(draw->Initialized());
}

TEST_F(SurfaceOnForm, AutoInitializeDoesNotActAfterAnExplicitInitialize) {
    draw->AutoInitialize = true;
    // An explicit Initialize counts as the first initialisation, so the later first show does
    // nothing.
    draw->Initialize();
    draw->Finalize();
    form.show();
    EXPECT_FALSE(draw->Initialized());
}

TEST_F(SurfaceOnForm, FullScreenCoversThePrimaryScreenWithTheModeSizedSurface) {
    draw->AutoSize = true;
    draw->Options.Include(doFullScreen);
    draw->Display.Width = 800;
    draw->Display.Height = 600;
    draw->Initialize();
    // In full screen the form is moved over the primary screen and shown, yet the back surface
    // takes the Display mode size of 800 x 600 and not the screen's size.
    EXPECT_EQ(form.geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(draw->BackSurface().size(), QSize(800, 600));
    EXPECT_TRUE(draw->CanPresent());
    // Losing the screen (the window taken away) stops presenting until initialised again.
    form.hide();
    EXPECT_FALSE(draw->CanPresent());
    draw->Initialize();
    EXPECT_TRUE(draw->CanPresent());
}

TEST_F(SurfaceOnForm, FullScreenWithoutAModeSizeCannotChangeTheMode) {
    draw->Options.Include(doFullScreen);
    // The negative width appears as 0 in the error message, and the failed Initialize leaves
    // nothing presentable.
    draw->Display.Width = -4;
    draw->Display.Height = 600;
    draw->Display.SetBitCount(24);
    try {
        draw->Initialize();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Display mode cannot be changed (0x600 24bit)");
    }
    EXPECT_FALSE(draw->CanPresent());
}

TEST_F(SurfaceOnForm, ASurfaceThatCannotBeMadeGivesTheInputBack) {
    draw->AutoSize = true;
    draw->Options.Include(doFullScreen);
    // Rows too long for any image.
    draw->Display.Width = 600000000;
    draw->Display.Height = 1;
    try {
        draw->Initialize();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Surface cannot be made");
    }
    EXPECT_FALSE(draw->CanPresent());
    // After the failed full-screen Initialize, neither the keyboard nor the mouse is left grabbed.
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    draw->Display.Width = 800;
    draw->Display.Height = 600;
    // Retrying with a valid mode size succeeds and grabs the keyboard for the form.
    draw->Initialize();
    EXPECT_TRUE(draw->CanPresent());
    EXPECT_EQ(QWidget::keyboardGrabber(), &form);
}

TEST_F(SurfaceOnForm, BitCountTakesOnlyDisplayDepths) {
    for (int32_t bitCount : {8, 16, 24, 32}) {
        draw->Display.SetBitCount(bitCount);
        EXPECT_EQ(draw->Display.BitCount(), bitCount);
    }
    for (int32_t bitCount : {0, 1, 15, 48}) {
        try {
            draw->Display.SetBitCount(bitCount);
            FAIL() << bitCount;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "It should be either of 8 or 16 or 24 or 32");
        }
        // A rejected depth throws and keeps the previous value, which is 32, the last depth the
        // first loop accepted.
        EXPECT_EQ(draw->Display.BitCount(), 32);
    }
}

/// Two screens side by side, the primary one at twice the pixel density.
class TwoScreens : public testing::Test {
  protected:
    static bool UseTwoScreens() {
        // Writes a screen layout for the offscreen platform's configfile option. Unlike
        // UseOffscreenPlatform, setenv here overwrites any existing value, so the two-screen
        // layout always applies.
        std::ofstream(config) << R"({ "screens": [
            { "name": "Primary", "x": 0, "y": 0, "width": 800, "height": 600, "dpr": 2 },
            { "name": "Second", "x": 800, "y": 0, "width": 640, "height": 480, "dpr": 1 } ] })";
        return setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1) == 0;
    }
    // Removes the layout file written for this process.
    ~TwoScreens() override { std::remove(config.c_str()); }

    // The process id in the name keeps parallel test processes from sharing a file; static inline
    // lets the static UseTwoScreens and the destructor use the same path.
    static inline const std::string config =
        "/tmp/dxdraw_test_screens." + std::to_string(getpid()) + ".json";
    // This initialiser runs before the member app, so the layout is in place when QApplication
    // reads the platform.
    bool twoScreens = UseTwoScreens();
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
};

TEST_F(TwoScreens, FullScreenFillsThePrimaryAndShowsTheSameFrameOnTheOthers) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QWidget form;
    auto* draw = new TDXDraw(&form);
    std::vector<QPoint> moves;
    draw->OnMouseMove = [&moves](int x, int y) { moves.emplace_back(x, y); };
    draw->Options.Include(doFullScreen);
    draw->Options.Include(doStretch);
    draw->Display.Width = 800;
    draw->Display.Height = 600;
    draw->Initialize();
    EXPECT_EQ(form.geometry(), QRect(0, 0, 800, 600));
    std::vector<QWidget*> otherWindows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &form && window->isVisible()) {
            otherWindows.push_back(window);
        }
    }
    ASSERT_EQ(otherWindows.size(), 1u);
    QWidget& other = *otherWindows[0];
    EXPECT_EQ(other.geometry(), QRect(800, 0, 640, 480));
    // The mirror window is black at its centre before any frame is loaded.
    EXPECT_EQ(other.grab().toImage().pixel(320, 240) & 0xFFFFFF, 0u) << "black before a frame";

    // The whole logical screen is drawn, at the screen's density; the other screen shows the
    // same frame stretched over its own size.
    draw->setGeometry(form.rect());
    draw->LoadImage(PatternImage(40, 30));
    const QImage shown = draw->grab().toImage();
    // The primary screen has a device pixel ratio of 2, so the 800 x 600 logical screen is grabbed
    // as 1600 x 1200 device pixels.
    EXPECT_EQ(shown.size(), QSize(1600, 1200));
    EXPECT_EQ(shown.pixel(1599, 1199) & 0xFFFFFF, PatternColor(39, 29));
    const QImage mirrored = other.grab().toImage();
    ASSERT_EQ(mirrored.size(), QSize(640, 480));
    // The mirror is 640 x 480 for a 40 x 30 image, so each image pixel becomes a 16 x 16 block;
    // (80, 48) shows image pixel (5, 3).
    for (const QPoint& at : {QPoint(0, 0), QPoint(16 * 5, 16 * 3), QPoint(639, 479)}) {
        EXPECT_EQ(mirrored.pixel(at) & 0xFFFFFF, PatternColor(at.x() / 16, at.y() / 16)) << at.x();
    }

    // A pointer movement over the other screen reaches the surface in the surface's coordinates.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 50), QPointF(900, 50), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&other, &move);
    // The handler receives (900, 50), the event's global position, not its local (100, 50) on the
    // second screen.
    EXPECT_EQ(moves, std::vector<QPoint>{QPoint(900, 50)});

    // Finalize must hide every extra mirror window, leaving only the form possibly visible.
    draw->Finalize();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_TRUE(window == &form || !window->isVisible());
    }
}

TEST(TDXDraw, InitializeWithoutAFormFails) {
    UseOffscreenPlatform();
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    // The surface has no parent form, so Initialize has nothing to take full screen or size from
    // and throws.
    TDXDraw draw(nullptr);
    try {
        draw.Initialize();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Form not found");
    }
    EXPECT_FALSE(draw.CanPresent());
}

}  // namespace
