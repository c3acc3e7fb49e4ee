// The full-screen saver form: start-up, the frame loop and the end of the run.
#include "run/unit1.h"

#include <stdexcept>
#include <string>

#include "engine/animation.h"
#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/geometry.h"
#include "engine/random.h"
#include "platform/guarded.h"
#include "platform/password.h"
#include "platform/screen_metrics.h"
#include "platform/screen_saver_running.h"
#include "present/dxdraw.h"
#include "present/dxtimer.h"
#include "present/frame_handler.h"
#include "settings/settings.h"

namespace {

/// The keyboard and pointer free for a host dialog while it lives.
class InputFree {
  public:
    explicit InputFree(TForm1View& view) : view_(view) { view_.ReleaseInput(); }
    ~InputFree() { view_.TakeInput(); }
    InputFree(const InputFree&) = delete;
    InputFree& operator=(const InputFree&) = delete;

  private:
    TForm1View& view_;
};

}  // namespace

// Sets the surface up for full screen at FullScreenBase's size with 24 bits per pixel and the
// timer for a tick every 40 ms, which is 25 frames a second; the view's surface and timer must
// exist before the form is built.
TForm1::TForm1(EngineState& engine, TForm1View& view) : engine_(engine), view_(view) {
    TCustomDXDraw& draw = view_.Surface();
    draw.AutoInitialize = true;
    draw.AutoSize = true;
    draw.Display.Width = FullScreenBase.Width;
    draw.Display.Height = FullScreenBase.Height;
    draw.Display.SetBitCount(24);
    for (TDXDrawOption option : {doAllowReboot, doWaitVBlank, doStretch, doCenter, doDirectX7Mode,
                                 doHardware, doSelectDriver}) {
        draw.Options.Include(option);
    }

    TCustomDXTimer& timer = view_.Timer();
    timer.Interval = 40;
    timer.ActiveOnly = true;
    timer.SetEnabled(true);
    // The lambda captures this, so the destructor clears OnTimer to keep a later tick from
    // reaching a destroyed form.
    timer.OnTimer = [this](TCustomDXTimer* sender, int32_t lagCount) {
        DXTimerTimer(sender, lagCount);
    };
    // Rests the timer while nobody can see the saver; it captures the view's timer by reference,
    // which the view keeps alive beyond the form.
    Watch.OnChange = [&timer](bool unseen) { timer.SetResting(unseen); };
}

TForm1::~TForm1() {
    view_.Timer().OnTimer = nullptr;
}

// Every public event handler runs through here, so an exception is shown in the view's error box
// and the event is dropped, not propagated.
template <class F>
void TForm1::Handle(F&& handler) {
    ::Guarded(std::forward<F>(handler),
              [this](const std::exception& error) { view_.ShowError(error); });
}

void TForm1::FormCreate() {
    Handle([this] { CreateSteps(); });
}

// An exception from any step skips the rest; for example, a failing EnterFullScreen leaves the
// cursor visible and the running flag unset.
void TForm1::CreateSteps() {
    // Settings messages are shown but do not stop start-up.
    for (const std::string& message : LoadSettings(engine_.Settings, SettingsMode::FullScreen)) {
        view_.ShowError(std::runtime_error(message));
    }
    // The random choice draws from Rng, so Rng must be seeded first.
    Randomize(engine_.Rng);
    ApplyRandomChoice(engine_.Settings, engine_.Rng);

    view_.SetClientSize(FullScreenBase.Width, FullScreenBase.Height);
    // The display size is read back from the window, not taken from the request, because the
    // window may report another size.
    engine_.DisplayWidth = view_.ClientWidth();
    engine_.DisplayHeight = view_.ClientHeight();

    // DXTimerTimer does nothing while FrameImage is null, so ticks before this line draw nothing.
    FrameImage = std::make_unique<TDIB>();
    FrameImage->SetBitCount(24);
    FrameImage->SetWidth(engine_.DisplayWidth);
    FrameImage->SetHeight(engine_.DisplayHeight);

    DrawStartPhases(engine_);
    // Seg dereferences FrameImage and must follow its creation.
    Seg();
    engine_.ScreenBitCount = GetDesktopBitsPerPixel();
    EnterFullScreen();
    // The end threshold is measured from the pointer's position after full screen was entered.
    GetCursorPos(&StartCursorPos);
    // EndRun clears this flag again with 0.
    SystemParametersInfo(SPI_SCREENSAVERRUNNING, 1, nullptr, 0);
    // This hides the cursor for the run; EndRun's ShowCursor(true) balances it.
    ShowCursor(false);
}

void TForm1::EnterFullScreen() {
    InitializeSurface(view_.Surface(), engine_, true);
}

void TForm1::FormKeyDown() {
    Handle([this] { KeyDown(); });
}

void TForm1::KeyDown() {
    // While the surface is lost, a key only brings full screen back and never ends the run.
    if (!view_.Surface().CanPresent()) {
        EnterFullScreen();
        return;
    }
    EndRun();
}

void TForm1::DXDrawMouseMove(int32_t x, int32_t y) {
    // The first message always passes, because the optional is empty before it. The position is
    // stored before the handler runs, so a position whose handler threw is not taken again.
    if (lastMousePosition_ == std::pair(x, y)) {
        return;
    }
    lastMousePosition_ = std::pair(x, y);
    Handle([this] { MouseMove(); });
}

void TForm1::MouseMove() {
    if (!view_.Surface().CanPresent()) {
        // After the surface comes back, the start position is taken anew, so the movement that
        // restored it is not counted toward the threshold.
        EnterFullScreen();
        GetCursorPos(&StartCursorPos);
        view_.ShowSurface();
        return;
    }
    POINT now{0, 0};
    // A failing GetCursorPos never ends the run.
    if (GetCursorPos(&now) && BeyondEndThreshold(StartCursorPos, now)) {
        EndRun();
    }
}

bool TForm1::BeyondEndThreshold(POINT start, POINT now) {
    // Each axis is checked separately and strictly. From (100,100), (105,100) stays and (106,100)
    // ends the run; the diagonal (104,104) stays.
    return now.x - start.x > 5 || start.x - now.x > 5 || now.y - start.y > 5 || start.y - now.y > 5;
}

void TForm1::EndRun() {
    bool mayEnd = false;
    {
        // The host's password dialog needs the keyboard and the pointer that the saver holds.
        const InputFree inputFree(view_);
        // The input is taken again when the guard's scope closes, even if VerifyPassword throws.
        mayEnd = VerifyPassword(view_.WindowHandle());
    }
    if (!mayEnd) {
        // When the password is refused, the cursor stays hidden and StartCursorPos is unchanged,
        // so the next movement past the threshold asks again.
        return;
    }
    ShowCursor(true);
    view_.Hide();
    SystemParametersInfo(SPI_SCREENSAVERRUNNING, 0, nullptr, 0);
    view_.Terminate();
}

void TForm1::DXTimerTimer(TCustomDXTimer* /*sender*/, int32_t /*lagCount*/) {
    if (!FrameImage) {
        return;  // start-up failed before the image existed
    }
    Handle([this] { ::DXTimerTimer(engine_, *FrameImage, FullScreenBase, view_.Surface()); });
}

void TForm1::Seg() {
    ::Seg(engine_, *FrameImage, FullScreenBase);
}

// Dereferences FrameImage, so it is only callable after start-up created it.
void TForm1::Vorarodavn() {
    AnimationStep(engine_, *FrameImage, FullScreenBase);
}
