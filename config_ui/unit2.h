// The settings form TForm2: six sliders and two check boxes that change the options at once,
// a live preview of the figure, saving the options and rendering a wallpaper.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "config_ui/track_bar.h"

struct EngineState;
class QCheckBox;
class QLabel;
class QPushButton;
class TDIB;
class TDXDraw;
class TCustomDXTimer;
class TDXTimer;

/// The settings form's own values beside the settings and the engine record.
struct SettingsFormState {
    int32_t WallpaperWidth = 0;
    int32_t WallpaperHeight = 0;
    /// "<width>x<height>", with "-Your Desktop" when the width is the screen's.
    std::string SizeStatus;
    /// Number in the proposed wallpaper name; 1 at start, one more per saved wallpaper.
    int32_t WallpaperCounter = 1;
    /// Horizontal factor of the last still (0.0 until one is rendered).
    float WallpaperAspect = 0.0f;
    /// Save dialogs shown and not yet left.
    int32_t OpenSaveDialogs = 0;
};

/// "<width>x<height>", followed by "-Your Desktop" when `width` equals `screenWidth`.
std::string ComposeSizeStatus(int32_t width, int32_t height, int32_t screenWidth);

/// The settings form. It works on the engine record it is given (which outlives it) and is
/// visible once constructed; Escape or closing it ends the application without saving.
class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(EngineState& engine, QWidget* parent = nullptr);
    ~TForm2() override;

    void FormCreate();
    /// Escape (any control of the form focused) ends the application. Answers whether the
    /// key was used.
    bool FormKeyDown(int key);

    void TrackBar1Change(int position);
    void TrackBar2Change(int position);
    void TrackBar3Change(int position);
    void TrackBar4Change(int position);
    void TrackBar5Change(int position);
    void TrackBar6Change(int position);
    void CheckBox1Click(bool checked);
    void CheckBox2Click(bool checked);
    /// " Save Settings": writes the eight integers.
    void Button1Click();
    /// "Render Wallpaper": RenderWallpaper, with any error shown.
    void Button2Click();
    /// Renders the still at the wallpaper size, stops the preview and opens a new save dialog.
    /// Throws "DIB cannot be made" before stopping anything when the image cannot be sized.
    void RenderWallpaper();
    /// One preview frame.
    void DXTimerTimer(TCustomDXTimer* sender, int32_t lagCount);

    EngineState& Engine() { return engine_; }
    SettingsFormState& State() { return state_; }
    TDIB& FrameImage() { return *frameImage_; }

    TDXDraw* DXDraw;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QLabel* StaticText1;
    QLabel* StaticText2;
    QLabel* StaticText3;
    QLabel* StaticText4;
    QLabel* StaticText5;
    QLabel* StaticText6;
    QLabel* StaticText7;
    TTrackBar* TrackBar1;
    TTrackBar* TrackBar2;
    TTrackBar* TrackBar3;
    TTrackBar* TrackBar4;
    TTrackBar* TrackBar5;
    TTrackBar* TrackBar6;
    QPushButton* Button1;
    QPushButton* Button2;
    TDXTimer* DXTimer;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void ConnectHandlers();
    void ShowSizeStatus();
    void InitializeSurface();

    EngineState& engine_;
    SettingsFormState state_;
    std::unique_ptr<TDIB> frameImage_;
};

/// The configuration mode: makes the process's engine record, opens the settings form and runs
/// the message loop until the form ends the application. Answers the loop's exit code.
int RunSettingsForm();
