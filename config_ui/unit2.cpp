// The settings form TForm2: the slider and check box rules, the creation steps and the
// handlers of the sliders, check boxes, buttons, keys and the preview's frame timer.
#include "config_ui/unit2.h"

#include <algorithm>
#include <stdexcept>

#include "engine/animation.h"
#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/geometry.h"
#include "engine/random.h"
#include "engine/wallpaper.h"
#include "platform/screen_metrics.h"
#include "present/dxdraw.h"
#include "present/dxtimer.h"
#include "present/frame_handler.h"
#include "settings/settings.h"

// Keeps the settings form's rules apart from any toolkit. Changes made by code go through
// PositionTrackBar and CheckCheckBox, which update the stored state, tell the view and then run
// the same handler as a user's action. User actions arrive through TrackBarMoved and
// CheckBoxClicked, which ignore values matching the stored state. Handlers write straight into
// engine_.Settings and may request a rebuild or recompute the wallpaper size. FormCreate must run
// once the view's controls exist, and errors from saving, rendering and preview frames go to the
// view's error box.
TrackBarModel::TrackBarModel() {
    for (int i = 0; i < TrackBarCount; ++i) {
        positions_[i] = TrackBarLayouts[i].Minimum;
    }
}

bool TrackBarModel::PositionTrackBar(TrackBarIndex index, int32_t value) {
    const TrackBarLayout& layout = TrackBarLayouts[index];
    const int32_t position = std::clamp(value, layout.Minimum, layout.Maximum);
    // The comparison comes after clamping. With TrackBar1 at its starting 0, a setting of -5
    // clamps to 0, so nothing moves and the answer is false, and no handler rewrites the setting.
    if (position == positions_[index]) {
        return false;
    }
    positions_[index] = position;
    return true;
}

void PositionTrackBarsFromSettings(TrackBarModel& model, Settings& settings,
                                   const std::function<void(TrackBarIndex, int32_t)>& change) {
    for (int i = 0; i < TrackBarCount; ++i) {
        const auto index = static_cast<TrackBarIndex>(i);
        if (model.PositionTrackBar(index, TrackBarSetting(settings, index))) {
            change(index, model.Position(index));
        }
    }
}

std::string ComposeSizeStatus(int32_t width, int32_t height, int32_t screenWidth) {
    std::string status = std::to_string(width) + "x" + std::to_string(height);
    // With width 1024, height 768 and screen width 1024 the status reads "1024x768-Your Desktop";
    // for 800 by 600 it is just "800x600".
    if (width == screenWidth) {
        status += "-Your Desktop";
    }
    return status;
}

TForm2::TForm2(EngineState& engine, TForm2View& view) : engine_(engine), view_(view) {
    TCustomDXDraw& surface = view_.DXDraw();
    surface.Options.Include(doStretch);
    surface.AutoSize = false;
    TCustomDXTimer& timer = view_.DXTimer();
    timer.Interval = SettingsFormTimerInterval;
    timer.ActiveOnly = true;
    // The timer runs from construction, before FormCreate makes the image; DXTimerTimer skips
    // those ticks.
    timer.SetEnabled(true);
    timer.OnTimer = [this](TCustomDXTimer* sender, int32_t lagCount) {
        DXTimerTimer(sender, lagCount);
    };
}

TForm2::~TForm2() {
    // The callback captures this, so it is cleared before the form goes while the view's timer may
    // still tick.
    view_.DXTimer().OnTimer = nullptr;
}

void TForm2::FormCreate() {
    ::Settings& settings = engine_.Settings;
    // Each load problem gets its own error box; creation goes on with the settings as loaded.
    for (const std::string& message : LoadSettings(settings, SettingsMode::SettingsForm)) {
        view_.ShowError(std::runtime_error(message));
    }
    Randomize(engine_.Rng);
    // The random choice is applied before the sliders are positioned, so they show the settings it
    // leaves.
    if (settings.Rands == 1) {
        CheckCheckBox(CheckBox1, true);
        ApplyRandomChoice(settings, engine_.Rng);
    }
    PositionTrackBarsFromSettings(trackBars_, settings,
                                  [this](TrackBarIndex index, int32_t position) {
                                      view_.ShowTrackBarPosition(index, position);
                                      TrackBarChange(index, position);
                                  });
    if (settings.Circle == 1) {
        CheckCheckBox(CheckBox2, true);
    }
    engine_.ScreenBitCount = GetDesktopBitsPerPixel();
    state_.WallpaperWidth = GetSystemMetrics(SM_CXSCREEN);
    state_.WallpaperHeight = GetSystemMetrics(SM_CYSCREEN);
    WallpaperSizeFor(settings.Bright, state_.WallpaperWidth, state_.WallpaperHeight);
    ShowSizeStatus();
    // The status names the screen's own size; the still is limited to what the planes hold.
    state_.WallpaperWidth = std::min(state_.WallpaperWidth, DialogWallpaperWidthLimit);
    state_.WallpaperHeight = std::min(state_.WallpaperHeight, DialogWallpaperHeightLimit);
    frameImage_ = std::make_unique<TDIB>();
    frameImage_->SetBitCount(24);
    DrawStartPhases(engine_);
    Seg(engine_, *frameImage_, SettingsFormBase);
    engine_.DisplayWidth = SettingsFormBase.Width;
    engine_.DisplayHeight = SettingsFormBase.Height;
    // A surface that cannot be had is reported; the form still gets its counter, so that it
    // stays usable without a preview.
    Guarded([this] { InitializeSurface(view_.DXDraw(), engine_, false); });
    // Rebuild requests made by the handlers above are dropped once Seg has run.
    engine_.RebuildRequested = 0;
    state_.WallpaperCounter = 1;
}

void TForm2::ShowSizeStatus() {
    state_.SizeStatus = ComposeSizeStatus(state_.WallpaperWidth, state_.WallpaperHeight,
                                          GetSystemMetrics(SM_CXSCREEN));
    view_.ShowSizeStatus(state_.SizeStatus);
}

bool TForm2::FormKeyDown(int key) {
    if (key == EscapeKey) {
        view_.EndApplication();
        return true;
    }
    return false;
}

void TForm2::FormClose() {
    view_.EndApplication();
}

void TForm2::PositionTrackBar(TrackBarIndex index, int32_t value) {
    if (trackBars_.PositionTrackBar(index, value)) {
        const int32_t position = trackBars_.Position(index);
        view_.ShowTrackBarPosition(index, position);
        TrackBarChange(index, position);
    }
}

void TForm2::TrackBarMoved(TrackBarIndex index, int32_t position) {
    // A toolkit may report the same position at every step and at the end; only the first report
    // runs the handler.
    if (position == trackBars_.Position(index)) {
        return;
    }
    trackBars_.Moved(index, position);
    TrackBarChange(index, position);
}

void TForm2::CheckCheckBox(CheckBoxIndex index, bool checked) {
    // The view is updated before CheckBoxClicked, whose own check then still sees the old state
    // and runs the handler.
    if (checked_[index] != checked) {
        view_.ShowCheckBoxChecked(index, checked);
        CheckBoxClicked(index, checked);
    }
}

void TForm2::CheckBoxClicked(CheckBoxIndex index, bool checked) {
    if (checked_[index] == checked) {
        return;
    }
    checked_[index] = checked;
    if (index == CheckBox1) {
        CheckBox1Click(checked);
    } else {
        CheckBox2Click(checked);
    }
}

void TForm2::TrackBarChange(TrackBarIndex index, int32_t position) {
    TrackBarSetting(engine_.Settings, index) = position;
    switch (TrackBarLayouts[index].Effect) {
        case TrackBarEffect::None:
            break;
        case TrackBarEffect::Rebuild:
            engine_.RebuildRequested = 1;
            break;
        case TrackBarEffect::WallpaperSize:
            WallpaperSizeFor(position, state_.WallpaperWidth, state_.WallpaperHeight);
            ShowSizeStatus();
            break;
    }
}

void TForm2::CheckBox1Click(bool checked) {
    engine_.Settings.Rands = checked ? 1 : 0;
}

void TForm2::CheckBox2Click(bool checked) {
    engine_.Settings.Circle = checked ? 1 : 0;
    // Only CheckBox2 asks for a rebuild; CheckBox1 sets Rands alone.
    engine_.RebuildRequested = 1;
}

void TForm2::Button1Click() {
    Guarded([this] { SaveSettings(engine_.Settings); });
}

void TForm2::RenderWallpaper() {
    {
        view_.ShowBusy(true);
        // BusyEnd turns the wait cursor off when the scope ends, also when RenderWallpaperStill
        // throws; then the preview keeps running and no dialog opens.
        struct BusyEnd {
            TForm2View& view;
            ~BusyEnd() { view.ShowBusy(false); }
        } busyEnd{view_};
        RenderWallpaperStill(engine_, FrameImage(), state_.WallpaperWidth, state_.WallpaperHeight,
                             state_.WallpaperAspect);
    }
    // The preview stops only after a successful render. The dialog then gets the timer in its
    // link, along with the counter, the rebuild flag, the open-dialog count and the image.
    view_.DXTimer().SetEnabled(false);
    view_.OpenSaveDialog(WallpaperSaveLink{engine_.Settings, state_.WallpaperCounter,
                                           engine_.RebuildRequested, state_.OpenSaveDialogs,
                                           view_.DXTimer(), FrameImage()});
}

void TForm2::Button2Click() {
    Guarded([this] { RenderWallpaper(); });
}

void TForm2::DXTimerTimer(TCustomDXTimer* /*sender*/, int32_t /*lagCount*/) {
    if (frameImage_ == nullptr) {
        return;
    }
    // A failing frame is shown in an error box instead of escaping into the timer.
    Guarded([this] { ::DXTimerTimer(engine_, *frameImage_, SettingsFormBase, view_.DXDraw()); });
}
