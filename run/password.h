// Hooks into the host's screen-saver password libraries: verification before a running saver
// ends, and the change-password mode. Missing pieces give the permissive outcome.
#pragma once

/// Whether a running saver may end. When "Control Panel\Desktop" "ScreenSaveUsePassword" is
/// non-zero, asks "PASSWORD.CPL"'s VerifyScreenSavePwd(ownerWindow) (the X11 window id of the
/// dialog's owner), showing the cursor around the call.
bool VerifyPassword(unsigned long ownerWindow);

/// Hands the change of the "SCRSAVE" password to "MPR.DLL"'s PwdChangePasswordA with
/// `parentWindow` as parent; does nothing when the library or entry is missing.
void ChangePassword(unsigned long parentWindow);
