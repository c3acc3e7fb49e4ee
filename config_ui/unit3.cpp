// The wallpaper save dialog TOKRightDlg: its creation steps, Save, Cancel and close.
#include "config_ui/unit3.h"

#include "config_ui/wallpaper_names.h"
#include "engine/frame_image.h"
#include "present/dxtimer.h"

std::string ReplaceQuestion(const std::string& shownName) {
    return shownName + " already exists. Do you want to replace it?";
}

TOKRightDlg::TOKRightDlg(const WallpaperSaveLink& link, TOKRightDlgView& view)
    : link_(link), view_(view) {}

void TOKRightDlg::FormCreate() {
    // A malformed "Path_Wall" is reported, and the dialog still opens: without it the preview,
    // stopped for the still, would never be started again.
    Guarded([this] { LoadWallpaperPath(link_.Settings); });
    if (link_.Settings.WallpaperPath.empty()) {
        link_.Settings.WallpaperPath = DefaultWallpaperDirectory();
    }
    view_.ShowDialog();
    open_ = true;
    ++link_.OpenSaveDialogs;
    // A folder that no longer exists leaves the dialog on the current directory, with the
    // mask in Edit: the proposed name is only set once the folder has been entered. The
    // proposal passes over names that wallpapers of earlier runs already took there.
    Guarded([this] {
        view_.ChangeDirectory(link_.Settings.WallpaperPath);
        view_.SetEditText(ProposedWallpaperName(view_.Directory(), link_.WallpaperCounter));
    });
}

void TOKRightDlg::OKBtnClick() {
    Guarded([this] {
        const std::string typedName = view_.EditText();
        const std::string directory = view_.Directory();
        const std::string fileName = WallpaperFileName(directory, typedName);
        RequireValidWallpaperName(typedName, fileName);
        if (WouldReplaceFile(fileName) &&
            !view_.AskYesNo(ReplaceQuestion(typedName + WallpaperExtension))) {
            return;
        }
        SaveWallpaperPath(link_.Settings, directory);
        link_.FrameImage.SaveAsBmp(fileName);
        ++link_.WallpaperCounter;
        LeaveDialog();
    });
}

void TOKRightDlg::CancelBtnClick() {
    LeaveDialog();
}

void TOKRightDlg::FormClose() {
    LeaveDialog();
}

void TOKRightDlg::LeaveDialog() {
    view_.HideDialog();
    link_.RebuildRequested = 1;
    if (open_) {
        open_ = false;
        --link_.OpenSaveDialogs;
    }
    if (link_.OpenSaveDialogs == 0) {
        link_.DXTimer.SetEnabled(true);
    }
}
