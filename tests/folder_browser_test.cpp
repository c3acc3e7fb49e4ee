// The save dialog's folder browsing without a display: the lists of the current folder, opening
// a folder, choosing a drive, and what a folder that cannot be entered leaves behind.
#include "config_ui/folder_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/form_test_support.h"

namespace {

namespace fs = std::filesystem;

/// The lists as the browser last showed them, and how often it showed each.
class FakeLists : public FolderBrowserView {
  public:
    void ShowDrives(const std::vector<std::string>& drives) override { Drives = drives; }
    void ShowDrive(int index) override {
        Drive = index;
        ++DriveShows;
    }
    void ShowFolders(const std::string& directory, const std::vector<DirectoryListItem>& items,
                     size_t current) override {
        FolderDirectory = directory;
        Folders.clear();
        for (const DirectoryListItem& item : items) {
            Folders.push_back(item.Label);
        }
        CurrentFolder = current;
        ++FolderShows;
    }
    void ShowFiles(const std::vector<std::string>& names, const std::string& mask) override {
        Files = names;
        Edit = mask;
    }
    void ShowError(const std::exception& error) override { Errors.push_back(error.what()); }

    /// The line of the folder list labelled `label`.
    int Line(const std::string& label) const {
        for (size_t i = 0; i < Folders.size(); ++i) {
            if (Folders[i] == label) {
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << "no line " << label;
        return -1;
    }

    std::vector<std::string> Drives;
    int Drive = -2;
    int DriveShows = 0;
    std::string FolderDirectory;
    std::vector<std::string> Folders;
    size_t CurrentFolder = 0;
    int FolderShows = 0;
    std::vector<std::string> Files;
    std::string Edit;
    std::vector<std::string> Errors;
};

/// A folder with wallpapers, another file and a subfolder, as the working directory; the
/// drives are the root, that folder and one that does not exist.
class Browsing : public testing::Test {
  protected:
    Browsing() {
        fs::create_directories(root + "/sub");
        for (const char* name : {"b.BMP", "a.bmp", "note.txt", "sub/inner.bmp"}) {
            std::ofstream(root + "/" + name) << "x";
        }
        browser.Start();
    }

    PrivateHome home;
    std::string root = fs::canonical(home.Root()).string();
    FakeLists lists;
    FolderBrowser browser{lists, "*.bmp", {"/", root, root + "/gone"}};
};

TEST_F(Browsing, StartListsTheWorkingDirectoryAndFollowsItsDrive) {
    EXPECT_EQ(lists.Drives, (std::vector<std::string>{"/", root, root + "/gone"}));
    EXPECT_EQ(browser.Directory(), root);
    EXPECT_EQ(lists.FolderDirectory, root);
    EXPECT_EQ(lists.Folders.back(), "sub");
    EXPECT_EQ(lists.Folders[lists.CurrentFolder], fs::path(root).filename().string());
    EXPECT_EQ(lists.Files, (std::vector<std::string>{"a.bmp", "b.BMP"}));
    EXPECT_EQ(lists.Edit, "*.bmp");
    EXPECT_EQ(lists.Drive, 1);
}

TEST_F(Browsing, OpeningAFolderEntersItAndReadsTheListsThere) {
    lists.Edit = "typed";
    browser.FolderOpened(lists.Line("sub"));
    EXPECT_TRUE(lists.Errors.empty());
    EXPECT_EQ(browser.Directory(), root + "/sub");
    EXPECT_EQ(fs::current_path().string(), root + "/sub");
    EXPECT_EQ(lists.Folders.back(), "sub");
    EXPECT_EQ(lists.CurrentFolder, lists.Folders.size() - 1);
    EXPECT_EQ(lists.Files, std::vector<std::string>{"inner.bmp"});
    EXPECT_EQ(lists.Edit, "*.bmp");
    EXPECT_EQ(lists.Drive, 1);

    // A line on the path leads back up.
    browser.FolderOpened(lists.Line(fs::path(root).filename().string()));
    EXPECT_EQ(browser.Directory(), root);
    EXPECT_EQ(lists.Files, (std::vector<std::string>{"a.bmp", "b.BMP"}));
}

TEST_F(Browsing, AFolderThatCannotBeEnteredIsReportedAndChangesNothing) {
    const int sub = lists.Line("sub");
    fs::remove_all(root + "/sub");
    const int folderShows = lists.FolderShows;
    browser.FolderOpened(sub);
    ASSERT_EQ(lists.Errors.size(), 1u);
    EXPECT_EQ(lists.Errors[0].rfind("Cannot open the folder " + root + "/sub: ", 0), 0u)
        << lists.Errors[0];
    EXPECT_EQ(browser.Directory(), root);
    EXPECT_EQ(fs::current_path().string(), root);
    EXPECT_EQ(lists.FolderShows, folderShows);

    EXPECT_THROW(browser.ChangeDirectory(root + "/missing"), std::runtime_error);
    EXPECT_EQ(browser.Directory(), root);
    EXPECT_EQ(lists.FolderShows, folderShows);
}

TEST_F(Browsing, ADriveEntersItsRootAndARefusedOneLeavesTheDriveBoxOnTheFolder) {
    const int driveShows = lists.DriveShows;
    lists.Drive = 2;  // as the drive box shows the user's choice
    browser.DriveChosen(2);
    ASSERT_EQ(lists.Errors.size(), 1u);
    EXPECT_EQ(lists.Drive, 1);
    EXPECT_EQ(lists.DriveShows, driveShows + 1);
    EXPECT_EQ(browser.Directory(), root);

    browser.DriveChosen(3);
    browser.DriveChosen(-1);
    EXPECT_EQ(lists.DriveShows, driveShows + 1) << "no such drive: nothing happens";

    browser.DriveChosen(0);
    EXPECT_EQ(browser.Directory(), "/");
    EXPECT_EQ(fs::current_path().string(), "/");
    EXPECT_EQ(lists.Drive, 0);
    EXPECT_EQ(lists.Folders.front(), "/");
}

}  // namespace
