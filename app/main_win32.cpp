// Entry of vennora.scr, the Windows screen saver: --help, --version, stills (--render), the
// change-password mode (/a), the preview (/p), the settings form (/c) and the full-screen
// saver (/s, no switch or any other switch).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/render_command.h"
#include "app/startup.h"
#include "app/usage.h"
#include "config_ui/unit2_win32.h"
#include "engine/pattern_kernels.h"
#include "platform/password.h"
#include "platform/window_win32.h"
#include "preview/preview_window_win32.h"
#include "run/unit1_win32.h"

namespace {

bool Usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

/// A program without a console still prints into the one it was started from; output that is
/// redirected keeps going where it goes.
void UseParentConsoleForOutput() {
    const bool outputMissing = !Usable(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool errorsMissing = !Usable(GetStdHandle(STD_ERROR_HANDLE));
    if ((outputMissing || errorsMissing) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (outputMissing) {
            std::freopen("CONOUT$", "w", stdout);
        }
        if (errorsMissing) {
            std::freopen("CONOUT$", "w", stderr);
        }
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const int argc = __argc;
    const char* const* argv = __argv;
    const InfoRequest info = FindInfoRequest(argc, argv);
    if (info != InfoRequest::None) {
        UseParentConsoleForOutput();
        const std::string text = info == InfoRequest::Help ? UsageText(UsageSystem::Windows)
                                                           : VersionText(FastestKernels()->Name);
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (IsRenderCommand(argc, argv)) {
        UseParentConsoleForOutput();
        const int code = RunRenderCommand(argc, argv);
        std::fflush(stdout);
        std::fflush(stderr);
        return code;
    }
    const Startup startup = ParseStartup(argc, argv);
    if (startup.ModeLetter == 'A') {
        ChangePassword(WindowFromNumber(startup.WindowHandle));
        return 0;
    }
    if (startup.ModeLetter == 'P') {
        return RunPreview(startup.WindowHandle);
    }
    if (startup.ModeLetter == 'C') {
        return RunSettingsForm(WindowFromNumber(startup.WindowHandle));
    }
    return RunFullScreen();
}
