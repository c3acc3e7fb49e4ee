// The wallpaper save dialog TOKRightDlg: what it shares with the settings form that opens it.
#pragma once

#include <cstdint>

#include "settings/settings.h"

class TCustomDXTimer;
class TDIB;

/// What a save dialog shares with the settings form that opened it.
struct WallpaperSaveLink {
    ::Settings& Settings;
    int32_t& WallpaperCounter;
    int32_t& RebuildRequested;
    /// Save dialogs shown and not yet left; the preview resumes only when none is left open.
    int32_t& OpenSaveDialogs;
    TCustomDXTimer& DXTimer;
    /// The still to be saved.
    TDIB& FrameImage;
};
