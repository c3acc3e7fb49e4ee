// The settings form's Qt window: the controls at their places, the user's actions passed on
// to the shared TForm2, and what TForm2 asks of its view.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "config_ui/track_bar_qt.h"
#include "config_ui/unit2.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TDXDraw;
class TDXTimer;

/// The settings form's window. It makes the controls, runs the form's creation and shows
/// itself once constructed.
class TForm2Window : public QWidget, public TForm2View {
    Q_OBJECT
  public:
    explicit TForm2Window(EngineState& engine, QWidget* parent = nullptr);
    ~TForm2Window() override;

    TForm2& Form() { return *form_; }

    void ShowTrackBarPosition(TrackBarIndex index, int32_t position) override;
    void ShowCheckBoxChecked(CheckBoxIndex index, bool checked) override;
    void ShowSizeStatus(const std::string& text) override;
    void ShowError(const std::exception& error) override;
    void ShowBusy(bool busy) override;
    void OpenSaveDialog(const WallpaperSaveLink& link) override;
    void EndApplication() override;
    TCustomDXDraw& DXDraw() override;
    TCustomDXTimer& DXTimer() override;

    TDXDraw* Surface;
    TDXTimer* Timer;
    std::array<TTrackBar*, TrackBarCount> TrackBars;
    std::array<QCheckBox*, CheckBoxCount> CheckBoxes;
    std::array<QLabel*, 7> StaticTexts;
    QPushButton* Button1;
    QPushButton* Button2;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void ConnectHandlers();

    std::unique_ptr<TForm2> form_;
};

/// The configuration mode: makes the process's engine record, opens the settings form and runs
/// the message loop until the form ends the application. Answers the loop's exit code.
int RunSettingsForm();
