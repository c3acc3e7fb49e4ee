// Wallpaper names on Windows, where the program's file calls take names in the ANSI code page:
// files and folders made with the wide calls are found under their code-page names by the
// replace check and the proposal, and names built from folders keep the code page's bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config_ui/file_lists.h"
#include "config_ui/wallpaper_names.h"

namespace {

/// `wide` in the ANSI code page; fails the test when the code page cannot hold it.
std::string Ansi(const std::wstring& wide) {
    BOOL lost = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &lost);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        narrow.data(), length, nullptr, &lost);
    EXPECT_FALSE(lost) << "code page " << GetACP() << " has no character for a test name";
    return narrow;
}

/// A folder of its own in the temporary folder (whose own path is ASCII), removed afterwards.
class WideNamedFolder : public testing::Test {
  protected:
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        folder_ = std::wstring(base) + L"vennora-names-" + std::to_wstring(GetCurrentProcessId());
        RemoveAll();
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    }
    void TearDown() override { RemoveAll(); }

    void RemoveAll() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(folder_), ignored);
    }

    /// Makes a file below the folder with the wide calls.
    void MakeFile(const std::wstring& relative) {
        const std::wstring path = folder_ + L"\\" + relative;
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        CloseHandle(file);
    }

    void MakeFolder(const std::wstring& relative) {
        ASSERT_TRUE(CreateDirectoryW((folder_ + L"\\" + relative).c_str(), nullptr));
    }

    std::string Folder() { return Ansi(folder_); }

    std::wstring folder_;
};

// Characters 0x80 to 0x9F of code page 1252 are no Latin-1 characters: read as Latin-1 they
// name other files.
const std::vector<std::wstring> NamesBeyondAscii = {L"\u20ACuro", L"\u0152uvre", L"caf\u00E9",
                                                    L"\u201Cquoted\u201D"};

TEST_F(WideNamedFolder, ReplaceCheckFindsTheFileUnderItsCodePageName) {
    for (const std::wstring& name : NamesBeyondAscii) {
        MakeFile(name + L".bmp");
        const std::string typed = Ansi(name);
        const std::string fileName = WallpaperFileName(Folder(), typed);
        EXPECT_EQ(fileName, Folder() + "\\" + typed + ".bmp");
        EXPECT_TRUE(WouldReplaceFile(fileName)) << typed;
        EXPECT_FALSE(WouldReplaceFile(WallpaperFileName(Folder(), typed + "2"))) << typed;
    }
}

TEST_F(WideNamedFolder, AFolderNamedBeyondAsciiIsNoFileToReplace) {
    MakeFolder(L"\u20ACuro.bmp");
    EXPECT_FALSE(WouldReplaceFile(WallpaperFileName(Folder(), Ansi(L"\u20ACuro"))));
}

TEST_F(WideNamedFolder, ProposalLooksIntoAFolderNamedBeyondAscii) {
    MakeFolder(L"\u20ACuro");
    MakeFile(L"\u20ACuro\\Vennora1.bmp");
    MakeFile(L"\u20ACuro\\Vennora2.bmp");
    EXPECT_EQ(ProposedWallpaperName(Folder() + "\\" + Ansi(L"\u20ACuro"), 1), "Vennora3");
}

TEST(WallpaperFolderLines, KeepTheCodePageNames) {
    const std::string euro = Ansi(L"\u20ACuro");
    const std::string oeuvre = Ansi(L"\u0152uvre");
    const std::vector<DirectoryListItem> items =
        DirectoryListItems("C:\\" + euro + "\\" + oeuvre, {euro + "2"});
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].Label, euro);
    EXPECT_EQ(items[1].Path, "C:\\" + euro);
    EXPECT_EQ(items[2].Label, oeuvre);
    EXPECT_EQ(items[2].Path, "C:\\" + euro + "\\" + oeuvre);
    EXPECT_EQ(items[3].Label, euro + "2");
    EXPECT_EQ(items[3].Path, "C:\\" + euro + "\\" + oeuvre + "\\" + euro + "2");
}

}  // namespace
