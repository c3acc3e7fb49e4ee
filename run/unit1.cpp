// The full-screen saver form: start-up, the frame loop and the end of the run.
#include "run/unit1.h"

#include <QApplication>
#include <QKeyEvent>
#include <stdexcept>

#include "app/error_box.h"
#include "engine/animation.h"
#include "engine/engine_state.h"
#include "engine/geometry.h"
#include "engine/numeric.h"
#include "platform/screen_metrics.h"
#include "platform/screen_saver_running.h"
#include "platform/x11_host.h"
#include "present/dxdraw_qt.h"
#include "present/dxtimer_qt.h"
#include "present/frame_handler.h"
#include "present/frame_image.h"
#include "run/password.h"
#include "settings/settings.h"

TForm1::TForm1(EngineState& engine)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      DXDraw(new TDXDraw(this)),
      DXTimer(new TDXTimer(this)),
      engine_(engine) {
    setWindowTitle("Full");
    setPalette(QPalette(Qt::black));
    setAutoFillBackground(true);

    DXDraw->AutoInitialize = true;
    DXDraw->AutoSize = true;
    DXDraw->Display.Width = 800;
    DXDraw->Display.Height = 600;
    DXDraw->Display.SetBitCount(24);
    for (TDXDrawOption option : {doAllowReboot, doWaitVBlank, doStretch, doCenter, doDirectX7Mode,
                                 doHardware, doSelectDriver}) {
        DXDraw->Options.Include(option);
    }
    DXDraw->OnMouseMove = [this](int, int) { Guarded([this] { DXDrawMouseMove(); }); };

    DXTimer->Interval = 40;
    DXTimer->ActiveOnly = true;
    DXTimer->SetEnabled(true);
    DXTimer->OnTimer = [this](TCustomDXTimer* sender, int32_t lagCount) {
        Guarded([&] { DXTimerTimer(sender, lagCount); });
    };

    Guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    for (const std::string& message : LoadSettings(engine_.Settings, SettingsMode::FullScreen)) {
        ShowErrorBox(std::runtime_error(message));
    }
    Randomize(engine_.Rng);
    ApplyRandomChoice(engine_.Settings, engine_.Rng);

    resize(800, 600);
    engine_.DisplayWidth = width();
    engine_.DisplayHeight = height();

    FrameImage = std::make_unique<TDIB>();
    FrameImage->SetBitCount(24);
    FrameImage->SetWidth(engine_.DisplayWidth);
    FrameImage->SetHeight(engine_.DisplayHeight);

    DrawStartPhases(engine_);
    Seg();
    engine_.ScreenBitCount = GetDesktopBitsPerPixel();
    EnterFullScreen();
    GetCursorPos(&StartCursorPos);
    SystemParametersInfo(SPI_SCREENSAVERRUNNING, 1, nullptr, 0);
    ShowCursor(false);
}

void TForm1::EnterFullScreen() {
    InitializeSurface(*DXDraw, engine_, true);
}

void TForm1::FormKeyDown() {
    if (!DXDraw->CanPresent()) {
        EnterFullScreen();
        return;
    }
    EndRun();
}

void TForm1::DXDrawMouseMove() {
    if (!DXDraw->CanPresent()) {
        EnterFullScreen();
        GetCursorPos(&StartCursorPos);
        DXDraw->setVisible(true);
        return;
    }
    POINT now{0, 0};
    if (GetCursorPos(&now) && BeyondEndThreshold(StartCursorPos, now)) {
        EndRun();
    }
}

bool TForm1::BeyondEndThreshold(POINT start, POINT now) {
    return now.x - start.x > 5 || start.x - now.x > 5 || now.y - start.y > 5 || start.y - now.y > 5;
}

void TForm1::EndRun() {
    // The host's password dialog needs the keyboard and the pointer that the saver holds.
    if (!WithInputGrabsReleased(
            [this] { return VerifyPassword(static_cast<unsigned long>(winId())); })) {
        return;
    }
    ShowCursor(true);
    hide();
    SystemParametersInfo(SPI_SCREENSAVERRUNNING, 0, nullptr, 0);
    QCoreApplication::exit(0);
}

void TForm1::DXTimerTimer(TCustomDXTimer* /*sender*/, int32_t /*lagCount*/) {
    if (!FrameImage) {
        return;  // start-up failed before the image existed
    }
    ::DXTimerTimer(engine_, *FrameImage, FullScreenBase, *DXDraw);
}

void TForm1::Seg() {
    ::Seg(engine_, *FrameImage, FullScreenBase);
}

void TForm1::Vorarodavn() {
    AnimationStep(engine_, *FrameImage, FullScreenBase);
}

void TForm1::keyPressEvent(QKeyEvent* /*event*/) {
    Guarded([this] { FormKeyDown(); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The surface fills the client area.
    DXDraw->setGeometry(rect());
}
