// The password hooks: the host's "ScreenSaveUsePassword" setting, "PASSWORD.CPL" for the check
// before a saver ends and "MPR.DLL" for the change-password mode, each loaded for one call from
// the system's library folder.
#include "platform/password.h"

#include <cstdint>

#include "platform/cursor.h"
#include "platform/host_libraries.h"
#include "platform/registry.h"

namespace {

/// VerifyScreenSavePwd(owner window): non-zero when the password was accepted.
using VerifyScreenSavePwdProc = int32_t(WINAPI*)(HostWindow window);
/// PwdChangePasswordA(provider, parent window, 0, 0); the result is not used.
using PwdChangePasswordAProc = uint32_t(WINAPI*)(const char* provider, HostWindow window,
                                                 uint32_t reserved1, uint32_t reserved2);

/// Loads a host library; a handle of 32 or less is a failure, as the loader's old answers
/// were error codes.
HMODULE LoadHostLibrary(const char* fileName) {
    HMODULE library = LoadSystemLibrary(fileName);
    if (library != nullptr && reinterpret_cast<uintptr_t>(library) <= 32) {
        FreeLibrary(library);
        return nullptr;
    }
    return library;
}

/// Up to four bytes of the value, zero-filled; any non-zero byte asks for a password. The
/// value's type is not looked at.
bool PasswordRequired(HKEY desktop) {
    BYTE data[4] = {0, 0, 0, 0};
    DWORD size = sizeof data;
    if (RegQueryValueExA(desktop, "ScreenSaveUsePassword", nullptr, nullptr, data, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    return (data[0] | data[1] | data[2] | data[3]) != 0;
}

/// Asks the host's password library; true when it is missing or lacks the entry.
bool AskPasswordLibrary(HostWindow ownerWindow) {
    HMODULE library = LoadHostLibrary("PASSWORD.CPL");
    if (library == nullptr) {
        return true;
    }
    auto verify = LibraryEntry<VerifyScreenSavePwdProc>(library, "VerifyScreenSavePwd");
    // The saver keeps the cursor hidden; the user needs it in the host's dialog.
    ShowCursor(true);
    const bool accepted = verify == nullptr || verify(ownerWindow) != 0;
    ShowCursor(false);
    FreeLibrary(library);
    return accepted;
}

}  // namespace

bool VerifyPassword(HostWindow ownerWindow) {
    HKEY desktop = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &desktop) !=
        ERROR_SUCCESS) {
        return true;
    }
    bool mayEnd = true;
    if (PasswordRequired(desktop)) {
        mayEnd = AskPasswordLibrary(ownerWindow);
    }
    RegCloseKey(desktop);
    return mayEnd;
}

void ChangePassword(HostWindow parentWindow) {
    HMODULE library = LoadHostLibrary("MPR.DLL");
    if (library == nullptr) {
        return;
    }
    auto change = LibraryEntry<PwdChangePasswordAProc>(library, "PwdChangePasswordA");
    if (change != nullptr) {
        change("SCRSAVE", parentWindow, 0, 0);
    }
    FreeLibrary(library);
}
