// The preview mode on Qt: a window inside the host's preview window (or a popup of its own)
// showing the preview's figure, repainted at the request of the ticker thread.
#pragma once

#include <QEvent>
#include <QRasterWindow>
#include <atomic>
#include <cstdint>
#include <memory>

#include "preview/preview_session.h"

class QPainter;

/// What the ticker posts to the preview window, handled by PreviewWndProc on the main thread.
constexpr QEvent::Type PreviewTickerStarted = static_cast<QEvent::Type>(QEvent::User + 61);
constexpr QEvent::Type PreviewInvalidate = static_cast<QEvent::Type>(QEvent::User + 62);
/// Also posted when the host destroys its window: ends the message loop with exit code 0.
constexpr QEvent::Type PreviewDestroy = static_cast<QEvent::Type>(QEvent::User + 63);

class PreviewWindow;

/// The shared preview session with the Qt windows it is shown in.
struct PreviewQtSession {
    explicit PreviewQtSession(EngineState& engine) : Session(engine, RowOrder::TopDown) {}
    ~PreviewQtSession();

    PreviewSession Session;
    /// Counts the ticker's posted events. Qt's queue already orders an event's contents before
    /// its delivery; this release/acquire pair states that order where race detectors, which
    /// do not see inside Qt, can check it.
    std::atomic<uint32_t> TickerPosts{0};

    /// The host's window as Qt sees it (null for the popup), and the preview window.
    std::unique_ptr<QWindow> Host;
    std::unique_ptr<PreviewWindow> Window;
};

/// The preview window: hands its events to PreviewWndProc and paints with PaintPreview.
class PreviewWindow : public QRasterWindow {
  public:
    explicit PreviewWindow(PreviewQtSession& session) : session_(session) {}

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    PreviewQtSession& session_;
};

/// Runs the preview mode inside the X11 window `windowHandle`, or in a popup of its own when it
/// is 0, until the host destroys the window or a key press on the popup passes VerifyPassword.
/// Returns the exit code: 0 then, 1 (with a message on stderr) when the handle names no window
/// or there is no X11 display. Needs the QGuiApplication to exist.
int RunPreview(uint32_t windowHandle);

/// Makes the preview window of `width` x `height` device pixels, whatever the desktop's scale:
/// a child named "Dorivir_Vennora" at (0, 0) of `parent` that takes no input (the host keeps its
/// keys and clicks), or with parent 0 a visible, topmost popup named "Vorarodav". Records the
/// window in the session and returns it.
PreviewWindow* CreatePreviewWindow(PreviewQtSession& session, int32_t width, int32_t height,
                                   uint32_t parent);

/// The preview window's event handling on the main thread: the ticker's events, key presses
/// (which only the popup gets) and mouse input (ignored). Returns whether the event was handled;
/// the rest, painting included, takes the window's default path.
bool PreviewWndProc(PreviewQtSession& session, QEvent* event);

/// One frame (PreviewFrame), drawn at the window's top left corner, one pixel per device pixel;
/// the rest of the window is black.
void PaintPreview(PreviewQtSession& session, QPainter& painter);
