// The saver inside a host's window: start-up of the figure, the frame that stretches the back
// surface onto the host, the watch of the host's window, and the end on SIGTERM or SIGINT.
#include "run/host_window_run_qt.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "engine/animation.h"
#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/geometry.h"
#include "engine/numeric.h"
#include "engine/random.h"
#include "platform/screen_metrics.h"
#include "present/dxdraw_qt.h"
#include "present/dxtimer_qt.h"
#include "present/frame_handler.h"
#include "present/stretch.h"
#include "present/xcb_presenter_x11.h"
#include "run/host_window_x11.h"
#include "settings/settings.h"

namespace {

/// The host owns the screen, so errors go to stderr (XScreenSaver keeps it in its log) rather
/// than into a message box nobody would see.
void ReportError(const char* message) {
    std::fprintf(stderr, "vennora: %s\n", message);
}

// Runs `f` and turns any std::exception into a line on stderr, so one failed frame or start-up
// step does not leave the event loop by an exception. Other exception types are not caught.
template <class F>
void Reported(F&& f) {
    try {
        f();
    } catch (const std::exception& error) {
        ReportError(error.what());
    }
}

// Both the blocking and the signalfd use this set, so they always name the same two signals.
sigset_t TerminationSignalSet() {
    sigset_t terminationSignals;
    sigemptyset(&terminationSignals);
    sigaddset(&terminationSignals, SIGTERM);
    sigaddset(&terminationSignals, SIGINT);
    return terminationSignals;
}

}  // namespace

HostWindowSaver::HostWindowSaver(EngineState& engine, HostSurface& host,
                                 SettingsForThisRun forThisRun)
    : DXDraw(nullptr),
      DXTimer(new TDXTimer(this)),
      engine_(engine),
      host_(host),
      forThisRun_(std::move(forThisRun)),
      watch_(new QTimer(this)) {
    // Made in the body because surfaceOwner_ is declared after DXDraw and only exists once the
    // initializer list has run.
    DXDraw = new TDXDraw(&surfaceOwner_);
    // Initialization is left to FormCreate, which calls it once the surface size is set.
    DXDraw->AutoInitialize = false;
    DXDraw->AutoSize = false;
    DXDraw->Options.Include(doStretch);

    // 40 ms gives at most 25 frames a second.
    DXTimer->Interval = 40;
    DXTimer->ActiveOnly = true;
    // The host holds the focus; what counts is whether its window can be seen.
    DXTimer->IgnoreApplicationState();
    // With ActiveOnly set, the timer stays idle until WatchHost sees the host's window viewable.
    DXTimer->SetApplicationActive(false);
    DXTimer->OnTimer = [this](TCustomDXTimer* sender, int32_t lagCount) {
        Reported([&] { DXTimerTimer(sender, lagCount); });
    };

    // A start-up failure is only reported and construction goes on, so FrameImage may stay null;
    // DXTimerTimer checks for that.
    Reported([this] { FormCreate(); });
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Without Qt's xcb connection or a server window, presenter_ stays null and PutFrame stretches
    // the frames itself.
    if (x11 != nullptr && host_.ServerWindow() != 0) {
        presenter_ = XcbPresenter::Open(x11->connection(), host_.ServerWindow());
    }
    connect(watch_, &QTimer::timeout, this, &HostWindowSaver::WatchHost);
    watch_->start(HostWatchMilliseconds);
    // Runs once at once, so the host's size and the timer's state are known before the first tick.
    // A window that is already gone sets hostGone_ here, and RunHostWindow checks that before
    // entering the loop.
    WatchHost();
}

HostWindowSaver::~HostWindowSaver() = default;

void HostWindowSaver::FormCreate() {
    for (const std::string& message : LoadSettings(engine_.Settings, SettingsMode::FullScreen)) {
        ReportError(message.c_str());
    }
    // In memory only: the stored settings stay as they are.
    if (forThisRun_) {
        // Applied after the stored settings are loaded and before ApplyRandomChoice, so the random
        // choice sees the values from the command line.
        forThisRun_(engine_.Settings);
    }
    Randomize(engine_.Rng);
    ApplyRandomChoice(engine_.Settings, engine_.Rng);

    // The figure is the full-screen saver's, computed at its 800 x 600 and stretched.
    engine_.DisplayWidth = FullScreenBase.Width;
    // The figure keeps this fixed size whatever the host's size; each frame is stretched to the
    // host later. For example, 800 x 600 is stretched onto a 1920 x 1080 host.
    engine_.DisplayHeight = FullScreenBase.Height;
    FrameImage = std::make_unique<TDIB>();
    FrameImage->SetBitCount(24);
    FrameImage->SetWidth(engine_.DisplayWidth);
    FrameImage->SetHeight(engine_.DisplayHeight);
    DrawStartPhases(engine_);
    Seg(engine_, *FrameImage, FullScreenBase);
    engine_.ScreenBitCount = GetDesktopBitsPerPixel();

    DXDraw->SurfaceWidth = engine_.DisplayWidth;
    DXDraw->SurfaceHeight = engine_.DisplayHeight;
    // Must come after SurfaceWidth and SurfaceHeight, because AutoInitialize is off.
    DXDraw->Initialize();
}

void HostWindowSaver::DXTimerTimer(TCustomDXTimer* /*sender*/, int32_t /*lagCount*/) {
    if (!FrameImage) {
        return;  // start-up failed before the image existed
    }
    ::DXTimerTimer(engine_, *FrameImage, FullScreenBase, *DXDraw);
    PutFrame();
}

void HostWindowSaver::PutFrame() {
    // hostState_ starts at 0 x 0, so no frame is put until the watch has seen a real size.
    if (!DXDraw->CanPresent() || hostState_.Width <= 0 || hostState_.Height <= 0) {
        return;
    }
    const TBackSurface& back = DXDraw->Surface();
    // The stride passed is the width in pixels, so the back surface's rows are taken as packed. If
    // Upload fails, this frame falls through to the stretch done here.
    if (presenter_ && presenter_->Upload(back.Pixels(), back.Width(), back.Height(),
                                         static_cast<size_t>(back.Width()))) {
        presenter_->Show(host_.ServerWindow(),
                         DXDraw->PlanPaint(hostState_.Width, hostState_.Height), hostState_.Width,
                         hostState_.Height);
        return;
    }
    const QSize size(hostState_.Width, hostState_.Height);
    // A new image is made only when the host's size changes. A resize from 1024 x 768 to 1280 x
    // 1024 makes one new image, which later frames then reuse.
    if (stretched_.size() != size) {
        stretched_ = QImage(size, QImage::Format_RGB32);
        if (stretched_.isNull()) {
            throw std::runtime_error("Surface cannot be made");
        }
    }
    StretchNearest(back.Pixels(), back.Width(), back.Height(), static_cast<size_t>(back.Width()),
                   reinterpret_cast<uint32_t*>(stretched_.bits()), size.width(), size.height(),
                   static_cast<size_t>(stretched_.bytesPerLine()) / 4);
    host_.Put(stretched_);
}

void HostWindowSaver::WatchHost() {
    // The guard makes the shutdown below run only once, because WatchHost is also called directly
    // from the constructor.
    if (hostGone_) {
        return;
    }
    const HostWindowState state = host_.Query();
    if (!state.Exists) {
        hostGone_ = true;
        watch_->stop();
        DXTimer->SetEnabled(false);
        // When this runs inside the constructor there is no event loop yet, so the exit has no
        // effect; HostGone then keeps RunHostWindow from calling exec.
        QCoreApplication::exit(0);
        return;
    }
    hostState_ = state;
    // viewable_ is empty at the start, so the first query always sets the timer's state.
    if (viewable_ != state.Viewable) {
        viewable_ = state.Viewable;
        DXTimer->SetApplicationActive(state.Viewable);
    }
}

void BlockTerminationSignals() {
    const sigset_t terminationSignals = TerminationSignalSet();
    // Threads started later inherit this mask, so no thread takes the signals in the default way,
    // which would end the process.
    pthread_sigmask(SIG_BLOCK, &terminationSignals, nullptr);
}

int RunHostWindow(uint32_t window, const SettingsForThisRun& forThisRun) {
    std::string problem;
    const std::unique_ptr<X11HostSurface> host = X11HostSurface::Open(window, problem);
    if (!host) {
        ReportError(problem.c_str());
        return 1;
    }
    // The signals wait, blocked, until the event loop reads them; nothing runs in a handler.
    BlockTerminationSignals();
    const sigset_t terminationSignals = TerminationSignalSet();
    // signalfd only receives signals that are blocked; the set is blocked again here in case the
    // caller did not do it. SFD_NONBLOCK lets the read loop stop once the queue is empty.
    const int signalFd = signalfd(-1, &terminationSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFd < 0) {
        ReportError("cannot watch for SIGTERM");
        return 1;
    }
    QSocketNotifier termination(signalFd, QSocketNotifier::Read);
    QObject::connect(&termination, &QSocketNotifier::activated, [signalFd] {
        signalfd_siginfo info{};
        // Drains every queued signal, so the notifier does not fire again for ones already
        // handled.
        while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        QCoreApplication::exit(0);
    });

    int exitCode = 0;
    {
        // The engine record's buffers are zero pages until the engine touches them.
        auto engine = std::make_unique<EngineState>();
        HostWindowSaver saver(*engine, *host, forThisRun);
        QTimer frameDump;
        StartFrameDump(frameDump, *saver.DXDraw, [&saver] { return saver.ServerStretches(); });
        // If the host's window vanished during construction, exec is skipped and the exit code
        // stays 0.
        if (!saver.HostGone()) {
            exitCode = QCoreApplication::exec();
        }
    }
    // The saver has already been destroyed at the end of the block. The notifier is disabled
    // before the descriptor it watches is closed.
    termination.setEnabled(false);
    close(signalFd);
    return exitCode;
}
