// File-system browsing controls of the wallpaper save dialog: the drive box (mounted file
// systems), the directory list (the current path and its subfolders) and the file list.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <string>
#include <vector>

#include "config_ui/file_lists.h"

class QLineEdit;
class TDirectoryListBox;
class TFileListBox;

/// The mounted file systems. Choosing one moves the linked directory list to its root.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TDriveComboBox(QWidget* parent);

    /// The directory list that follows a choice here.
    void SetDirList(TDirectoryListBox* dirList) { dirList_ = dirList; }

    /// Shows the file system that holds `directory`, without moving anything.
    void FollowDirectory(const std::string& directory);

  private:
    void DriveChosen(int index);

    std::vector<std::string> mountPoints_;
    TDirectoryListBox* dirList_ = nullptr;
};

/// The current path from the root down, one indented item per folder, followed by the
/// subfolders of the current folder. Opening an item (double-click or Enter) changes there.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
  public:
    /// Starts on the process's current directory.
    explicit TDirectoryListBox(QWidget* parent);

    /// The folder shown as current (absolute, as the system reports it after changing there).
    const std::string& Directory() const { return directory_; }

    /// Makes `path` the process's current directory and this list's folder; the linked file
    /// list and drive box follow. Throws std::runtime_error when the folder cannot be entered;
    /// then nothing changes.
    void SetDirectory(const std::string& path);

    void SetFileList(TFileListBox* fileList) { fileList_ = fileList; }
    void SetDriveBox(TDriveComboBox* driveBox) { driveBox_ = driveBox; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OpenItem(QListWidgetItem* item);
    void ReadDirectory();

    std::string directory_;
    TFileListBox* fileList_ = nullptr;
    TDriveComboBox* driveBox_ = nullptr;
};

/// The files of one folder that match the mask. Selecting one puts its name into the linked
/// edit; reading a folder again leaves nothing selected and puts the mask there.
class TFileListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TFileListBox(QWidget* parent);

    const std::string& Mask() const { return mask_; }
    const std::string& Directory() const { return directory_; }

    /// Reads `directory` (the caller has already changed there).
    void SetDirectory(const std::string& directory);

    /// The edit that shows the selected name, or the mask when none is selected.
    void SetFileEdit(QLineEdit* edit) { fileEdit_ = edit; }

  private:
    void SelectionChanged();

    std::string mask_ = "*.bmp";
    std::string directory_;
    QLineEdit* fileEdit_ = nullptr;
};
