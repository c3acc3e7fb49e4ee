// The save dialog's folder browsing, the same on every toolkit: the drive box, the folder list
// and the file list follow the process's current directory; choosing a drive or opening a
// folder changes there. A toolkit shows the lists (FolderBrowserView) and passes the user's
// choices on.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "config_ui/file_lists.h"

/// The save dialog's lists as a toolkit shows them.
class FolderBrowserView {
  public:
    virtual ~FolderBrowserView() = default;

    /// Fills the drive box with `drives`, in that order.
    virtual void ShowDrives(const std::vector<std::string>& drives) = 0;
    /// Selects entry `index` of the drive box; -1 selects none.
    virtual void ShowDrive(int index) = 0;
    /// Fills the folder list with the lines of `directory` and selects line `current`.
    virtual void ShowFolders(const std::string& directory,
                             const std::vector<DirectoryListItem>& items, size_t current) = 0;
    /// Fills the file list with `names`, none selected, and puts `mask` into the name's edit.
    virtual void ShowFiles(const std::vector<std::string>& names, const std::string& mask) = 0;
    /// Shows `error.what()` in an error box; the dialog goes on.
    virtual void ShowError(const std::exception& error) = 0;
};

/// The folder the save dialog lists, which is the process's current directory, and the lists
/// that show it.
class FolderBrowser {
  public:
    /// Lists the files that match `mask` and offers `drives` (as ListDrives gives them).
    FolderBrowser(FolderBrowserView& view, std::string mask, std::vector<std::string> drives);

    /// Shows the drives, then the lists of the process's current directory.
    void Start();

    /// The folder listed (absolute, as the system reports it after changing there).
    const std::string& Directory() const { return directory_; }
    /// The folder list's lines as last shown.
    const std::vector<DirectoryListItem>& Folders() const { return folders_; }

    /// Makes `path` the process's current directory, reads the folders and files there and
    /// shows its drive. Throws CannotOpenFolder when it cannot be entered; then nothing changes.
    void ChangeDirectory(const std::string& path);
    /// The user chose entry `index` of the drive box: changes to that drive. A refusal is
    /// shown, and the drive box shows the listed folder's drive again.
    void DriveChosen(int index);
    /// The user opened line `index` of the folder list: changes there. A refusal is shown.
    void FolderOpened(int index);

  private:
    void ReadLists();
    /// The drive box shows the drive of the listed folder.
    void FollowDrive();
    template <class F>
    void Guarded(F&& f);

    FolderBrowserView& view_;
    std::string mask_;
    std::vector<std::string> drives_;
    std::string directory_;
    std::vector<DirectoryListItem> folders_;
};
