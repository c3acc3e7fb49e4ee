// The wallpaper save dialog TOKRightDlg: folder and name for the rendered still, written as a
// 24-bit bitmap file; leaving it lets the settings form's live preview go on.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "config_ui/unit3.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;

/// The save dialog ("OKRightDlg"). Not modal; after Save, Cancel or close it is only hidden.
class TOKRightDlg : public QDialog {
    Q_OBJECT
  public:
    /// Builds the controls, then runs FormCreate: reads "Path_Wall", shows itself, changes to
    /// that folder and proposes the first free "Vennora<n>" from the counter on.
    TOKRightDlg(const WallpaperSaveLink& link, QWidget* parent);

    /// Writes <Edit>.bmp into the listed folder, asking first when that replaces a file, and
    /// stores the folder (when new); then leaves the dialog and advances the counter. A name
    /// that cannot be a file, a No, or a failure keeps the dialog open; nothing is written
    /// before the question is answered.
    void OKBtnClick();
    /// Leaves the dialog without saving.
    void CancelBtnClick();

    QLabel* StaticText1;
    QLineEdit* Edit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;

  public slots:
    /// Escape (and the dialog's own rejection) cancel.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void FormCreate();
    /// Asks whether `shownName` may be replaced ("Yes" / "No", No the default).
    bool ConfirmReplace(const std::string& shownName);
    /// Hides the dialog, asks for a rebuild and restarts the preview when no other save
    /// dialog is still open.
    void LeaveDialog();

    WallpaperSaveLink link_;
    bool open_ = false;
};
