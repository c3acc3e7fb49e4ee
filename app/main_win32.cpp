// Entry of vennora.scr, the Windows screen saver. So far it answers --version only; the saver's
// modes come with its forms.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/startup.h"
#include "preview/preview_window_win32.h"

namespace {

/// A program without a console still prints into the one it was started from; output that is
/// redirected keeps going where it goes.
void UseParentConsoleForOutput() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc > 1 && std::strcmp(__argv[1], "--version") == 0) {
        UseParentConsoleForOutput();
        std::printf("Vennora %s\n", VENNORA_VERSION);
        std::fflush(stdout);
        return 0;
    }
    const Startup startup = ParseStartup(__argc, __argv);
    if (startup.ModeLetter == 'P') {
        return RunPreview(startup.WindowHandle);
    }
    return 1;
}
