// The password hooks: the host's "ScreenSaveUsePassword" setting, "PASSWORD.CPL" for the check
// before a saver ends and "MPR.DLL" for the change-password mode, each loaded for one call.
#include "run/password.h"

#include <cstdint>

#include "platform/cursor.h"
#include "platform/host_libraries.h"
#include "platform/registry.h"

namespace {

/// VerifyScreenSavePwd(owner window): non-zero when the password was accepted.
using VerifyScreenSavePwdProc = int32_t (*)(unsigned long window);
/// PwdChangePasswordA(provider, parent window, 0, 0); the result is not used.
using PwdChangePasswordAProc = int32_t (*)(const char* provider, unsigned long window,
                                           uint32_t reserved1, void* reserved2);

/// Up to four bytes of the value, zero-filled; any non-zero byte asks for a password. The
/// value's type is not looked at.
bool PasswordRequired(HKEY desktop) {
    BYTE data[4] = {0, 0, 0, 0};
    DWORD size = sizeof data;
    if (RegQueryValueEx(desktop, "ScreenSaveUsePassword", nullptr, data, &size) != ERROR_SUCCESS) {
        return false;
    }
    return (data[0] | data[1] | data[2] | data[3]) != 0;
}

/// Asks the host's password library; true when it is missing or lacks the entry.
bool AskPasswordLibrary(unsigned long ownerWindow) {
    HMODULE library = LoadLibrary("PASSWORD.CPL");
    if (library == nullptr) {
        return true;
    }
    auto verify =
        reinterpret_cast<VerifyScreenSavePwdProc>(GetProcAddress(library, "VerifyScreenSavePwd"));
    // The saver keeps the cursor hidden; the user needs it in the host's dialog.
    ShowCursor(true);
    const bool accepted = verify == nullptr || verify(ownerWindow) != 0;
    ShowCursor(false);
    FreeLibrary(library);
    return accepted;
}

}  // namespace

bool VerifyPassword(unsigned long ownerWindow) {
    HKEY desktop = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel\\Desktop", KEY_READ, &desktop) !=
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

void ChangePassword(unsigned long parentWindow) {
    HMODULE library = LoadLibrary("MPR.DLL");
    if (library == nullptr) {
        return;
    }
    auto change =
        reinterpret_cast<PwdChangePasswordAProc>(GetProcAddress(library, "PwdChangePasswordA"));
    if (change != nullptr) {
        change("SCRSAVE", parentWindow, 0, nullptr);
    }
    FreeLibrary(library);
}
