// The preview mode: a window inside the host's preview window (or a popup of its own) showing
// the preview's figure, repainted every 40 ms at the request of a ticker thread.
#pragma once

#include <QEvent>
#include <QImage>
#include <QRasterWindow>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/engine_state.h"
#include "preview/preview_step.h"

class QPainter;

/// Size of the popup made when no host window is given, in device pixels.
constexpr int32_t PopupWidth = 152;
constexpr int32_t PopupHeight = 112;

/// Pause of the ticker between two repaint requests.
constexpr int32_t TickerMilliseconds = 40;

/// What the ticker posts to the preview window, handled by PreviewWndProc on the main thread.
constexpr QEvent::Type PreviewTickerStarted = static_cast<QEvent::Type>(QEvent::User + 61);
constexpr QEvent::Type PreviewInvalidate = static_cast<QEvent::Type>(QEvent::User + 62);
/// Also posted when the host destroys its window: ends the message loop with exit code 0.
constexpr QEvent::Type PreviewDestroy = static_cast<QEvent::Type>(QEvent::User + 63);

class PreviewWindow;

/// Everything the preview mode works on. Only StopFlag is shared with the ticker thread, which
/// otherwise only posts events to Window; the rest belongs to the main thread.
struct PreviewSession {
    explicit PreviewSession(EngineState& engine) : Engine(engine) {}
    ~PreviewSession();

    /// Phases, drifts and the random generator come from the engine record.
    EngineState& Engine;
    PreviewState Picture;
    /// The picture as shown, made once the ticker has started and the size is known.
    QImage PreviewDrawing;
    /// Set when the preview is to end; polled by the ticker after each pause.
    std::atomic<bool> StopFlag{false};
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
    explicit PreviewWindow(PreviewSession& session) : session_(session) {}

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    PreviewSession& session_;
};

/// Runs the preview mode inside the X11 window `windowHandle`, or in a popup of its own when it
/// is 0, until the host destroys the window or a key press on the popup passes VerifyPassword.
/// Returns the exit code: 0 then, 1 (with a message on stderr) when the handle names no window
/// or there is no X11 display. Needs the QGuiApplication to exist.
int RunPreview(uint32_t windowHandle);

/// Seeds the engine's generator and makes the preview window of `width` x `height` device
/// pixels, whatever the desktop's scale: a child named "Dorivir_Vennora" at (0, 0) of `parent`
/// that takes no input (the host keeps its keys and clicks), or with parent 0 a visible, topmost
/// popup named "Vorarodav". Records the window in the session and returns it.
PreviewWindow* CreatePreviewWindow(PreviewSession& session, int32_t width, int32_t height,
                                   uint32_t parent);

/// The ticker thread's body: announces its start, then asks for a repaint every
/// TickerMilliseconds until StopFlag is set, and finally asks for the end. Returns 0.
int PreviewTicker(PreviewSession& session);

/// The preview window's event handling on the main thread: the ticker's events, key presses
/// (which only the popup gets: the end once VerifyPassword allows it) and mouse input (ignored).
/// Returns whether the event was handled; the rest, painting included, takes the window's default
/// path.
bool PreviewWndProc(PreviewSession& session, QEvent* event);

/// One frame: PreviewStep, the planes' low eight bits into PreviewDrawing, which is drawn at
/// the window's top left corner, one pixel per device pixel; the rest of the window is black.
void PaintPreview(PreviewSession& session, QPainter& painter);
