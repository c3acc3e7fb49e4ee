// The drawing surface on Qt: in full-screen use on X11 the X server stretches the back surface
// over the screens (nearest neighbour, as a hardware stretch does); elsewhere the back surface is
// stretched here by the same rule and painted as a 32-bit QImage.
#include "present/dxdraw_qt.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/error_box.h"
#include "present/stretch.h"
#include "present/xcb_presenter_x11.h"

namespace {

/// A screen other than the primary one in full-screen use: it shows the surface's back surface
/// over the whole screen and passes its pointer movements on to the surface.
class OtherScreen : public QWidget {
  public:
    OtherScreen(TDXDraw& surface, Qt::WindowFlags flags)
        : QWidget(nullptr, flags), surface_(surface) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        surface_.PrepareTarget(*this);
    }
    ~OtherScreen() override { surface_.ForgetTarget(*this); }
    OtherScreen(const OtherScreen&) = delete;
    OtherScreen& operator=(const OtherScreen&) = delete;

  protected:
    QPaintEngine* paintEngine() const override {
        return surface_.ServerStretches() ? nullptr : QWidget::paintEngine();
    }
    void paintEvent(QPaintEvent* /*event*/) override { surface_.PaintOver(*this); }
    void mouseMoveEvent(QMouseEvent* event) override {
        surface_.MovedOver(event->globalPosition());
    }

  private:
    TDXDraw& surface_;
};

}  // namespace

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

const QImage& TDXDraw::BackSurface() const {
    const TBackSurface& back = Surface();
    const auto* pixels = reinterpret_cast<const uchar*>(back.Pixels());
    if (back.Empty()) {
        backImage_ = QImage();
    } else if (backImage_.constBits() != pixels || backImage_.width() != back.Width() ||
               backImage_.height() != back.Height()) {
        backImage_ =
            QImage(pixels, back.Width(), back.Height(), back.Width() * 4, QImage::Format_RGB32);
    }
    return backImage_;
}

void TDXDraw::Present() {
    // doWaitVBlank: the X11 raster back end offers no vertical-blank wait, so none is made.
    if (CanPresent()) {
        repaint();
        for (const OtherScreenWindow& screen : otherScreens_) {
            screen.Window->repaint();
        }
    }
}

void TDXDraw::CreateBackSurface(int32_t width, int32_t height) {
    // The back surface goes with the window's own, which needs a native window.
    if (window()->winId() == 0) {
        throw CannotBeMade("Primary Surface");
    }
    TDXDrawControl::CreateBackSurface(width, height);
    frameSent_ = false;
}

void TDXDraw::ClearSurface(uint32_t color) {
    TDXDrawControl::ClearSurface(color);
    frameSent_ = false;
}

void TDXDraw::LoadImage(const TDIB& image) {
    TDXDrawControl::LoadImage(image);
    frameSent_ = false;
}

QPaintEngine* TDXDraw::paintEngine() const {
    return presenter_ ? nullptr : QWidget::paintEngine();
}

void TDXDraw::paintEvent(QPaintEvent* /*event*/) {
    PaintOver(*this);
}

void TDXDraw::PaintOver(QWidget& target) {
    if (!presenter_) {
        PaintHere(target, PlanPaint(target.width(), target.height()));
        return;
    }
    // The server's window is in device pixels.
    const qreal ratio = target.devicePixelRatioF();
    const auto width = static_cast<int32_t>(std::lround(target.width() * ratio));
    const auto height = static_cast<int32_t>(std::lround(target.height() * ratio));
    const PaintPlan plan = PlanPaint(width, height);
    if (plan.DrawPicture && !frameSent_) {
        const TBackSurface& back = Surface();
        frameSent_ = presenter_->Upload(back.Pixels(), back.Width(), back.Height(),
                                        static_cast<size_t>(back.Width()));
    }
    presenter_->Show(static_cast<uint32_t>(target.winId()), plan, width, height);
}

void TDXDraw::PaintHere(QWidget& target, const PaintPlan& plan) {
    QPainter painter(&target);
    if (plan.FillBlack) {
        painter.fillRect(target.rect(), Qt::black);
    }
    if (!plan.DrawPicture) {
        return;
    }
    const SurfaceRect& t = plan.Target;
    const TBackSurface& back = Surface();
    if (t.Width == back.Width() && t.Height == back.Height()) {
        painter.drawImage(QPoint(t.Left, t.Top), BackSurface());
        return;
    }
    if (stretched_.width() != t.Width || stretched_.height() != t.Height) {
        stretched_ = QImage(t.Width, t.Height, QImage::Format_RGB32);
    }
    if (stretched_.isNull()) {
        return;
    }
    StretchNearest(back.Pixels(), back.Width(), back.Height(), static_cast<size_t>(back.Width()),
                   reinterpret_cast<uint32_t*>(stretched_.bits()), t.Width, t.Height,
                   static_cast<size_t>(stretched_.bytesPerLine()) / 4);
    painter.drawImage(QPoint(t.Left, t.Top), stretched_);
}

void TDXDraw::UseServerStretch() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (presenter_ || x11 == nullptr) {
        return;
    }
    presenter_ = XcbPresenter::Open(x11->connection(), static_cast<uint32_t>(window()->winId()));
    PrepareTarget(*this);
}

void TDXDraw::PrepareTarget(QWidget& target) const {
    if (presenter_) {
        // Painted by the server alone: Qt keeps no backing store for it and never flushes one
        // over the server's picture.
        target.setAttribute(Qt::WA_NativeWindow);
        target.setAttribute(Qt::WA_PaintOnScreen);
        target.setAttribute(Qt::WA_NoSystemBackground);
    }
}

void TDXDraw::ForgetTarget(QWidget& target) {
    if (presenter_ && target.internalWinId() != 0) {
        presenter_->Forget(static_cast<uint32_t>(target.internalWinId()));
    }
}

void TDXDraw::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) {
        const QPoint position = event->position().toPoint();
        OnMouseMove(position.x(), position.y());
    }
}

void TDXDraw::MovedOver(QPointF global) {
    if (OnMouseMove) {
        const QPoint position = mapFromGlobal(global).toPoint();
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
    UseServerStretch();
    QWidget* form = window();
    const Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if ((form->windowFlags() & flags) != flags) {
        form->setWindowFlags(form->windowFlags() | flags);
    }
    // Without a window manager nothing sizes or activates the window: place it over the
    // primary screen (logical pixels, so a high-density screen is covered too) and activate it.
    form->setGeometry(QGuiApplication::primaryScreen()->geometry());
    form->show();
    form->raise();
    form->activateWindow();
    WatchScreens();
    FollowScreens();
    GrabInput();
    // A window manager may map the window later than asked; grab again once it has.
    QTimer::singleShot(200, this, [this] {
        if (FullScreen()) {
            GrabInput();
        }
    });
}

void TDXDraw::FollowScreens() {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return;  // Qt keeps a screen of its own while there is none
    }
    window()->setGeometry(primary->geometry());
    std::vector<MonitorArea> shown;
    for (const OtherScreenWindow& screen : otherScreens_) {
        shown.push_back(screen.Area);
    }
    std::vector<MonitorArea> present;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            const QRect area = screen->geometry();
            present.push_back({area.x(), area.y(), area.width(), area.height()});
        }
    }
    const MonitorWindowPlan plan = PlanMonitorWindows(shown, present);
    std::vector<OtherScreenWindow> kept;
    for (size_t i = 0; i < otherScreens_.size(); ++i) {
        const MonitorWindowPlan::Step& step = plan.Steps[i];
        if (step.Destroy) {
            continue;
        }
        if (step.Move) {
            otherScreens_[i].Area = step.To;
            otherScreens_[i].Window->setGeometry(step.To.Left, step.To.Top, step.To.Width,
                                                 step.To.Height);
        }
        kept.push_back(std::move(otherScreens_[i]));
    }
    const Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                  Qt::WindowDoesNotAcceptFocus;
    for (const MonitorArea& area : plan.Create) {
        auto other = std::make_unique<OtherScreen>(*this, flags);
        other->setGeometry(area.Left, area.Top, area.Width, area.Height);
        other->show();
        kept.push_back({area, std::move(other)});
    }
    otherScreens_ = std::move(kept);
    ReportWindows();
}

void TDXDraw::WatchScreens() {
    screenWatch_ = std::make_unique<QObject>();
    QObject* context = screenWatch_.get();
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context, [this](QScreen* screen) {
        WatchScreen(screen);
        FollowScreensSoon();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, context,
                     [this] { FollowScreensSoon(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, context,
                     [this] { FollowScreensSoon(); });
    for (QScreen* screen : QGuiApplication::screens()) {
        WatchScreen(screen);
    }
}

void TDXDraw::WatchScreen(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, screenWatch_.get(),
                     [this] { FollowScreensSoon(); });
}

void TDXDraw::FollowScreensSoon() {
    // Qt reports a change in steps (a screen added, the primary moved to it, the old one
    // removed); the windows follow once the steps are taken.
    QTimer::singleShot(0, screenWatch_.get(), [this] { FollowScreens(); });
}

void TDXDraw::ReportWindows() {
    if (!OnWindowsChanged) {
        return;
    }
    std::vector<QWidget*> windows;
    if (screenWatch_) {
        windows.push_back(window());
        for (const OtherScreenWindow& screen : otherScreens_) {
            windows.push_back(screen.Window.get());
        }
    }
    OnWindowsChanged(windows);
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
    screenWatch_.reset();
    otherScreens_.clear();
    ReportWindows();
}

void StartFrameDump(QTimer& timer, const TDXDraw& draw, std::function<bool()> serverStretches) {
    const char* file = std::getenv("VENNORA_DEBUG_FRAME");
    if (file == nullptr) {
        return;
    }
    QObject::connect(
        &timer, &QTimer::timeout,
        [&draw, file, serverStretches = std::move(serverStretches), said = false]() mutable {
            const QImage& frame = draw.BackSurface();
            if (frame.isNull()) {
                return;
            }
            if (!said) {
                std::fprintf(stderr, "vennora: the frame is stretched by %s\n",
                             serverStretches() ? "the X server" : "the program");
                said = true;
            }
            const QString name = QString::fromLocal8Bit(file);
            if (frame.save(name + ".new", "PNG")) {
                std::rename((name + ".new").toLocal8Bit().constData(), file);
            }
        });
    timer.start(100);
}
