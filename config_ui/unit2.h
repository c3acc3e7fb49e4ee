// The settings form TForm2: six sliders and two check boxes that change the options at once,
// a live preview of the figure, saving the options and rendering a wallpaper. The form's rules
// live here; a toolkit makes the controls (TForm2View) and forwards the user's actions.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "config_ui/unit3.h"
#include "platform/guarded.h"
#include "settings/settings.h"

struct EngineState;
class TCustomDXDraw;
class TCustomDXTimer;
class TDIB;

/// A control's place on the form, in pixels.
struct ControlPlace {
    int Left;
    int Top;
    int Width;
    int Height;
};

/// The six sliders: TrackBar1 .. TrackBar6.
enum TrackBarIndex { TrackBar1, TrackBar2, TrackBar3, TrackBar4, TrackBar5, TrackBar6 };
inline constexpr int TrackBarCount = 6;

/// What a slider's change does besides setting its setting.
enum class TrackBarEffect {
    None,
    Rebuild,        ///< the figure's geometry is built again before the next frame
    WallpaperSize,  ///< the wallpaper size and its status follow the setting
};

/// One slider: its place and range (one tick per step, one step per key, two per page), the
/// setting it shows and sets, and what its change does besides.
struct TrackBarLayout {
    ControlPlace Place;
    int32_t Minimum;
    int32_t Maximum;
    int32_t Settings::*Setting;
    TrackBarEffect Effect;
};

inline constexpr std::array<TrackBarLayout, TrackBarCount> TrackBarLayouts = {{
    {{3, 337, 120, 10}, 0, 100, &Settings::Speed, TrackBarEffect::None},
    {{3, 370, 120, 10}, 1, 6, &Settings::Bright, TrackBarEffect::WallpaperSize},
    {{136, 337, 120, 10}, 1, 12, &Settings::Vennora, TrackBarEffect::None},
    {{136, 370, 120, 10}, 1, 17, &Settings::Size, TrackBarEffect::Rebuild},
    {{272, 337, 120, 10}, 1, 12, &Settings::Segment, TrackBarEffect::Rebuild},
    {{272, 370, 120, 10}, 1, 10, &Settings::Blur, TrackBarEffect::Rebuild},
}};

/// The two check boxes: CheckBox1 ("Random") and CheckBox2 ("Ellipse/Circle").
enum CheckBoxIndex { CheckBox1, CheckBox2 };
inline constexpr int CheckBoxCount = 2;

/// A captioned control's place and caption.
struct CaptionedPlace {
    ControlPlace Place;
    const char* Caption;
};

inline constexpr std::array<CaptionedPlace, CheckBoxCount> CheckBoxLayouts = {{
    {{10, 302, 97, 17}, "Random"},
    {{143, 302, 120, 17}, "Ellipse/Circle"},
}};

/// StaticText1 .. StaticText7; the seventh (SizeStatusText) is the wallpaper size status, empty
/// until created and widened to fit its text.
inline constexpr std::array<CaptionedPlace, 7> StaticTextLayouts = {{
    {{10, 320, 51, 20}, "Speed"},
    {{10, 352, 111, 20}, "Wallpaper Size"},
    {{143, 320, 65, 20}, "Vennora"},
    {{143, 352, 35, 20}, "Size"},
    {{277, 320, 66, 20}, "Segment"},
    {{277, 352, 64, 20}, "Detailed"},
    {{10, 384, 82, 20}, ""},
}};

inline constexpr int SizeStatusText = 6;

/// Button1 (" Save Settings") and Button2 ("Render Wallpaper").
inline constexpr std::array<CaptionedPlace, 2> ButtonLayouts = {{
    {{11, 405, 115, 17}, " Save Settings"},
    {{132, 405, 132, 17}, "Render Wallpaper"},
}};

/// The preview surface's place, and the form's fixed client size.
inline constexpr ControlPlace DXDrawPlace = {0, 0, 400, 300};
inline constexpr int SettingsFormWidth = 400;
inline constexpr int SettingsFormHeight = 425;
inline constexpr const char* SettingsFormCaption = "Settings, Wallpaper Tools";
/// The preview timer's interval in milliseconds.
inline constexpr int32_t SettingsFormTimerInterval = 40;

/// The setting slider `index` shows and sets.
inline int32_t& TrackBarSetting(Settings& settings, TrackBarIndex index) {
    return settings.*TrackBarLayouts[index].Setting;
}

/// The sliders' positions. Each starts at the lowest position of its range.
class TrackBarModel {
  public:
    TrackBarModel();

    int32_t Position(TrackBarIndex index) const { return positions_[index]; }

    /// Positions slider `index` from `value`, as code does: the value is clamped to the range;
    /// when that differs from the current position the slider moves there and the answer is
    /// true (its change handler then runs exactly as for a user's move); otherwise nothing
    /// changes and the answer is false.
    bool PositionTrackBar(TrackBarIndex index, int32_t value);
    /// A user moved slider `index` to `position` (within the range).
    void Moved(TrackBarIndex index, int32_t position) { positions_[index] = position; }

  private:
    std::array<int32_t, TrackBarCount> positions_;
};

/// The form's creation step that positions the sliders: TrackBar1 .. TrackBar6 in that order,
/// each from its setting as it stands when its turn comes, on `model`; `change` runs for every
/// slider that moves.
void PositionTrackBarsFromSettings(TrackBarModel& model, Settings& settings,
                                   const std::function<void(TrackBarIndex, int32_t)>& change);

/// "<width>x<height>", followed by "-Your Desktop" when `width` equals `screenWidth`.
std::string ComposeSizeStatus(int32_t width, int32_t height, int32_t screenWidth);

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

/// What the settings form needs of its toolkit: showing positions and texts, its surface and
/// timer, message boxes, the wait cursor, a save dialog and the end of the application.
class TForm2View {
  public:
    virtual ~TForm2View() = default;

    /// Shows slider `index` at `position` without reporting it as a user's move.
    virtual void ShowTrackBarPosition(TrackBarIndex index, int32_t position) = 0;
    /// Shows check box `index` checked or not without reporting it as a user's click.
    virtual void ShowCheckBoxChecked(CheckBoxIndex index, bool checked) = 0;
    /// Shows the wallpaper size status in StaticText7, widened to fit it.
    virtual void ShowSizeStatus(const std::string& text) = 0;
    /// Shows `error.what()` in an error box; the form goes on.
    virtual void ShowError(const std::exception& error) = 0;
    /// The wait cursor on (true) and off again.
    virtual void ShowBusy(bool busy) = 0;
    /// Opens a new, not modal save dialog for the still, which lives as long as the form.
    virtual void OpenSaveDialog(const WallpaperSaveLink& link) = 0;
    /// Ends the application's message loop with exit code 0.
    virtual void EndApplication() = 0;
    virtual TCustomDXDraw& DXDraw() = 0;
    virtual TCustomDXTimer& DXTimer() = 0;
};

/// The settings form. It works on the engine record it is given (which outlives it); Escape or
/// closing it ends the application without saving.
class TForm2 {
  public:
    TForm2(EngineState& engine, TForm2View& view);
    ~TForm2();
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    /// The creation steps, once the view's controls exist.
    void FormCreate();
    /// The key preview: every key pressed in the form or any of its controls, as a virtual key
    /// code, before the control has it. Escape ends the application. Answers whether the key
    /// was used; an unused key goes on to the control.
    bool FormKeyDown(int key);
    /// Closing the form ends the application.
    void FormClose();

    /// The slider positioning rule, for code: see TrackBarModel::PositionTrackBar. Shows the
    /// new position and runs the slider's change handler when it moves.
    void PositionTrackBar(TrackBarIndex index, int32_t value);
    /// A user's move of slider `index`: its change handler runs when `position` differs from
    /// the slider's own. A toolkit may report a move more than once (every step and its end).
    void TrackBarMoved(TrackBarIndex index, int32_t position);
    /// Checks or unchecks check box `index` as code does: when that changes it, its click
    /// handler runs exactly as for a user's click; otherwise nothing runs.
    void CheckCheckBox(CheckBoxIndex index, bool checked);
    /// A user's click that left check box `index` `checked`: its click handler runs when that
    /// differs from the box's own state.
    void CheckBoxClicked(CheckBoxIndex index, bool checked);

    /// The change handler of every slider: sets the slider's setting, then does what its row
    /// of TrackBarLayouts asks.
    void TrackBarChange(TrackBarIndex index, int32_t position);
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
    const TrackBarModel& TrackBars() const { return trackBars_; }
    bool CheckBoxChecked(CheckBoxIndex index) const { return checked_[index]; }

    /// Virtual key code of Escape.
    static constexpr int EscapeKey = 0x1B;

  private:
    template <class F>
    void Guarded(F&& f) {
        ::Guarded(std::forward<F>(f),
                  [this](const std::exception& error) { view_.ShowError(error); });
    }
    void ShowSizeStatus();

    EngineState& engine_;
    TForm2View& view_;
    SettingsFormState state_;
    TrackBarModel trackBars_;
    std::array<bool, CheckBoxCount> checked_{};
    std::unique_ptr<TDIB> frameImage_;
};
