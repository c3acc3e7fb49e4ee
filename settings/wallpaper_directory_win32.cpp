// The default wallpaper folder on Windows: the user's Pictures folder, which a standard user can
// write (the Windows folder, the old default, is not writable for one).
#include <windows.h>

#include <shlobj.h>

#include "settings/settings.h"

namespace {

bool IsFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::string DefaultWallpaperDirectory() {
    // The known folders in the ANSI code page, as the program's other file calls take names: a
    // name that page cannot hold comes back with '?' in it and is not found as a folder.
    char path[MAX_PATH];
    for (const int folder : {CSIDL_MYPICTURES, CSIDL_PROFILE}) {
        if (SUCCEEDED(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)) &&
            IsFolder(path)) {
            return path;
        }
    }
    const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string("C:\\Windows");
}
