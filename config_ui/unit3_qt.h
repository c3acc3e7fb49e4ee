// The wallpaper save dialog's Qt window: its controls at their places, the user's actions
// passed on to the shared TOKRightDlg, and what TOKRightDlg asks of its view.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "config_ui/folder_browser.h"
#include "config_ui/unit3.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;

/// The save dialog's window ("OKRightDlg"). Makes its controls, starts the folder browser on the
/// process's current directory and runs the dialog's creation, which shows it.
class TOKRightDlgWindow : public QDialog, public TOKRightDlgView, public FolderBrowserView {
    Q_OBJECT
  public:
    TOKRightDlgWindow(const WallpaperSaveLink& link, QWidget* parent);
    ~TOKRightDlgWindow() override;

    TOKRightDlg& Dialog() { return *dialog_; }

    void ShowDialog() override;
    void HideDialog() override;
    std::string EditText() override;
    void SetEditText(const std::string& text) override;
    std::string Directory() override;
    void ChangeDirectory(const std::string& path) override;
    bool AskYesNo(const std::string& question) override;
    void ShowError(const std::exception& error) override;
    void ShowDrives(const std::vector<std::string>& drives) override;
    void ShowDrive(int index) override;
    void ShowFolders(const std::string& directory, const std::vector<DirectoryListItem>& items,
                     size_t current) override;
    void ShowFiles(const std::vector<std::string>& names, const std::string& mask) override;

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

    FolderBrowser browser_;
    std::unique_ptr<TOKRightDlg> dialog_;
};
