// Program entry: reads the screen-saver switch and opens one mode.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/display_check.h"
#include "app/host_window.h"
#include "app/hosted_run_qt.h"
#include "app/render_command.h"
#include "app/startup.h"
#include "app/usage.h"
#include "app/xscreensaver_add.h"
#include "config_ui/unit2_qt.h"
#include "engine/engine_state.h"
#include "engine/pattern_kernels.h"
#include "platform/error_box.h"
#include "platform/host_x11.h"
#include "platform/password.h"
#include "present/dxdraw_qt.h"
#include "present/dxtimer_qt.h"
#include "preview/preview_window_qt.h"
#include "run/host_window_run_qt.h"
#include "run/unit1_qt.h"

namespace {

/// The full-screen saver: its form and the message loop until the run ends.
int RunFullScreen(QApplication& app) {
    // The engine record's buffers are zero pages until the engine touches them.
    auto engine = std::make_unique<EngineState>();
    TForm1Window form(*engine);
    form.show();
    // VENNORA_DEBUG_FPS reports the frame timer's measured rate once a second on stderr.
    QTimer frameRateReport;
    if (std::getenv("VENNORA_DEBUG_FPS") != nullptr) {
        QObject::connect(&frameRateReport, &QTimer::timeout, [&form] {
            std::fprintf(stderr, "vennora: %d frames/s\n", form.DXTimer->FrameRate());
        });
        frameRateReport.start(1000);
    }
    QTimer frameDump;
    StartFrameDump(frameDump, *form.DXDraw, [&form] { return form.DXDraw->ServerStretches(); });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    switch (FindInfoRequest(argc, argv)) {
        case InfoRequest::Help:
            std::fputs(UsageText(UsageSystem::Linux).c_str(), stdout);
            return 0;
        case InfoRequest::Version:
            std::fputs(VersionText(FastestKernels()->Name).c_str(), stdout);
            return 0;
        case InfoRequest::None:
            break;
    }
    if (IsXScreenSaverAddCommand(argc, argv)) {
        return RunXScreenSaverAdd(argc, argv, std::getenv("HOME"), XScreenSaverAppDefaults);
    }
    // A render needs no display: it runs before any toolkit object exists.
    if (IsRenderCommand(argc, argv)) {
        return RunRenderCommand(argc, argv);
    }
    // Without its X display the toolkit would abort with a core dump; every mode needs one.
    const DisplayRequest display =
        FindDisplayRequest(argc, argv, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"));
    if (display.NeedsX && !CanOpenXDisplay(display.Name)) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage(display.Name).c_str());
        return 1;
    }
    // The switch is read before Qt takes its own options out of the command line.
    const Startup startup = ParseStartup(argc, argv);
    // A host such as XScreenSaver names the window to draw into and ends the saver with SIGTERM,
    // which must be blocked before Qt starts any thread so that only the event loop sees it.
    const HostWindowRequest host = FindHostWindow(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
    const bool fullScreenMode =
        startup.ModeLetter != 'C' && startup.ModeLetter != 'P' && startup.ModeLetter != 'A';
    const bool hosted = fullScreenMode && host.Kind != HostWindowKind::None;
    if (hosted) {
        BlockTerminationSignals();
    }
    QApplication app(argc, argv);
    // Only the name: a display name would be appended to every window's caption on X11.
    QApplication::setApplicationName(ApplicationTitle);
    InstallX11Host();

    switch (startup.ModeLetter) {
        case 'C':
            return RunSettingsForm();
        case 'P':
            return RunPreview(startup.WindowHandle);
        case 'A':
            ChangePassword(startup.WindowHandle);
            return 0;
        default:
            return hosted ? RunHosted(host) : RunFullScreen(app);
    }
}
