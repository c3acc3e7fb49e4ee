// The wallpaper save dialog TOKRightDlg: folder and name for the rendered still, written as a
// 24-bit bitmap file; leaving it lets the settings form's live preview go on. The rules live
// here; a toolkit makes the controls (TOKRightDlgView) and passes the user's actions on.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/guarded.h"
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

/// A control's place on the dialog, in pixels, and its caption.
struct DialogControlLayout {
    int Left;
    int Top;
    int Width;
    int Height;
    const char* Caption;
};

inline constexpr const char* SaveDialogName = "OKRightDlg";
inline constexpr const char* SaveDialogCaption = "Save Wallpaper";
inline constexpr int SaveDialogWidth = 415;
inline constexpr int SaveDialogHeight = 262;
inline constexpr DialogControlLayout SaveDialogStaticText1 = {8, 8, 48, 23, "Name"};
/// The edit starts with the file list's mask.
inline constexpr DialogControlLayout SaveDialogEdit = {64, 9, 241, 21, "*.bmp"};
inline constexpr DialogControlLayout SaveDialogOKBtn = {332, 9, 75, 25, "Save"};
inline constexpr DialogControlLayout SaveDialogCancelBtn = {332, 38, 75, 25, "Cancel"};
inline constexpr DialogControlLayout SaveDialogDriveComboBox1 = {8, 48, 145, 19, ""};
inline constexpr DialogControlLayout SaveDialogDirectoryListBox1 = {8, 72, 145, 153, ""};
inline constexpr DialogControlLayout SaveDialogFileListBox1 = {160, 48, 145, 177, ""};
/// The folder list's and the file list's item heights, and the folder list's indent per level.
inline constexpr int DirectoryItemHeight = 16;
inline constexpr int FileItemHeight = 13;
inline constexpr int DirectoryIndentPerLevel = 8;

/// The question asked before a save replaces `shownName`.
std::string ReplaceQuestion(const std::string& shownName);

/// What the save dialog needs of its toolkit.
class TOKRightDlgView {
  public:
    virtual ~TOKRightDlgView() = default;

    /// Shows the dialog, not modal, over the middle of the screen, and activates it.
    virtual void ShowDialog() = 0;
    virtual void HideDialog() = 0;
    /// The text of Edit.
    virtual std::string EditText() = 0;
    virtual void SetEditText(const std::string& text) = 0;
    /// The folder DirectoryListBox1 shows.
    virtual std::string Directory() = 0;
    /// Makes `path` the process's current directory and the lists' folder. Throws
    /// std::runtime_error when the folder cannot be entered; then nothing changes.
    virtual void ChangeDirectory(const std::string& path) = 0;
    /// Asks `question` with "Yes" and "No", No the default. Answers whether Yes was chosen.
    virtual bool AskYesNo(const std::string& question) = 0;
    /// Shows `error.what()` in an error box; the dialog goes on.
    virtual void ShowError(const std::exception& error) = 0;
};

/// The save dialog. Not modal; after Save, Cancel or close it is only hidden.
class TOKRightDlg {
  public:
    TOKRightDlg(const WallpaperSaveLink& link, TOKRightDlgView& view);
    TOKRightDlg(const TOKRightDlg&) = delete;
    TOKRightDlg& operator=(const TOKRightDlg&) = delete;

    /// Reads "Path_Wall", shows the dialog, changes to that folder and proposes the first free
    /// "Vennora<n>" from the counter on.
    void FormCreate();
    /// Writes <Edit>.bmp into the listed folder, asking first when that replaces a file, and
    /// stores the folder (when new); then leaves the dialog and advances the counter. A name
    /// that cannot be a file, a No, or a failure keeps the dialog open; nothing is written
    /// before the question is answered.
    void OKBtnClick();
    /// Leaves the dialog without saving (also for Escape).
    void CancelBtnClick();
    /// Closing the dialog leaves it without saving.
    void FormClose();

    /// Whether the dialog is shown and not yet left.
    bool IsOpen() const { return open_; }

  private:
    template <class F>
    void Guarded(F&& f) {
        ::Guarded(std::forward<F>(f),
                  [this](const std::exception& error) { view_.ShowError(error); });
    }
    /// Hides the dialog, asks for a rebuild and restarts the preview when no other save
    /// dialog is still open.
    void LeaveDialog();

    WallpaperSaveLink link_;
    TOKRightDlgView& view_;
    bool open_ = false;
};
