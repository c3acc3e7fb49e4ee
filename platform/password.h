// Hooks into the host's screen-saver password libraries: verification before a running saver
// ends, and the change-password mode. Missing pieces give the permissive outcome.
#pragma once

#ifdef _WIN32
#include <windows.h>
/// The window that owns the host's password dialog.
using HostWindow = HWND;
#else
/// The window that owns the host's password dialog: an X11 window id.
using HostWindow = unsigned long;
#endif

/// Whether a running saver may end. When "Control Panel\Desktop" "ScreenSaveUsePassword" is
/// non-zero, asks "PASSWORD.CPL"'s VerifyScreenSavePwd(ownerWindow), showing the cursor around
/// the call.
bool VerifyPassword(HostWindow ownerWindow);

/// Hands the change of the "SCRSAVE" password to "MPR.DLL"'s PwdChangePasswordA with
/// `parentWindow` as parent; does nothing when the library or entry is missing.
void ChangePassword(HostWindow parentWindow);
