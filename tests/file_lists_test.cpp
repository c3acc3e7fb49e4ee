// The save dialog's file-system listings: mount points, the mount point of a folder, masks, the
// order of names, the folder list's lines, subfolders and matching files.
#include "config_ui/file_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "tests/form_test_support.h"

namespace {

TEST(FileLists, MountPointsKeepBrowsableFileSystemsRootFirst) {
    const std::string mounts =
        "proc /proc proc rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n"
        "devpts /dev/pts devpts rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "tmpfs /run/user/1000 tmpfs rw 0 0\n"
        "/dev/sdb1 /run/media/ann/My\\040Stick vfat rw 0 0\n"
        "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n";
    // The expected list holds /home once although the table mounts it twice, and the table's octal
    // escape \040 comes back as a space in the mount point.
    EXPECT_EQ(ParseMountPoints(mounts),
              (std::vector<std::string>{"/", "/home", "/run/media/ann/My Stick", "/tmp"}));
    const std::vector<std::string> points{"/", "/home", "/home/ann/data"};
    // The deepest point holding the path wins: /home/ann/data/x lies under all three points and
    // gets /home/ann/data.
    EXPECT_EQ(MountPointOf(points, "/home/ann/data/x"), "/home/ann/data");
    // /home/annex begins with the text /home/ann but not with the folder /home/ann/data, so only
    // /home and the root hold it.
    EXPECT_EQ(MountPointOf(points, "/home/annex"), "/home");
    EXPECT_EQ(MountPointOf(points, "/var"), "/");
}

TEST(FileLists, MaskMatchesWildcardsIgnoringCase) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    // '*' takes any run of characters, the empty one too, '?' exactly one, and the whole name must
    // match; for abcabd against *abd, the star must take abc after the first ab fails at c.
    const Case cases[] = {
        {"old.bmp", "*.bmp", true},
        {"OLD.BMP", "*.bmp", true},
        {"old.bmp.txt", "*.bmp", false},
        {"oldbmp", "*.bmp", false},
        {"a.b.bmp", "*.bmp", true},
        {".bmp", "*.bmp", true},
        {"x.bmpx", "*.bmp", false},
        {"Vennora7.bmp", "vennora?.BMP", true},
        {"Vennora17.bmp", "vennora?.bmp", false},
        {"abcabd", "*abd", true},
        {"aXbXc", "a*b*c", true},
        {"ab", "a*b*c", false},
        {"", "*", true},
        {"", "?", false},
        {"abc", "abc", true},
        {"abc", "ab", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " against " << c.mask;
    }
}

TEST(FileLists, NamesSortIgnoringCaseThenByBytes) {
    std::vector<std::string> names{"b", "ab", "B", "a", "_x", "A", "a1"};
    SortIgnoringCase(names);
    // _x leads because letters fold to lower case, where '_' (0x5F) sorts before 'a' (0x61); equal
    // folded names such as A and a then go by bytes, upper case first.
    EXPECT_EQ(names, (std::vector<std::string>{"_x", "A", "a", "a1", "ab", "B", "b"}));
}

TEST(FileLists, FolderListShowsThePathThenItsSubfolders) {
    const std::vector<DirectoryListItem> items = DirectoryListItems("/home/ann", {"x", "Y"});
    // Each part of the path takes a line at its depth, marked as on the path; the subfolders sit
    // one level below the last part and are not on it.
    const std::vector<std::tuple<std::string, std::string, int, bool>> expected{
        {"/", "/", 0, true},
        {"home", "/home", 1, true},
        {"ann", "/home/ann", 2, true},
        {"x", "/home/ann/x", 3, false},
        {"Y", "/home/ann/Y", 3, false}};
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(std::tie(items[i].Label, items[i].Path, items[i].Level, items[i].OnPath),
                  expected[i])
            << "line " << i;
    }
    // The current folder is the last line on the path, here index 2 for /home/ann.
    EXPECT_EQ(CurrentDirectoryItem(items), 2u);

    const std::vector<DirectoryListItem> atRoot = DirectoryListItems("/", {"sub"});
    // At the root, the root line is also the current one, and a subfolder's path gets no doubled
    // slash.
    ASSERT_EQ(atRoot.size(), 2u);
    EXPECT_EQ(atRoot[1].Path, "/sub");
    EXPECT_EQ(atRoot[1].Level, 1);
    EXPECT_EQ(CurrentDirectoryItem(atRoot), 0u);
    // A trailing slash names the same folder.
    EXPECT_EQ(DirectoryListItems("/home/", {}).size(), 2u);
}

TEST(FileLists, DriveIsTheMountPointHoldingTheFolder) {
    EXPECT_EQ(DriveOf({"/", "/home"}, "/home/ann"), "/home");
    // A point holds a folder only at a path boundary, so /homework falls to the root, and with no
    // point holding /var the result is empty.
    EXPECT_EQ(DriveOf({"/", "/home"}, "/homework"), "/");
    EXPECT_EQ(DriveOf({"/home"}, "/var"), "");
}

TEST(FileLists, ListsVisibleSubfoldersAndMatchingFilesIgnoringCase) {
    PrivateHome home;
    namespace fs = std::filesystem;
    for (const char* folder : {"beta", "Alpha", ".hidden"}) {
        fs::create_directory(home.Root() + "/" + folder);
    }
    for (const char* file : {"b.BMP", "a.bmp", "notes.txt", ".dot.bmp"}) {
        std::ofstream(home.Root() + "/" + file) << "x";
    }
    // Entries whose names begin with a dot are left out, files are not listed as folders, and the
    // mask ignores case.
    EXPECT_EQ(ListSubdirectories(home.Root()), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(ListMatchingFiles(home.Root(), "*.bmp"),
              (std::vector<std::string>{"a.bmp", "b.BMP"}));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ListSubdirectories(home.Root() + "/missing").empty());
}

}  // namespace
