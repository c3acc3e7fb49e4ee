// The wallpaper save dialog's Windows window.
#pragma once

#include <windows.h>

#include "config_ui/unit3.h"

/// Opens a new save dialog for the still, not modal, owned by `owner`; it lives as long as the
/// owner's window.
void OpenSaveDialogWindow(HWND owner, const WallpaperSaveLink& link);
