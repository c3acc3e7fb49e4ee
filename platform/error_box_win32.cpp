// The application's error box on Windows: the message of an error raised inside an event
// handler, above the full-screen window.
#include <windows.h>

#include "platform/error_box.h"

void ShowErrorBox(const std::exception& error) {
    MessageBoxA(GetActiveWindow(), error.what(), ApplicationTitle,
                MB_OK | MB_ICONERROR | MB_TOPMOST);
}
