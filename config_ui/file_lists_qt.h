// File-system browsing controls of the wallpaper save dialog: the drive box (mounted file
// systems), the directory list (the current path and its subfolders) and the file list. They
// show what the dialog's FolderBrowser lists and report the user's choices.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <string>
#include <vector>

#include "config_ui/file_lists.h"

class QLineEdit;

/// The mounted file systems; `activated` reports a choice.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TDriveComboBox(QWidget* parent) : QComboBox(parent) {}
};

/// The current path from the root down, one indented item per folder, followed by the
/// subfolders of the current folder. Opening an item (double-click or Enter) is reported by
/// `Opened`.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TDirectoryListBox(QWidget* parent);

    /// The folder shown as current.
    const std::string& Directory() const { return directory_; }

    /// Shows the lines of `directory`, line `current` selected.
    void Show(const std::string& directory, const std::vector<DirectoryListItem>& items,
              size_t current);

  signals:
    void Opened(int row);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::string directory_;
};

/// The files of one folder that match the mask. Selecting one puts its name into the linked
/// edit.
class TFileListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TFileListBox(QWidget* parent);

    const std::string& Mask() const { return mask_; }

    /// Shows `names`, none selected; the edit shows `mask`.
    void Show(const std::vector<std::string>& names, const std::string& mask);

    /// The edit that shows the selected name, or the mask when none is selected.
    void SetFileEdit(QLineEdit* edit) { fileEdit_ = edit; }

  private:
    void SelectionChanged();

    std::string mask_;
    QLineEdit* fileEdit_ = nullptr;
};
