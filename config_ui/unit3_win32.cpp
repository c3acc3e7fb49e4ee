// The wallpaper save dialog's Windows window.
#include "config_ui/unit3_win32.h"

void OpenSaveDialogWindow(HWND owner, const WallpaperSaveLink&) {
    MessageBoxA(owner, "Saving a wallpaper is not available yet.", "Save Wallpaper",
                MB_OK | MB_ICONINFORMATION);
}
