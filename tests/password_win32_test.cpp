// The password hooks on Windows against fake host libraries that each test puts into the system
// folder (and takes out again), with the real "ScreenSaveUsePassword" setting of the current
// user set for the test and restored after it. A library of the same name in the working folder
// or beside the program is never loaded.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/password.h"

namespace {

constexpr const char* DesktopKey = "Control Panel\\Desktop";
constexpr const char* UsePassword = "ScreenSaveUsePassword";
const HWND Owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(4660));
const HWND Parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(1234));

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('\\'));
}

std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return FolderOf(std::string(path, length));
}

std::string SystemFolder() {
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    return std::string(path, length);
}

/// The fake libraries, built beside the tests: with their entries, or without ("no_entry").
std::string Fixture(const std::string& subfolder, const char* fileName) {
    const std::string folder = FolderOf(ProgramFolder()) + "\\fixtures\\password_libs";
    return (subfolder.empty() ? folder : folder + "\\" + subfolder) + "\\" + fileName;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A registry value as stored: its type and bytes.
struct Value {
    DWORD Type;
    std::vector<BYTE> Data;
};

std::optional<Value> QueryValue(HKEY key, const char* name) {
    BYTE data[1024];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return Value{type, std::vector<BYTE>(data, data + size)};
}

enum class Libraries { WithEntries, WithoutEntries, Missing };

/// The host as one test sees it: the system folder's "PASSWORD.CPL" and "MPR.DLL", the
/// password setting, a working folder of its own and the fake libraries' call log. Everything
/// is put back as it was when the test ends.
class PasswordHost : public testing::Test {
  protected:
    void SetUp() override {
        char temporary[MAX_PATH];
        GetTempPathA(MAX_PATH, temporary);
        work_ =
            std::string(temporary) + "vennora-password-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(work_.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS)
            << work_;
        char folder[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, folder);
        previousFolder_ = folder;
        ASSERT_TRUE(SetCurrentDirectoryA(work_.c_str()));
        log_ = work_ + "\\calls.log";
        _putenv_s("FAKE_PASSWORD_LOG", log_.c_str());
        _putenv_s("FAKE_PASSWORD_ANSWERS", "");
        for (const char* name : {"PASSWORD.CPL", "MPR.DLL"}) {
            const std::string installed = SystemFolder() + "\\" + name;
            const std::string saved = work_ + "\\system-" + name;
            const bool present = GetFileAttributesA(installed.c_str()) != INVALID_FILE_ATTRIBUTES;
            ASSERT_TRUE(!present || CopyFileA(installed.c_str(), saved.c_str(), FALSE))
                << installed;
            savedLibraries_.push_back({installed, present ? saved : std::string()});
        }
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, DesktopKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &desktop_, nullptr),
            ERROR_SUCCESS);
        savedSetting_ = QueryValue(desktop_, UsePassword);
        RegDeleteValueA(desktop_, UsePassword);
        previousCursor_ = ShowCursor(FALSE);  // hidden, as in a running saver
    }

    void TearDown() override {
        EXPECT_EQ(ShowCursor(TRUE), previousCursor_ + 1) << "the cursor's counter is unbalanced";
        if (savedSetting_) {
            RegSetValueExA(desktop_, UsePassword, 0, savedSetting_->Type,
                           savedSetting_->Data.data(),
                           static_cast<DWORD>(savedSetting_->Data.size()));
        } else {
            RegDeleteValueA(desktop_, UsePassword);
        }
        RegCloseKey(desktop_);
        for (const auto& [installed, saved] : savedLibraries_) {
            if (saved.empty()) {
                DeleteFileA(installed.c_str());
            } else {
                CopyFileA(saved.c_str(), installed.c_str(), FALSE);
            }
        }
        for (const std::string& planted : planted_) {
            DeleteFileA(planted.c_str());
        }
        SetCurrentDirectoryA(previousFolder_.c_str());
        _putenv_s("FAKE_PASSWORD_LOG", "");
        for (const char* name : {"calls.log", "system-PASSWORD.CPL", "system-MPR.DLL"}) {
            DeleteFileA((work_ + "\\" + name).c_str());
        }
        RemoveDirectoryA(work_.c_str());
    }

    /// Puts the fake library `fileName` into the system folder, or takes it out (the system's
    /// own, if it has one, is then in place).
    void Install(const char* fileName, Libraries libraries) {
        const std::string installed = SystemFolder() + "\\" + fileName;
        std::string source;
        for (const auto& [path, saved] : savedLibraries_) {
            if (path == installed) {
                source = saved;
            }
        }
        if (libraries != Libraries::Missing) {
            source = Fixture(libraries == Libraries::WithEntries ? "" : "no_entry", fileName);
        }
        if (source.empty()) {
            DeleteFileA(installed.c_str());
        } else {
            ASSERT_TRUE(CopyFileA(source.c_str(), installed.c_str(), FALSE))
                << source << " -> " << installed;
        }
    }

    /// Copies the fake library `fileName` into `folder`; it is removed when the test ends.
    void Plant(const char* fileName, const std::string& folder) {
        const std::string planted = folder + "\\" + fileName;
        ASSERT_TRUE(CopyFileA(Fixture("", fileName).c_str(), planted.c_str(), FALSE)) << planted;
        planted_.push_back(planted);
    }

    void SetUsePassword(DWORD type, const std::vector<BYTE>& data) {
        ASSERT_EQ(RegSetValueExA(desktop_, UsePassword, 0, type, data.data(),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }

    /// VerifyPassword `times` times: its answers, '1' allowed and '0' refused.
    static std::string Verify(int times) {
        std::string answers;
        for (int i = 0; i < times; ++i) {
            answers += VerifyPassword(Owner) ? '1' : '0';
        }
        return answers;
    }

    std::string Calls() const { return ReadWholeFile(log_); }
    const std::string& WorkFolder() const { return work_; }

  private:
    std::string work_;
    std::string previousFolder_;
    std::string log_;
    /// Each system library's path and its saved copy ("" when the system had none).
    std::vector<std::pair<std::string, std::string>> savedLibraries_;
    std::vector<std::string> planted_;
    HKEY desktop_ = nullptr;
    std::optional<Value> savedSetting_;
    int previousCursor_ = 0;
};

struct VerifyCase {
    const char* Name;
    DWORD Type;  // REG_NONE: the value is missing
    std::vector<BYTE> Data;
    Libraries Host;
    const char* Answers;
    std::string Expected;
    std::string Calls;
};

void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.Name;
}

class VerifyPasswordCases : public PasswordHost, public testing::WithParamInterface<VerifyCase> {};

// The fake library sees the cursor shown (counter 0) while it asks, and the counter is back
// where it was after each verification (checked when the test ends).
TEST_P(VerifyPasswordCases, AnswersAndTouchesTheHostAsExpected) {
    const VerifyCase& c = GetParam();
    Install("PASSWORD.CPL", c.Host);
    if (c.Type != REG_NONE) {
        SetUsePassword(c.Type, c.Data);
    }
    _putenv_s("FAKE_PASSWORD_ANSWERS", c.Answers);
    EXPECT_EQ(Verify(2), c.Expected);
    EXPECT_EQ(Calls(), c.Calls);
}

const std::string Asked =
    "load PASSWORD.CPL\nVerifyScreenSavePwd 4660 cursor 0\nunload PASSWORD.CPL\n"
    "load PASSWORD.CPL\nVerifyScreenSavePwd 4660 cursor 0\nunload PASSWORD.CPL\n";
const std::vector<BYTE> One = {1, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Password, VerifyPasswordCases,
    testing::Values(
        VerifyCase{"NoValue", REG_NONE, {}, Libraries::WithEntries, "0", "11", ""},
        VerifyCase{"ValueZero", REG_DWORD, {0, 0, 0, 0}, Libraries::WithEntries, "0", "11", ""},
        VerifyCase{"ValueLongerThanFourBytes",
                   REG_BINARY,
                   {0, 0, 0, 0, 1},
                   Libraries::WithEntries,
                   "0",
                   "11",
                   ""},
        VerifyCase{"LibraryMissing", REG_DWORD, One, Libraries::Missing, "0", "11", ""},
        VerifyCase{"EntryMissing", REG_DWORD, One, Libraries::WithoutEntries, "0", "11",
                   "load PASSWORD.CPL\nunload PASSWORD.CPL\nload PASSWORD.CPL\n"
                   "unload PASSWORD.CPL\n"},
        VerifyCase{"Refused", REG_DWORD, One, Libraries::WithEntries, "0", "00", Asked},
        VerifyCase{"RefusedThenAccepted", REG_DWORD, One, Libraries::WithEntries, "01", "01",
                   Asked},
        VerifyCase{"Accepted", REG_DWORD, One, Libraries::WithEntries, "1", "11", Asked},
        // As the host itself stores it: text.
        VerifyCase{
            "TextValueOfAnyType", REG_SZ, {'1', 0}, Libraries::WithEntries, "0", "00", Asked}),
    [](const testing::TestParamInfo<VerifyCase>& info) { return std::string(info.param.Name); });

// Libraries in the working folder or beside the program are not the host's: with no
// "PASSWORD.CPL" in the system folder nothing is loaded and the saver may end; "MPR.DLL" is the
// system's own.
TEST_F(PasswordHost, LibrariesOutsideTheSystemFolderAreNeverLoaded) {
    Install("PASSWORD.CPL", Libraries::Missing);
    Install("MPR.DLL", Libraries::Missing);
    for (const std::string& folder : {WorkFolder(), ProgramFolder()}) {
        Plant("PASSWORD.CPL", folder);
        Plant("MPR.DLL", folder);
    }
    SetUsePassword(REG_DWORD, One);
    _putenv_s("FAKE_PASSWORD_ANSWERS", "0");
    EXPECT_EQ(Verify(1), "1");
    ChangePassword(Parent);
    EXPECT_EQ(Calls(), "");
}

TEST_F(PasswordHost, ChangePassesProviderParentAndZeros) {
    Install("MPR.DLL", Libraries::WithEntries);
    ChangePassword(Parent);
    EXPECT_EQ(Calls(), "load MPR.DLL\nPwdChangePasswordA SCRSAVE 1234 0 0\nunload MPR.DLL\n");
}

TEST_F(PasswordHost, ChangeWithoutTheEntryCallsNothing) {
    Install("MPR.DLL", Libraries::WithoutEntries);
    ChangePassword(Parent);
    EXPECT_EQ(Calls(), "load MPR.DLL\nunload MPR.DLL\n");
}

}  // namespace
