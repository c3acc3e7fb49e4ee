// The default wallpaper folder on Windows.
#include "settings/settings.h"

std::string DefaultWallpaperDirectory() {
    return "C:\\Windows";
}
