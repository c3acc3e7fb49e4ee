// The full-screen saver form TForm1: animates the figure over the whole screen and ends the
// program on a key press or a mouse movement of more than 5 pixels, once the password allows.
// The rules live here; a toolkit provides the window through TForm1View.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "platform/cursor.h"
#include "platform/password.h"
#include "present/display_watch.h"

struct EngineState;
class TDIB;
class TCustomDXDraw;
class TCustomDXTimer;

/// What TForm1 needs of its window. A toolkit builds the frameless, stay-on-top black window
/// with its surface and timer, forwards key presses and the surface's mouse moves (those over the
/// other monitors' windows too) to TForm1 and implements these calls.
class TForm1View {
  public:
    virtual ~TForm1View() = default;

    /// The drawing surface filling the client area.
    virtual TCustomDXDraw& Surface() = 0;
    /// The frame timer.
    virtual TCustomDXTimer& Timer() = 0;
    /// Asks for a client area of `width` x `height`.
    virtual void SetClientSize(int32_t width, int32_t height) = 0;
    /// The client area's size as the window reports it.
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;
    /// Makes the surface visible again (after the display was lost).
    virtual void ShowSurface() = 0;
    /// Hides the window.
    virtual void Hide() = 0;
    /// Ends the application's message loop with exit code 0.
    virtual void Terminate() = 0;
    /// The window's handle, handed to the host's password dialog as its owner.
    virtual HostWindow WindowHandle() const = 0;
    /// Shows `error.what()` in the application's error box.
    virtual void ShowError(const std::exception& error) = 0;
    /// Frees the keyboard and pointer that the window holds, for a dialog of the host.
    virtual void ReleaseInput() = 0;
    /// Takes them again after ReleaseInput.
    virtual void TakeInput() = 0;
};

class TForm1 {
  public:
    /// Sets up the surface and the timer as the form stores them; FormCreate runs separately,
    /// once the view is complete. `engine` and `view` outlive the form.
    TForm1(EngineState& engine, TForm1View& view);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    std::unique_ptr<TDIB> FrameImage;
    /// Where the pointer was when full screen was (re-)entered.
    POINT StartCursorPos{0, 0};
    /// Whether anybody can see the saver; the toolkit reports the display's power state and its
    /// windows' cover, and the frame timer rests while nothing can be seen.
    DisplayWatch Watch;

    /// Start-up: settings, random choice, frame image, start phases, geometry, full screen,
    /// cursor position, the running flag, the hidden cursor. An error is shown through the view
    /// and the remaining steps are skipped.
    void FormCreate();
    /// Any key: re-enters full screen when the surface is lost, else tries to end the run.
    void FormKeyDown();
    /// A pointer message over the surface, or over the window that shows the surface on another
    /// monitor, at (`x`, `y`) in the surface's client coordinates. One at the position of the
    /// last is no movement and is left out: the system also sends one when the window under a
    /// resting pointer changes, as when the host's password dialog closes. The end threshold
    /// itself is measured on the screen's cursor position.
    void DXDrawMouseMove(int32_t x, int32_t y);
    /// One frame (see the shared frame handler); LagCount is not used.
    void DXTimerTimer(TCustomDXTimer* sender, int32_t lagCount);
    /// Takes the screen for the surface at DisplayWidth x DisplayHeight x ScreenBitCount.
    /// Raises the surface's errors.
    void EnterFullScreen();
    /// Ends the program when VerifyPassword allows it.
    void EndRun();
    /// Sizes the frame image, derives the ring count, builds the maps, clears the planes.
    void Seg();
    /// One animation step of the figure.
    void Vorarodavn();

    /// Whether the end threshold is passed: more than 5 pixels along either axis.
    static bool BeyondEndThreshold(POINT start, POINT now);

  private:
    void CreateSteps();
    void KeyDown();
    void MouseMove();
    /// Runs a handler as the form framework does: an error it raises is shown, the run goes on.
    template <class F>
    void Handle(F&& handler);

    EngineState& engine_;
    TForm1View& view_;
    /// The client position of the last pointer message taken, none before the first.
    std::optional<std::pair<int32_t, int32_t>> lastMousePosition_;
};
