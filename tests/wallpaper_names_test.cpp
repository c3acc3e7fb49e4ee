// Wallpaper file names: the target file of a typed name, the proposed numbered name, the rule
// that keeps masks and Windows-forbidden characters out of file names, and the replace test.
#include "config_ui/wallpaper_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

/// A fresh folder, removed afterwards.
class WallpaperFolder : public testing::Test {
  protected:
    // mkdtemp fills in the XXXXXX of pattern in place and creates the folder, so folder is only
    // set to a path that now exists.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vennora-names-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    // The error_code overload of remove_all reports failures into ignored instead of throwing, so
    // a folder that cannot be fully removed does not fail the test.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Writes one byte, creating the file or cutting an existing one back to that byte.
    void Touch(const std::string& name) { std::ofstream(folder + "/" + name) << "x"; }

    std::string folder;
};

// Only the exact name VennoraN.bmp takes the number N: Vennora1 without an extension and
// Vennora1.bmp.bmp leave 1 free, and Vennora6.bmp does not push a proposal that starts at 7.
TEST_F(WallpaperFolder, ProposalIsTheCounterWhileItsNameIsFree) {
    EXPECT_EQ(ProposedWallpaperName(folder, 1), "Vennora1");
    EXPECT_EQ(ProposedWallpaperName(folder, 7), "Vennora7");
    Touch("Vennora1");
    Touch("Vennora1.bmp.bmp");
    Touch("Vennora6.bmp");
    EXPECT_EQ(ProposedWallpaperName(folder, 1), "Vennora1") << "only Vennora1.bmp takes it";
    EXPECT_EQ(ProposedWallpaperName(folder, 7), "Vennora7") << "lower numbers are not reused";
    // In a folder that does not exist nothing is taken, so the counter is proposed as given.
    EXPECT_EQ(ProposedWallpaperName(folder + "/gone", 3), "Vennora3");
}

TEST_F(WallpaperFolder, ProposalSkipsEveryTakenName) {
    Touch("Vennora1.bmp");
    Touch("Vennora2.bmp");
    // The search counts upward from the counter: starting at 2, Vennora2.bmp is taken, so 3 comes
    // next.
    EXPECT_EQ(ProposedWallpaperName(folder, 1), "Vennora3");
    EXPECT_EQ(ProposedWallpaperName(folder, 2), "Vennora3");
    fs::create_directory(folder + "/Vennora3.bmp");
    fs::create_symlink(folder + "/nowhere", folder + "/Vennora4.bmp");
    // Any directory entry takes the name, even a folder or a link whose target is missing.
    EXPECT_EQ(ProposedWallpaperName(folder, 1), "Vennora5") << "a folder or a dangling link too";
}

// Names are compared with their letter case, so on a case-sensitive file system none of these
// three files is Vennora1.bmp.
TEST_F(WallpaperFolder, ProposalComparesNamesWithTheirLetterCase) {
    Touch("VENNORA1.BMP");
    Touch("vennora1.bmp");
    Touch("Vennora1.BMP");
    EXPECT_EQ(ProposedWallpaperName(folder, 1), "Vennora1");
}

// True for a file, a link to a file and a dangling link; false for a missing name, a folder, a
// link to a folder and a path below a missing folder.
TEST_F(WallpaperFolder, ReplacingMeansAnythingButAFolder) {
    Touch("old.bmp");
    fs::create_directory(folder + "/walls.bmp");
    fs::create_symlink(folder + "/old.bmp", folder + "/link.bmp");
    fs::create_symlink(folder + "/nowhere", folder + "/dangling.bmp");
    fs::create_symlink(folder + "/walls.bmp", folder + "/folderlink.bmp");
    EXPECT_TRUE(WouldReplaceFile(folder + "/old.bmp"));
    EXPECT_TRUE(WouldReplaceFile(folder + "/link.bmp"));
    EXPECT_TRUE(WouldReplaceFile(folder + "/dangling.bmp"));
    EXPECT_FALSE(WouldReplaceFile(folder + "/OLD.bmp"));
    EXPECT_FALSE(WouldReplaceFile(folder + "/new.bmp"));
    EXPECT_FALSE(WouldReplaceFile(folder + "/walls.bmp"));
    EXPECT_FALSE(WouldReplaceFile(folder + "/folderlink.bmp"));
    EXPECT_FALSE(WouldReplaceFile(folder + "/gone/old.bmp"));
}

// Names go to the file system as the same bytes: the lone byte 0x80 in "\x80raw" names a different
// file from "\xC2\x80raw.bmp", so nothing is found.
TEST_F(WallpaperFolder, NamesBeyondAsciiKeepTheirBytes) {
    // UTF-8, as the file system holds it; "\xC2\x80" would be U+0080 read as Latin-1.
    for (const std::string name : {"\xE2\x82\xACuro", "caf\xC3\xA9", "\xC2\x80raw"}) {
        Touch(name + ".bmp");
        EXPECT_EQ(WallpaperFileName(folder, name), folder + "/" + name + ".bmp");
        EXPECT_TRUE(WouldReplaceFile(WallpaperFileName(folder, name))) << name;
    }
    EXPECT_FALSE(WouldReplaceFile(WallpaperFileName(folder, "\x80raw")));
}

// .bmp is always added, even after .bmp; a typed absolute path replaces the folder, and .. is kept
// as typed.
TEST(WallpaperNames, TypedNameGetsTheExtensionBelowTheFolder) {
    const struct {
        const char* Typed;
        const char* File;
    } cases[] = {
        {"garden", "/pics/garden.bmp"},
        {"old.bmp", "/pics/old.bmp.bmp"},
        {"walls/garden", "/pics/walls/garden.bmp"},
        {"/tmp/garden", "/tmp/garden.bmp"},
        {"../garden", "/pics/../garden.bmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WallpaperFileName("/pics", c.Typed), c.File) << c.Typed;
    }
}

// A colon is allowed before the last slash but not after it, and NUL, tab, newline and 0x1F make a
// name invalid.
TEST(WallpaperNames, NamePartHoldsNoCharacterWindowsForbids) {
    const struct {
        std::string Typed;
        bool Valid;
    } cases[] = {
        {"garden", true},
        {"Vennora12", true},
        {"old.bmp", true},
        {"my garden (2)", true},
        {"Grüße", true},
        {"walls/garden", true},
        {"/tmp/garden", true},
        {"odd:folder/garden", true},
        {"*.bmp", false},
        {"*", false},
        {"garden?", false},
        {"a<b", false},
        {"a>b", false},
        {"C:garden", false},
        {"say \"hi\"", false},
        {"a|b", false},
        {"walls\\garden", false},
        {"walls/*.bmp", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {std::string("nul\0here", 8), false},
        {std::string("nul\0folder/garden", 17), false},
        {"\x1f", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidWallpaperName(c.Typed), c.Valid) << c.Typed;
    }
}

// The error names the file that would be written, doubled extension included.
TEST(WallpaperNames, InvalidNameCannotCreateTheFileItWouldWrite) {
    const std::string file = WallpaperFileName("/pics", "*.bmp");
    try {
        RequireValidWallpaperName("*.bmp", file);
        FAIL() << "the mask was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot create file /pics/*.bmp.bmp");
    }
    EXPECT_NO_THROW(RequireValidWallpaperName("garden", "/pics/garden.bmp"));
}

}  // namespace
