// The host layer's window-system side: screen metrics in device pixels, the cursor blanked over
// the program's windows while the display counter is below zero, and the grabs handed over to a
// dialog.
#include "platform/host_x11.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/cursor.h"
#include "platform/screen_metrics.h"

namespace {

/// One screen of 640 x 400 logical pixels at twice the density.
class DenseScreen : public testing::Test {
  protected:
    static bool UseDenseScreen() {
        std::ofstream(config) << R"({ "screens": [
            { "name": "Dense", "x": 0, "y": 0, "width": 640, "height": 400, "dpr": 2 } ] })";
        return setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1) == 0;
    }
    ~DenseScreen() override {
        SetCursorVisibilityHandler(nullptr);
        SetCursorPositionSource(nullptr);
        std::remove(config.c_str());
    }

    static inline const std::string config =
        "/tmp/host_x11_test_screen." + std::to_string(getpid()) + ".json";
    bool dense = UseDenseScreen();
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
};

TEST_F(DenseScreen, MetricsCountDevicePixelsAndTheScreenDepth) {
    InstallX11Host();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
    EXPECT_EQ(GetDesktopBitsPerPixel(), QGuiApplication::primaryScreen()->depth());
}

TEST_F(DenseScreen, HiddenCursorIsBlankUntilShownAgain) {
    InstallX11Host();
    ResetCursorCounter();
    ShowCursor(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
    ShowCursor(false);
    ShowCursor(true);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ShowCursor(true);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DenseScreen, GrabsAreFreeDuringADialogAndTakenBackAfter) {
    QWidget saver;
    QWidget gone;
    saver.show();
    gone.show();
    saver.grabKeyboard();
    gone.grabMouse();
    const int answer = WithInputGrabsReleased([&] {
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        gone.hide();
        return 7;
    });
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(QWidget::keyboardGrabber(), &saver);
    // A widget that went away meanwhile gets nothing back.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    saver.releaseKeyboard();
}

}  // namespace
