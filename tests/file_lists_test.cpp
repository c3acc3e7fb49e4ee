// The save dialog's file-system listings: mount points, the mount point of a folder, masks,
// subfolders and matching files.
#include "config_ui/file_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    EXPECT_EQ(ParseMountPoints(mounts),
              (std::vector<std::string>{"/", "/home", "/run/media/ann/My Stick", "/tmp"}));
    const std::vector<std::string> points{"/", "/home", "/home/ann/data"};
    EXPECT_EQ(MountPointOf(points, "/home/ann/data/x"), "/home/ann/data");
    EXPECT_EQ(MountPointOf(points, "/home/annex"), "/home");
    EXPECT_EQ(MountPointOf(points, "/var"), "/");
}

TEST(FileLists, MaskIgnoresCase) {
    EXPECT_TRUE(MatchesMask("old.bmp", "*.bmp"));
    EXPECT_TRUE(MatchesMask("OLD.BMP", "*.bmp"));
    EXPECT_FALSE(MatchesMask("old.bmp.txt", "*.bmp"));
    EXPECT_FALSE(MatchesMask("oldbmp", "*.bmp"));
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
    EXPECT_EQ(ListSubdirectories(home.Root()), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(ListMatchingFiles(home.Root(), "*.bmp"),
              (std::vector<std::string>{"a.bmp", "b.BMP"}));
    EXPECT_TRUE(ListSubdirectories(home.Root() + "/missing").empty());
}

}  // namespace
