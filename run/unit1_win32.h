// The full-screen saver's window on Windows: a black, frameless, topmost popup holding the
// surface and the frame timer, whose key presses and mouse moves go to TForm1.
#pragma once

#include <windows.h>

#include <memory>

#include "present/display_watch_win32.h"
#include "present/dxdraw_win32.h"
#include "present/dxtimer_win32.h"
#include "run/unit1.h"

struct EngineState;

class TForm1Window : public TForm1View {
  public:
    /// Builds the window and its components and runs FormCreate. `engine` is the process's
    /// engine record and outlives the window.
    explicit TForm1Window(EngineState& engine);
    ~TForm1Window() override;
    TForm1Window(const TForm1Window&) = delete;
    TForm1Window& operator=(const TForm1Window&) = delete;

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

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnKeyDown();
    void OnMouseMove(LPARAM position);
    void OnPaint();

    OwnedWindow window_;
    std::unique_ptr<TDXDraw> dxDraw_;
    std::unique_ptr<TDXTimer> dxTimer_;
    std::unique_ptr<TForm1> form_;
    /// Tells the form's watch whether the display is off.
    std::unique_ptr<DisplayPowerNotification> displayPower_;
};

/// The full-screen saver: its window and the message loop until the run ends. Returns the exit
/// code (0).
int RunFullScreen();
