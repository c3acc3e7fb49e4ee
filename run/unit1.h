// The full-screen saver form TForm1: animates the figure over the whole screen and ends the
// program on a key press or a mouse movement of more than 5 pixels, once the password allows.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/cursor.h"

struct EngineState;
class TDIB;
class TDXDraw;
class TCustomDXTimer;
class TDXTimer;

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    /// Builds the form and its components and runs FormCreate. `engine` is the process's
    /// engine record and outlives the form.
    explicit TForm1(EngineState& engine);
    ~TForm1() override;

    TDXDraw* DXDraw;
    TDXTimer* DXTimer;
    std::unique_ptr<TDIB> FrameImage;
    /// Where the pointer was when full screen was (re-)entered.
    POINT StartCursorPos{0, 0};

    /// Start-up: settings, random choice, frame image, start phases, geometry, full screen,
    /// cursor position, the running flag, the hidden cursor. Errors are shown; the rest of the
    /// steps is then skipped.
    void FormCreate();
    /// Any key: re-enters full screen when the surface is lost, else tries to end the run.
    void FormKeyDown();
    /// Any pointer movement over the surface (the event's coordinates are not used).
    void DXDrawMouseMove();
    /// One frame (see the shared frame handler); LagCount is not used.
    void DXTimerTimer(TCustomDXTimer* sender, int32_t lagCount);
    /// Takes the screen for the surface at DisplayWidth x DisplayHeight x ScreenBitCount.
    void EnterFullScreen();
    /// Ends the program when VerifyPassword allows it.
    void EndRun();
    /// Sizes the frame image, derives the ring count, builds the maps, clears the planes.
    void Seg();
    /// One animation step of the figure.
    void Vorarodavn();

    /// Whether the end threshold is passed: more than 5 pixels along either axis.
    static bool BeyondEndThreshold(POINT start, POINT now);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    EngineState& engine_;
};
