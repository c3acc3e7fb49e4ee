// The display watch on Qt's X11 connection: a timer asks for DPMS once a second; each window
// shown gets VisibilityChangeMask added to the events Qt asked of it, and a native event filter
// takes the VisibilityNotify events Qt does not handle itself.
#include "present/display_watch_qt.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

#include "present/display_power_x11.h"
#include "present/display_watch.h"

namespace {

// Null when there is no QGuiApplication or the platform is not X11; the constructor and Follow
// then do nothing, so the adapter stays inert.
xcb_connection_t* QtConnection() {
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

/// Adds VisibilityChangeMask to the events this client selected on `window`.
void SelectVisibility(xcb_connection_t* connection, xcb_window_t window) {
    // A failed request gives a null reply (errors are not collected here), and the window's mask
    // is then left as it was.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    if (attributes == nullptr) {
        return;
    }
    // Event masks are kept per client, so the request below replaces this client's whole mask;
    // OR-ing into the mask Qt already selected keeps Qt's own events coming.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    // Sends the request now rather than at Qt's next flush, so cover changes are reported from the
    // start.
    xcb_flush(connection);
}

}  // namespace

DisplayWatchX11::DisplayWatchX11(DisplayWatch& watch, QObject* parent)
    : QObject(parent), watch_(watch) {
    if (QtConnection() == nullptr) {
        return;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    connect(&poll_, &QTimer::timeout, this, [this] { ReadPower(); });
    poll_.start(DisplayPowerPollInterval);
    // Reads once at once so the watch need not wait a full interval for the first power state.
    ReadPower();
}

DisplayWatchX11::~DisplayWatchX11() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void DisplayWatchX11::ReadPower() {
    watch_.SetDisplayAsleep(DisplayAsleep(ReadDpms(QtConnection())));
}

void DisplayWatchX11::Follow(const std::vector<QWidget*>& windows) {
    xcb_connection_t* connection = QtConnection();
    if (connection == nullptr) {
        return;
    }
    std::vector<WatchedWindow> ids;
    for (QWidget* window : windows) {
        const auto id = static_cast<xcb_window_t>(window->winId());
        // Only windows new to the watch get the mask; SetWindows then drops windows no longer in
        // the list.
        if (!watch_.Watches(id)) {
            SelectVisibility(connection, id);
        }
        ids.push_back(id);
    }
    watch_.SetWindows(ids);
}

bool DisplayWatchX11::nativeEventFilter(const QByteArray& eventType, void* message,
                                        qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event sent by SendEvent; masking it off lets those match too.
    if ((event->response_type & 0x7F) == XCB_VISIBILITY_NOTIFY) {
        const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
        // Only a fully obscured window counts as covered; partially obscured and unobscured both
        // count as seen.
        watch_.SetWindowCovered(visibility->window,
                                visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
    }
    // Always false, so Qt goes on handling every event itself.
    return false;
}
