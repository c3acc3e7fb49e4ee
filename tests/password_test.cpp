// The password hooks against fake host libraries: each case runs the hooks in a probe process
// whose LD_LIBRARY_PATH offers the fake "PASSWORD.CPL"/"MPR.DLL", one without the entries, or
// none, with a registry file of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cursor.h"
#include "platform/host_libraries.h"
#include "platform/password.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Goes two levels up from the running program, so a program at out/tests/password_test finds
// out/fixtures/password_libs. The path comes from /proc/self/exe, which Linux provides.
fs::path FixtureDirectory() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "fixtures" /
           "password_libs";
}

// Chooses the library folder the probe gets: the fixture folder, its "no_entry" subfolder, or an
// empty folder where no fake library is found.
enum class Libraries { WithEntries, WithoutEntries, Missing };

/// A private home with a registry file, a call log and the probe's output.
class ProbeRun {
  public:
    // mkdtemp fills in the Xs in place, which is why the pattern is a writable array. "config" is
    // the probe's XDG_CONFIG_HOME, and "empty" is its library path for Libraries::Missing.
    ProbeRun() {
        char pattern[] = "/tmp/password_test.XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "config" / "Dorivir_Vennora");
        fs::create_directories(root_ / "empty");
    }
    // Removes the whole private home, log and output included, so no run sees another's files.
    ~ProbeRun() { fs::remove_all(root_); }

    /// Writes the registry file with the given lines below the header (none: no file).
    void Registry(const std::string& lines) {
        // An empty string means no file at all, so "NoRegistryFile" differs from "NoDesktopKey",
        // whose file has a header and another key.
        if (lines.empty()) {
            return;
        }
        // The temporary stream closes the file at the end of this statement, before any Run spawns
        // the probe.
        std::ofstream(root_ / "config" / "Dorivir_Vennora" / "registry.reg")
            << "Windows Registry Editor Version 5.00\n\n"
            << lines;
    }

    /// Runs the probe and answers its standard output.
    std::string Run(Libraries libraries, const std::vector<std::string>& arguments,
                    const std::string& answers = "") {
        const fs::path libraryPath = libraries == Libraries::WithEntries ? FixtureDirectory()
                                     : libraries == Libraries::WithoutEntries
                                         ? FixtureDirectory() / "no_entry"
                                         : root_ / "empty";
        // The environment is built from scratch, not inherited, so only these variables and the
        // sanitizer options below reach the probe. HOME and the config folder point into the
        // private home.
        std::vector<std::string> environment = {
            "LD_LIBRARY_PATH=" + libraryPath.string(),
            "XDG_CONFIG_HOME=" + (root_ / "config").string(),
            "HOME=" + root_.string(),
            "FAKE_PASSWORD_LOG=" + (root_ / "calls.log").string(),
            "FAKE_PASSWORD_ANSWERS=" + answers,
        };
        // Lets a sanitized build's probe run with the same sanitizer settings as the test.
        for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(inherited)) {
                environment.push_back(std::string(inherited) + "=" + value);
            }
        }
        const std::string probe = (FixtureDirectory() / "password_probe").string();
        std::vector<std::string> argv = {probe};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // The probe's standard output is redirected to this file and read back whole after the
        // probe has exited. A non-zero or abnormal exit fails the test, but the output is still
        // compared.
        const std::string output = (root_ / "probe.out").string();
        EXPECT_EQ(Spawn(argv, environment, output), 0);
        std::ifstream in(output);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    /// The fake libraries' call log.
    std::string Calls() const {
        std::ifstream in(root_ / "calls.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    // The pointers point into strings that outlive the call, and both lists end with the null that
    // posix_spawn requires. posix_spawn does not search PATH, so argv[0] must be a full path. The
    // result is -1 when spawning fails or the child does not exit normally, else the child's exit
    // code.
    static int Spawn(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment, const std::string& output) {
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        std::vector<char*> env;
        for (const std::string& e : environment) {
            env.push_back(const_cast<char*>(e.c_str()));
        }
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opens the output as descriptor 1 in the child, truncating any earlier output, with mode
        // 0600.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root_;
};

const std::string DesktopKey = "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n";

// Registry is the lines below the header, with "" meaning no file. Answers goes to the fake
// library, Output is the probe's expected line, and Calls is the expected log.
struct VerifyCase {
    const char* Name;
    std::string Registry;
    Libraries Host;
    std::string Answers;
    std::string Output;
    std::string Calls;
};

// Prints only the row's name, so gtest does not dump the long strings of a failing row.
void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.Name;
}

class VerifyPasswordCases : public testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyPasswordCases, AnswersAndTouchesTheHostAsExpected) {
    const VerifyCase& c = GetParam();
    ProbeRun run;
    run.Registry(c.Registry);
    // The log's "VerifyScreenSavePwd 4660" shows the 4660 argument reaching the entry. Every row
    // that asks logs two rounds, one per verification, and "answers=" carries two characters.
    EXPECT_EQ(run.Run(c.Host, {"verify", "4660", "2"}, c.Answers), c.Output);
    EXPECT_EQ(run.Calls(), c.Calls);
}

// The library is loaded and unloaded around each call, not kept loaded between the two
// verifications.
const std::string Asked =
    "load PASSWORD.CPL\nVerifyScreenSavePwd 4660\nunload PASSWORD.CPL\n"
    "load PASSWORD.CPL\nVerifyScreenSavePwd 4660\nunload PASSWORD.CPL\n";
const std::string Required = DesktopKey + "\"ScreenSaveUsePassword\"=dword:00000001\n";

// Without the file, the key or the value, with a value of 0, or with five binary bytes, no library
// is loaded and both verifications allow. A text "1" counts as set. A missing entry loads and
// frees the library yet allows. The rows expect a one-character answers string to serve both
// verifications. Names double as test names, so they must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Password, VerifyPasswordCases,
    testing::Values(
        VerifyCase{"NoRegistryFile", "", Libraries::WithEntries, "0", "answers=11 cursor=-1\n", ""},
        VerifyCase{"NoDesktopKey", "[HKEY_CURRENT_USER\\Software]\n", Libraries::WithEntries, "0",
                   "answers=11 cursor=-1\n", ""},
        VerifyCase{"NoValue", DesktopKey, Libraries::WithEntries, "0", "answers=11 cursor=-1\n",
                   ""},
        VerifyCase{"ValueZero", DesktopKey + "\"ScreenSaveUsePassword\"=dword:00000000\n",
                   Libraries::WithEntries, "0", "answers=11 cursor=-1\n", ""},
        VerifyCase{"ValueLongerThanFourBytes",
                   DesktopKey + "\"ScreenSaveUsePassword\"=hex:00,00,00,00,01\n",
                   Libraries::WithEntries, "0", "answers=11 cursor=-1\n", ""},
        VerifyCase{"LibraryMissing", Required, Libraries::Missing, "0", "answers=11 cursor=-1\n",
                   ""},
        VerifyCase{"EntryMissing", Required, Libraries::WithoutEntries, "0",
                   "answers=11 cursor=+-+--1\n",
                   "load PASSWORD.CPL\nunload PASSWORD.CPL\nload PASSWORD.CPL\n"
                   "unload PASSWORD.CPL\n"},
        VerifyCase{"Refused", Required, Libraries::WithEntries, "0", "answers=00 cursor=+-+--1\n",
                   Asked},
        VerifyCase{"RefusedThenAccepted", Required, Libraries::WithEntries, "01",
                   "answers=01 cursor=+-+--1\n", Asked},
        VerifyCase{"Accepted", Required, Libraries::WithEntries, "1", "answers=11 cursor=+-+--1\n",
                   Asked},
        VerifyCase{"TextValueOfAnyType", DesktopKey + "\"ScreenSaveUsePassword\"=\"1\"\n",
                   Libraries::WithEntries, "0", "answers=00 cursor=+-+--1\n", Asked}),
    [](const testing::TestParamInfo<VerifyCase>& info) { return std::string(info.param.Name); });

// The log must show MPR.DLL loaded, PwdChangePasswordA called with SCRSAVE, 1234 and two zeros,
// and the library unloaded.
TEST(ChangePassword, PassesProviderParentAndZeros) {
    ProbeRun run;
    run.Run(Libraries::WithEntries, {"change", "1234"});
    EXPECT_EQ(run.Calls(), "load MPR.DLL\nPwdChangePasswordA SCRSAVE 1234 0 0\nunload MPR.DLL\n");
}

// With no library nothing is logged, not even a load. Without the entry, the library is loaded and
// freed with no call.
TEST(ChangePassword, DoesNothingWithoutLibraryOrEntry) {
    ProbeRun missing;
    missing.Run(Libraries::Missing, {"change", "1234"});
    EXPECT_EQ(missing.Calls(), "");
    ProbeRun withoutEntry;
    withoutEntry.Run(Libraries::WithoutEntries, {"change", "1234"});
    EXPECT_EQ(withoutEntry.Calls(), "load MPR.DLL\nunload MPR.DLL\n");
}

// Runs in-process on a full path. The MPR fixture exports only PwdChangePasswordA, and null
// handles must give null or false rather than fail.
TEST(HostLibraries, LookUpAndFreeByPath) {
    const std::string path = (FixtureDirectory() / "MPR.DLL").string();
    HMODULE library = LoadSystemLibrary(path.c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "PwdChangePasswordA"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "VerifyScreenSavePwd"), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(LoadSystemLibrary("/nonexistent/PASSWORD.CPL"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "VerifyScreenSavePwd"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
