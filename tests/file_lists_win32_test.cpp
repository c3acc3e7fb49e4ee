// The save dialog's file-system listings on Windows: drives, subfolders and matching files in a
// folder of the test's own, names outside ASCII, hidden entries, and the folder list's lines for
// drive paths.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config_ui/file_lists.h"

namespace {

/// An empty folder of its own in the temporary folder, removed with everything in it.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders.
        path_ = std::filesystem::path(base) /
                (L"vennora-lists-" + std::to_wstring(GetCurrentProcessId()));
        // A folder left over from an earlier process with the same id would still hold entries,
        // and create_directory would not empty it, so the old one is removed first.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directory(path_);
    }
    ~TemporaryFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    /// The folder in the ANSI code page, as the program's calls take it (the temporary folder's
    /// path is ASCII here).
    std::string Ansi() const { return path_.string(); }

    void MakeFolder(const std::wstring& name, DWORD attributes = 0) const {
        const std::wstring path = (path_ / name).wstring();
        // ASSERT_ macros in these void helpers return only from the helper, so the test that
        // called them runs on after a failure.
        ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        if (attributes != 0) {
            // CreateDirectoryW takes no attributes, so they are set on the new folder afterwards.
            SetFileAttributesW(path.c_str(), attributes);
        }
    }
    void MakeFile(const std::wstring& name, DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
        // CREATE_NEW fails when the name already exists, so each name can be made only once per
        // folder.
        const HANDLE file = CreateFileW((path_ / name).wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, attributes, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }

    bool IsHidden(const std::wstring& name) const {
        const DWORD attributes = GetFileAttributesW((path_ / name).wstring().c_str());
        // A name whose attributes cannot be read counts as not hidden.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    }

  private:
    std::filesystem::path path_;
};

TEST(FileListsWindows, ListsVisibleSubfoldersSortedIgnoringCase) {
    TemporaryFolder folder;
    folder.MakeFolder(L"beta");
    folder.MakeFolder(L"Alpha");
    folder.MakeFolder(L"hidden", FILE_ATTRIBUTE_HIDDEN);
    folder.MakeFile(L"Among.bmp");
    std::vector<std::string> expected{"Alpha", "beta"};
    if (!folder.IsHidden(L"hidden")) {
        // The file system keeps no attributes: the folder is as visible as any.
        expected.push_back("hidden");
    }
    // Files such as Among.bmp never appear among the subfolders, and the list is sorted ignoring
    // case.
    EXPECT_EQ(ListSubdirectories(folder.Ansi()), expected);
    // A trailing backslash names the same folder.
    EXPECT_EQ(ListSubdirectories(folder.Ansi() + "\\"), expected);
    EXPECT_TRUE(ListSubdirectories(folder.Ansi() + "\\missing").empty());
}

TEST(FileListsWindows, ListsFilesMatchingTheMaskOnly) {
    TemporaryFolder folder;
    // x.bmpx and bmp must not match *.bmp, and C.Bmp must, because case is ignored; the folder
    // folder.bmp is left out as it is no file.
    for (const wchar_t* name : {L"b.BMP", L"a.bmp", L"notes.txt", L"x.bmpx", L"bmp", L"C.Bmp"}) {
        folder.MakeFile(name);
    }
    folder.MakeFile(L"secret.bmp", FILE_ATTRIBUTE_HIDDEN);
    folder.MakeFolder(L"folder.bmp");
    std::vector<std::string> expected{"a.bmp", "b.BMP", "C.Bmp"};
    if (!folder.IsHidden(L"secret.bmp")) {
        expected.push_back("secret.bmp");
    }
    EXPECT_EQ(ListMatchingFiles(folder.Ansi(), "*.bmp"), expected);
    // No name here is one character followed by .txt, so the list is empty.
    EXPECT_EQ(ListMatchingFiles(folder.Ansi(), "?.txt"), std::vector<std::string>{});
    EXPECT_EQ(ListMatchingFiles(folder.Ansi(), "notes.*"), std::vector<std::string>{"notes.txt"});
}

TEST(FileListsWindows, NamesOutsideAsciiReachTheAnsiCalls) {
    TemporaryFolder folder;
    folder.MakeFolder(L"Gr\u00fc\u00dfe");
    folder.MakeFile(L"\u00e9t\u00e9.bmp");
    // No character of the ANSI code page holds these: such names are left out, as the ANSI
    // calls could not reach them.
    folder.MakeFolder(L"\u65e5\u672c");
    folder.MakeFile(L"\u65e5\u672c.bmp");
    // Two folders and two files were made, but exactly one of each is expected back.
    const std::vector<std::string> folders = ListSubdirectories(folder.Ansi());
    const std::vector<std::string> files = ListMatchingFiles(folder.Ansi(), "*.bmp");
    ASSERT_EQ(folders.size(), 1u);
    ASSERT_EQ(files.size(), 1u);
    // Opening the returned name through an ANSI call shows its bytes lead back to the same folder.
    const DWORD folderAttributes = GetFileAttributesA((folder.Ansi() + "\\" + folders[0]).c_str());
    ASSERT_NE(folderAttributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(folderAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(GetFileAttributesA((folder.Ansi() + "\\" + files[0]).c_str()),
              INVALID_FILE_ATTRIBUTES);
    if (GetACP() == 1252) {
        // The literal is split because \xdfe would be read as a single hex escape.
        EXPECT_EQ(folders[0],
                  "Gr\xfc\xdf"
                  "e");
        EXPECT_EQ(files[0], "\xe9t\xe9.bmp");
    }
}

TEST(FileListsWindows, DrivesIncludeTheSystemDrive) {
    const std::vector<std::string> drives = ListDrives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C:\\"), drives.end());
    for (const std::string& drive : drives) {
        // Every drive is a letter followed by a colon and a backslash, three characters in all.
        EXPECT_EQ(drive.size(), 3u) << drive;
        EXPECT_EQ(drive.substr(1), ":\\") << drive;
    }
}

TEST(FileListsWindows, DriveOfAFolderIgnoresLetterCase) {
    const std::vector<std::string> drives{"C:\\", "Z:\\"};
    struct Case {
        const char* directory;
        const char* drive;
    };
    // Letters match in either case, z: without its backslash still gives Z:\, and a drive that is
    // not listed or a two-letter prefix gives an empty result.
    const Case cases[] = {{"C:\\Windows", "C:\\"}, {"c:\\windows\\system32", "C:\\"},
                          {"Z:\\", "Z:\\"},        {"z:", "Z:\\"},
                          {"D:\\data", ""},        {"CC:\\x", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(DriveOf(drives, c.directory), c.drive) << c.directory;
    }
}

TEST(FileListsWindows, FolderListShowsTheDriveThenThePath) {
    const std::vector<DirectoryListItem> items =
        DirectoryListItems("C:\\Windows\\System32", {"drivers"});
    ASSERT_EQ(items.size(), 4u);
    // The first line is the drive's root with its backslash, and the parts of the path follow it
    // one level deeper each.
    EXPECT_EQ(items[0].Label, "C:\\");
    EXPECT_EQ(items[0].Path, "C:\\");
    EXPECT_EQ(items[1].Label, "Windows");
    EXPECT_EQ(items[1].Path, "C:\\Windows");
    EXPECT_EQ(items[2].Path, "C:\\Windows\\System32");
    EXPECT_EQ(items[2].Level, 2);
    EXPECT_EQ(items[3].Path, "C:\\Windows\\System32\\drivers");
    EXPECT_FALSE(items[3].OnPath);
    // System32, at level 2, is the current line, and the subfolder drivers below it is not on the
    // path.
    EXPECT_EQ(CurrentDirectoryItem(items), 2u);
}

}  // namespace
