// The save dialog's folder browsing: changing folders, reading the lists again and following
// the drive.
#include "config_ui/folder_browser.h"

#include <algorithm>
#include <utility>

#include "platform/guarded.h"

// Keeps the save dialog's lists in step with the process's current directory. Start and
// ChangeDirectory both take directory_ back from ProcessDirectory after any change. ReadLists then
// refills folders_, shows both lists and reselects the drive. DriveChosen and FolderOpened drop
// indexes outside their lists and run ChangeDirectory under Guarded, so a refusal is shown by the
// view instead of thrown.
FolderBrowser::FolderBrowser(FolderBrowserView& view, std::string mask,
                             std::vector<std::string> drives)
    : view_(view), mask_(std::move(mask)), drives_(std::move(drives)) {}

template <class F>
void FolderBrowser::Guarded(F&& f) {
    ::Guarded(std::forward<F>(f), [this](const std::exception& error) { view_.ShowError(error); });
}

void FolderBrowser::Start() {
    view_.ShowDrives(drives_);
    directory_ = ProcessDirectory();
    ReadLists();
}

void FolderBrowser::ChangeDirectory(const std::string& path) {
    EnterDirectory(path);
    directory_ = ProcessDirectory();
    ReadLists();
}

void FolderBrowser::DriveChosen(int index) {
    if (index < 0 || static_cast<size_t>(index) >= drives_.size()) {
        return;
    }
    const std::string drive = drives_[static_cast<size_t>(index)];
    const std::string previous = directory_;
    Guarded([&] { ChangeDirectory(drive); });
    // A refused change leaves directory_ as it was while the drive box still shows the chosen
    // drive, so the box is set back to the listed folder's drive.
    if (directory_ == previous) {
        FollowDrive();
    }
}

void FolderBrowser::FolderOpened(int index) {
    if (index < 0 || static_cast<size_t>(index) >= folders_.size()) {
        return;
    }
    const std::string path = folders_[static_cast<size_t>(index)].Path;
    Guarded([&] { ChangeDirectory(path); });
}

void FolderBrowser::ReadLists() {
    // folders_ is kept exactly as shown, so FolderOpened's index picks the line the user saw.
    folders_ = DirectoryListItems(directory_, ListSubdirectories(directory_));
    view_.ShowFolders(directory_, folders_, CurrentDirectoryItem(folders_));
    view_.ShowFiles(ListMatchingFiles(directory_, mask_), mask_);
    FollowDrive();
}

void FolderBrowser::FollowDrive() {
    const auto drive = std::find(drives_.begin(), drives_.end(), DriveOf(drives_, directory_));
    view_.ShowDrive(drive == drives_.end() ? -1 : static_cast<int>(drive - drives_.begin()));
}
