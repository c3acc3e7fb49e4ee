// The wallpaper save dialog's Windows window: its controls at their places, the user's actions
// passed on to the shared TOKRightDlg, and what TOKRightDlg asks of its view.
#pragma once

#include <windows.h>

#include "config_ui/unit3.h"

/// The dialog's controls, found with GetDlgItem. The buttons answer to Enter and Escape as the
/// system's own dialogs do: OKBtn is IDOK, CancelBtn IDCANCEL.
enum SaveDialogControl : int {
    SaveDialogStaticText1Id = 100,
    SaveDialogEditId = 101,
    SaveDialogOKBtnId = IDOK,
    SaveDialogCancelBtnId = IDCANCEL,
    SaveDialogDriveComboBox1Id = 102,
    SaveDialogDirectoryListBox1Id = 103,
    SaveDialogFileListBox1Id = 104,
};

/// Opens a new save dialog for the still, not modal, owned by `owner`; it lives as long as the
/// owner's window. Its window class is named SaveDialogName. The dialog's keys (Tab and the
/// arrows between controls, Enter saves or opens the folder chosen in the folder list, Escape
/// cancels) need the message loop to give the messages of the windows the owner owns to
/// IsDialogMessage, as the settings form's loop does.
void OpenSaveDialogWindow(HWND owner, const WallpaperSaveLink& link);
