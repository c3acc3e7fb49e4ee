// The settings form's Windows window: the controls at the places the form's tables give, the
// user's actions passed on to the shared TForm2, and what TForm2 asks of its view.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "config_ui/unit2.h"
#include "platform/window_win32.h"
#include "present/dxdraw_win32.h"
#include "present/dxtimer_win32.h"

/// The settings form's window: a fixed-size captioned window with the preview surface, the
/// frame timer, six track bars, two check boxes, seven static texts and two buttons, laid out
/// for the scale of the monitor it is on (the form's tables are at 96 dpi). It runs the form's
/// creation and shows itself once constructed.
class TForm2Window : public TForm2View {
  public:
    /// `engine` is the process's engine record and outlives the window. `owner`, when not
    /// null, is the window that opened the form (the system's Screen Saver Settings): it owns
    /// the form and is disabled while the form is open, then enabled and activated again.
    explicit TForm2Window(EngineState& engine, HWND owner = nullptr);
    ~TForm2Window() override;
    TForm2Window(const TForm2Window&) = delete;
    TForm2Window& operator=(const TForm2Window&) = delete;

    HWND Handle() const { return window_.get(); }
    TForm2& Form() { return *form_; }

    /// The form's key preview and the dialog keys of the form and of the windows it owns (the
    /// save dialogs), for a message taken from the queue before it is dispatched. Answers
    /// whether the message was used up.
    bool PreTranslateMessage(MSG& message);

    void ShowTrackBarPosition(TrackBarIndex index, int32_t position) override;
    void ShowCheckBoxChecked(CheckBoxIndex index, bool checked) override;
    void ShowSizeStatus(const std::string& text) override;
    void ShowError(const std::exception& error) override;
    void ShowBusy(bool busy) override;
    void OpenSaveDialog(const WallpaperSaveLink& link) override;
    void EndApplication() override;
    TCustomDXDraw& DXDraw() override;
    TCustomDXTimer& DXTimer() override;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    HWND MakeControl(const char* className, const char* caption, DWORD style, int id);
    /// A place of the form's tables (at 96 dpi) at the form's scale.
    ControlPlace Scaled(const ControlPlace& place) const;
    /// The window's outer size for the form's client area at its scale.
    SIZE FormSize() const;
    /// Places and sizes the controls, and gives them their font, at the form's scale.
    void LayOut();
    void FitSizeStatus();
    void OnScroll(HWND control);
    void OnCommand(int id, int code);
    LRESULT OnControlColour(HDC dc);
    void OnDrawButton(const DRAWITEMSTRUCT& item);
    LRESULT OnNotify(NMHDR& header);
    /// The form moved to a monitor of another scale (or the scale changed).
    void OnDpiChanged(UINT dpi, LPARAM suggested);
    void OnActivate(bool active);

    OwnedWindow window_;
    HWND owner_ = nullptr;
    /// The scale of the monitor the form is on.
    UINT dpi_ = 96;
    OwnedFont controlFont_;
    HBRUSH background_;
    OwnedWindow surfaceWindow_;
    std::array<HWND, TrackBarCount> trackBars_{};
    std::array<HWND, CheckBoxCount> checkBoxes_{};
    std::array<HWND, StaticTextLayouts.size()> staticTexts_{};
    std::array<HWND, ButtonLayouts.size()> buttons_{};
    HCURSOR cursorBeforeBusy_ = nullptr;
    HWND focusBeforeDeactivation_ = nullptr;
    std::unique_ptr<TDXDraw> dxDraw_;
    std::unique_ptr<TDXTimer> dxTimer_;
    std::unique_ptr<TForm2> form_;
};

/// The configuration mode: makes the process's engine record, opens the settings form and runs
/// the message loop until the form ends the application. Answers the loop's exit code.
///
/// Keys in the loop: a key pressed in the form or any of its controls reaches TForm2's
/// FormKeyDown first (Escape ends the application). Then every message aimed at the form, or
/// at a top-level window the form owns, goes through IsDialogMessageA for that window: Tab and
/// Shift+Tab move the focus among its WS_TABSTOP controls, Enter sends it WM_COMMAND with its
/// default button's id (IDOK when it names none), Escape WM_COMMAND with IDCANCEL. A modeless
/// save dialog therefore gets dialog keys by being created with the form as its owner (the
/// `owner` OpenSaveDialogWindow is given), and handles IDOK and IDCANCEL like its buttons.
///
/// `owner`: the window that asked for the settings ("/c:<HWND>"), or null; one that is not a
/// window is taken as null.
int RunSettingsForm(HWND owner = nullptr);
