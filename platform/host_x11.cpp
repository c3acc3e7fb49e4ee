// The X11 side of the host stand-ins: what only a connection to the X server can answer.
#include "platform/host_x11.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/screen_metrics.h"

// Xlib's macros (None, Bool, ...) clash with Qt's names, so it comes last.
#include <X11/Xlib.h>

namespace {

Display* XDisplay() {
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->display();
}

/// Qt may keep requests queued until its event loop runs again; a caller that blocks before
/// that needs them at the server now. A round trip on Qt's own connection sends everything
/// queued before it.
void SendQueuedRequests() {
    if (Display* display = XDisplay()) {
        XSync(display, False);
    }
}

/// The screen depth as one of the colour depths a display mode can have: 15 bits are stored as
/// 16, 30 as 32.
int32_t DesktopBitCount(int depth) {
    for (int32_t bitCount : {8, 16, 24}) {
        if (depth <= bitCount) {
            return bitCount;
        }
    }
    return 32;
}

}  // namespace

void InstallX11Host() {
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        const qreal ratio = primary->devicePixelRatio();
        const QSize size = primary->geometry().size();
        SetScreenMetrics(static_cast<int32_t>(std::lround(size.width() * ratio)),
                         static_cast<int32_t>(std::lround(size.height() * ratio)),
                         DesktopBitCount(primary->depth()));
    }
    SetCursorPositionSource(&QueryPointerPosition);
    SetCursorVisibilityHandler(&ApplyCursorVisibility);
}

bool QueryPointerPosition(POINT* point) {
    Display* display = XDisplay();
    if (display == nullptr) {
        const QPoint position = QCursor::pos();
        *point = POINT{position.x(), position.y()};
        return true;
    }
    Window root = DefaultRootWindow(display);
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask)) {
        return false;
    }
    *point = POINT{rootX, rootY};
    return true;
}

void ApplyCursorVisibility(bool visible) {
    if (qGuiApp == nullptr) {
        return;
    }
    if (visible) {
        QGuiApplication::restoreOverrideCursor();
    } else {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    }
}

InputGrabsReleased::InputGrabsReleased()
    : keyboardGrabber_(QWidget::keyboardGrabber()), mouseGrabber_(QWidget::mouseGrabber()) {
    if (keyboardGrabber_) {
        keyboardGrabber_->releaseKeyboard();
    }
    if (mouseGrabber_) {
        mouseGrabber_->releaseMouse();
    }
    SendQueuedRequests();
}

InputGrabsReleased::~InputGrabsReleased() {
    if (keyboardGrabber_ && keyboardGrabber_->isVisible()) {
        keyboardGrabber_->grabKeyboard();
    }
    if (mouseGrabber_ && mouseGrabber_->isVisible()) {
        mouseGrabber_->grabMouse();
    }
}
