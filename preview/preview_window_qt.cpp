// The preview window on Qt: a child of the host's foreign X11 window (or a popup), the
// forwarding of its events to the shared preview session, its drawing, the ticker thread and the
// watch for the host destroying its window.
#include "preview/preview_window_qt.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/password.h"
#include "preview/preview_x11.h"

namespace {

/// X protocol error codes that a destroyed window causes.
constexpr uint8_t BadWindowError = 3;
constexpr uint8_t BadDrawableError = 9;

/// Notices the end of the preview window when the host destroys its own: the child's
/// DestroyNotify, or an error about either window. Such errors are expected then and kept quiet.
/// Also gives the focus back to the host whenever the child is given it, as a disabled child
/// never keeps it, and passes on to the host the keys that reach the child before that: the X
/// server never lets a key travel above the focus window.
class PreviewHostWatch : public QAbstractNativeEventFilter {
  public:
    PreviewHostWatch(PreviewQtSession& session, uint32_t host) : session_(session), host_(host) {}

    /// Starts watching the preview window once it exists.
    void WatchChild(unsigned long child) { child_ = static_cast<uint32_t>(child); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_FOCUS_IN) {
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (focus->event == child_ && host_ != 0 &&
                focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
                HandFocusOn(child_, host_);
            }
            return false;
        }
        if ((type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) && host_ != 0) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if (key->event == child_) {
                PassKeyToHost(*key);
                return true;
            }
            return false;
        }
        if (type == XCB_DESTROY_NOTIFY) {
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == child_) {
                PostDestroy();
            }
            return false;
        }
        if (type == 0) {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            const bool lostWindow =
                error->error_code == BadWindowError || error->error_code == BadDrawableError;
            const uint32_t window = error->resource_id;
            if (lostWindow && window != 0 && (window == child_ || window == host_)) {
                PostDestroy();
                return true;
            }
        }
        return false;
    }

  private:
    /// Sends the key on to the host's window as if typed there; the child fills the host's
    /// top left corner, so the positions stay.
    void PassKeyToHost(xcb_key_press_event_t key) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr) {
            return;
        }
        const bool press = (key.response_type & 0x7f) == XCB_KEY_PRESS;
        key.event = host_;
        key.child = XCB_NONE;
        xcb_send_event(x11->connection(), false, host_,
                       press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&key));
        xcb_flush(x11->connection());
    }

    void PostDestroy() {
        if (session_.Window != nullptr) {
            QCoreApplication::postEvent(session_.Window.get(), new QEvent(PreviewDestroy));
        }
    }

    PreviewQtSession& session_;
    uint32_t host_;
    uint32_t child_ = 0;
};

/// The ticker's start, done on the main thread so that the generator and the size are never
/// touched by two threads: the window's size in device pixels to the session, then show it.
void StartPicture(PreviewQtSession& session) {
    PreviewWindow& window = *session.Window;
    const qreal ratio = window.devicePixelRatio();
    int32_t width = static_cast<int32_t>(std::lround(window.width() * ratio));
    int32_t height = static_cast<int32_t>(std::lround(window.height() * ratio));
    QueryWindowSize(static_cast<uint32_t>(window.winId()), width, height);
    StartPreviewPicture(session.Session, width, height);
    window.show();
    window.update();
}

/// Hands one event of the ticker thread to the preview window's queue.
void PostFromTicker(PreviewQtSession& session, QEvent::Type type) {
    auto* event = new QEvent(type);
    session.TickerPosts.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(session.Window.get(), event);
}

}  // namespace

PreviewQtSession::~PreviewQtSession() = default;

bool PreviewWindow::event(QEvent* event) {
    session_.TickerPosts.load(std::memory_order_acquire);
    return PreviewWndProc(session_, event) || QRasterWindow::event(event);
}

void PreviewWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPreview(session_, painter);
}

PreviewWindow* CreatePreviewWindow(PreviewQtSession& session, int32_t width, int32_t height,
                                   uint32_t parent) {
    PreviewWindowCreated(session.Session);
    session.Window = std::make_unique<PreviewWindow>(session);
    PreviewWindow& window = *session.Window;
    if (parent != 0) {
        session.Host.reset(QWindow::fromWinId(parent));
        window.setParent(session.Host.get());
        // Like a disabled child: the host keeps its keys and clicks.
        window.setFlags(window.flags() | Qt::WindowTransparentForInput |
                        Qt::WindowDoesNotAcceptFocus);
    } else {
        window.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    // The sizes are device pixels; Qt's geometry is scaled, so the window gets its exact size
    // from the X server once it exists.
    const qreal ratio = window.devicePixelRatio();
    window.setGeometry(0, 0, static_cast<int>(std::ceil(width / ratio)),
                       static_cast<int>(std::ceil(height / ratio)));
    window.create();
    if (parent != 0) {
        SelectKeyEvents(window.winId());
    }
    SetWindowSize(window.winId(), width, height);
    StoreWindowName(window.winId(), parent != 0 ? "Dorivir_Vennora" : "Vorarodav");
    window.show();
    window.raise();
    return &window;
}

bool PreviewWndProc(PreviewQtSession& session, QEvent* event) {
    switch (static_cast<int>(event->type())) {
        case PreviewTickerStarted:
            StartPicture(session);
            return true;
        case PreviewInvalidate:
            session.Window->update();
            return true;
        case PreviewDestroy:
            QCoreApplication::exit(0);
            return true;
        case QEvent::KeyPress:
            PreviewKeyDown(session.Session,
                           [&session] { return VerifyPassword(session.Window->winId()); });
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
    }
}

void PaintPreview(PreviewQtSession& session, QPainter& painter) {
    PreviewFrame(session.Session);
    const PreviewDrawing& drawing = session.Session.Drawing;
    // The picture and the black around it are in device pixels, the painter's in Qt's scaled ones.
    const qreal ratio = session.Window->devicePixelRatio();
    const auto deviceWidth = static_cast<int32_t>(std::ceil(session.Window->width() * ratio));
    const auto deviceHeight = static_cast<int32_t>(std::ceil(session.Window->height() * ratio));
    for (const PreviewArea& area :
         UncoveredAreas(deviceWidth, deviceHeight, drawing.Width, drawing.Height)) {
        painter.fillRect(
            QRectF(area.Left / ratio, area.Top / ratio, area.Width / ratio, area.Height / ratio),
            Qt::black);
    }
    if (drawing.Width > 0 && drawing.Height > 0) {
        QImage image(drawing.Bytes.data(), drawing.Width, drawing.Height,
                     static_cast<qsizetype>(drawing.Stride), QImage::Format_BGR888);
        image.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(0, 0), image);
    }
}

int RunPreview(uint32_t windowHandle) {
    if (!HaveX11Display()) {
        std::fprintf(stderr, "vennora: the preview needs an X11 display\n");
        return 1;
    }
    int32_t width = PopupWidth;
    int32_t height = PopupHeight;
    if (windowHandle != 0 && !QueryWindowSize(windowHandle, width, height)) {
        std::fprintf(stderr, "vennora: there is no window %u (0x%x) to draw the preview into\n",
                     windowHandle, windowHandle);
        return 1;
    }
    // The engine record of this mode: only its phases, drifts and generator are used.
    auto engine = std::make_unique<EngineState>();
    PreviewQtSession session(*engine);
    // Watching from before the window's creation: the host may destroy its window meanwhile.
    PreviewHostWatch watch(session, windowHandle);
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    watch.WatchChild(CreatePreviewWindow(session, width, height, windowHandle)->winId());

    const PreviewTickerRequests requests{
        [&session] { PostFromTicker(session, PreviewTickerStarted); },
        [&session] { PostFromTicker(session, PreviewInvalidate); },
        [&session] { PostFromTicker(session, PreviewDestroy); },
    };
    std::thread ticker([&session, &requests] { PreviewTicker(session.Session, requests); });
    const int exitCode = QCoreApplication::exec();
    session.Session.StopFlag = true;
    ticker.join();
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
    return exitCode;
}
