// The drawing surface on Qt: the back surface is a 32-bit QImage filled row by row from the frame
// image and painted scaled (nearest neighbour, as a hardware stretch does) over the widget.
#include "present/dxdraw_qt.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

#include "engine/frame_image.h"
#include "platform/error_box.h"

TDXDraw::TDXDraw(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

TDXDraw::~TDXDraw() {
    Finalize();
}

void TDXDraw::Initialize() {
    // Once asked for explicitly, the first show no longer initialises by itself.
    autoInitializeTried_ = true;
    TDXDrawControl::Initialize();
}

bool TDXDraw::HasForm() const {
    return parentWidget() != nullptr;
}

void TDXDraw::ControlSize(int32_t& width, int32_t& height) const {
    width = this->width();
    height = this->height();
}

bool TDXDraw::FullScreenShown() const {
    return window()->isVisible() && !window()->isMinimized();
}

void TDXDraw::ReleaseBackSurface() {
    backSurface_ = QImage();
}

bool TDXDraw::HasBackSurface() const {
    return !backSurface_.isNull();
}

void TDXDraw::ClearSurface(uint32_t color) {
    if (!backSurface_.isNull()) {
        backSurface_.fill(QColor::fromRgb(color & 0xFFFFFFu));
    }
}

void TDXDraw::LoadImage(const TDIB& image) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (width <= 0 || height <= 0) {
        // An empty frame shows black. Releasing the surface instead would make CanPresent
        // false for good, and the saver would take every key for a lost surface.
        if (backSurface_.width() != 1 || backSurface_.height() != 1) {
            CreateBackSurface(1, 1);
        } else {
            backSurface_.fill(Qt::black);
        }
        return;
    }
    if (backSurface_.width() != width || backSurface_.height() != height) {
        CreateBackSurface(width, height);
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = image.RowData(y);
        auto* target = reinterpret_cast<uint32_t*>(backSurface_.scanLine(y));
        for (int32_t x = 0; x < width; ++x, source += 3) {
            target[x] = 0xFF000000u | uint32_t{source[2]} << 16 | uint32_t{source[1]} << 8 |
                        uint32_t{source[0]};
        }
    }
}

void TDXDraw::Present() {
    // doWaitVBlank: the X11 raster back end offers no vertical-blank wait, so none is made.
    if (CanPresent()) {
        repaint();
    }
}

void TDXDraw::CreateBackSurface(int32_t width, int32_t height) {
    // The back surface goes with the window's own, which needs a native window.
    if (window()->winId() == 0) {
        throw CannotBeMade("Primary Surface");
    }
    backSurface_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    if (backSurface_.isNull()) {
        throw CannotBeMade("Surface");
    }
    backSurface_.fill(Qt::black);
}

QRect TDXDraw::TargetRect() const {
    if (Options.Contains(doStretch)) {
        return rect();
    }
    QRect target(QPoint(0, 0), backSurface_.size());
    if (Options.Contains(doCenter)) {
        target.translate((width() - target.width()) / 2, (height() - target.height()) / 2);
    }
    return target;
}

void TDXDraw::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!CanDraw()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QRect target = TargetRect();
    if (!target.contains(rect())) {
        painter.fillRect(rect(), Qt::black);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, backSurface_);
}

void TDXDraw::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) {
        const QPoint position = event->position().toPoint();
        OnMouseMove(position.x(), position.y());
    }
}

void TDXDraw::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ControlResized(width(), height());
}

void TDXDraw::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (AutoInitialize && !Initialized() && !autoInitializeTried_ && !Busy()) {
        autoInitializeTried_ = true;
        Guarded([this] { Initialize(); });
    }
}

void TDXDraw::TakeFullScreen() {
    QWidget* form = window();
    const Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if ((form->windowFlags() & flags) != flags) {
        form->setWindowFlags(form->windowFlags() | flags);
    }
    // Without a window manager nothing sizes or activates the window: place it over the
    // primary screen (logical pixels, so a high-density screen is covered too) and activate it.
    QScreen* primary = QGuiApplication::primaryScreen();
    form->setGeometry(primary->geometry());
    form->show();
    form->raise();
    form->activateWindow();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary) {
            continue;
        }
        auto* black = new QWidget(nullptr, Qt::Window | flags | Qt::WindowDoesNotAcceptFocus);
        black->setPalette(QPalette(Qt::black));
        black->setAutoFillBackground(true);
        black->setGeometry(screen->geometry());
        black->show();
        blackScreens_.push_back(black);
    }
    GrabInput();
    // A window manager may map the window later than asked; grab again once it has.
    QTimer::singleShot(200, this, [this] {
        if (FullScreen()) {
            GrabInput();
        }
    });
}

void TDXDraw::GrabInput() {
    // A screen saver takes every key and pointer movement, whoever had the focus.
    window()->activateWindow();
    window()->grabKeyboard();
    grabMouse();
}

void TDXDraw::ReleaseFullScreen() {
    releaseMouse();
    window()->releaseKeyboard();
    for (QWidget* black : blackScreens_) {
        delete black;
    }
    blackScreens_.clear();
}
