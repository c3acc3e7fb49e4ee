// The full-screen saver's window on Qt: a frameless, stay-on-top black window holding the
// surface and the frame timer, whose key presses and mouse moves go to TForm1.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "platform/host_x11.h"
#include "run/unit1.h"

struct EngineState;
class TDXDraw;
class TDXTimer;
class DisplayWatchX11;

class TForm1Window : public QWidget, public TForm1View {
    Q_OBJECT

  public:
    /// Builds the window and its components and runs FormCreate. `engine` is the process's
    /// engine record and outlives the window.
    explicit TForm1Window(EngineState& engine);
    ~TForm1Window() override;

    TDXDraw* DXDraw;
    TDXTimer* DXTimer;
    std::unique_ptr<TForm1> Form;

    TCustomDXDraw& Surface() override;
    TCustomDXTimer& Timer() override;
    void SetClientSize(int32_t width, int32_t height) override;
    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    void ShowSurface() override;
    void Hide() override;
    void Terminate() override;
    HostWindow WindowHandle() const override;
    void ShowError(const std::exception& error) override;
    void ReleaseInput() override;
    void TakeInput() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::optional<InputGrabsReleased> inputFree_;
    /// Tells the form's watch whether the display sleeps and the windows are covered.
    std::unique_ptr<DisplayWatchX11> displayWatch_;
};
