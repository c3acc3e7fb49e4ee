// The host's arguments: which window XScreenSaver (or another host) wants the saver drawn into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/host_window.h"
#include "app/startup.h"
#include "settings/settings.h"

namespace {

// One case: the command line after the program name, the environment value, and the expected kind
// and window.
struct HostCase {
    std::vector<const char*> Arguments;  // after the program name
    const char* Environment;             // XSCREENSAVER_WINDOW, null when unset
    HostWindowKind Kind;
    uint32_t Window;
};

// Puts the program name first and a null pointer last, as main receives them. The count passed
// excludes the null.
HostWindowRequest Find(const HostCase& c) {
    std::vector<const char*> argv{"vennora"};
    argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
    argv.push_back(nullptr);
    return FindHostWindow(static_cast<int>(argv.size() - 1), argv.data(), c.Environment);
}

std::string Describe(const HostCase& c) {
    std::string text;
    for (const char* argument : c.Arguments) {
        text += std::string(argument) + " ";
    }
    return text + "| XSCREENSAVER_WINDOW=" + (c.Environment ? c.Environment : "(unset)");
}

TEST(FindHostWindow, ReadsTheHostsArgumentsAndEnvironment) {
    using K = HostWindowKind;
    // The environment variable is only read once --root or -root is given; an empty value counts
    // as unset. Ids are accepted in hex with 0x or in decimal, 0 is rejected, and --window-id wins
    // over the variable.
    const std::vector<HostCase> cases = {
        {{}, nullptr, K::None, 0},
        {{"/s"}, "0x400001", K::None, 0},  // the variable alone names no host
        {{"--root"}, nullptr, K::RootWindow, 0},
        {{"-root"}, "", K::RootWindow, 0},
        {{"--root"}, "0x5a0000b", K::Window, 0x5a0000b},
        {{"-root"}, "94371851", K::Window, 94371851},
        {{"--window-id", "0x1e00007"}, nullptr, K::Window, 0x1e00007},
        {{"-window-id", "31457287"}, nullptr, K::Window, 31457287},
        // The settings program adds the preview pane's id to the saver's own command.
        {{"--root", "--window-id", "0x2000003"}, "0x400001", K::Window, 0x2000003},
        {{"--window-id", "0x10", "--window-id", "0x20"}, nullptr, K::Window, 0x20},
        {{"/s", "--root"}, nullptr, K::RootWindow, 0},
        {{"--window-id"}, nullptr, K::Invalid, 0},
        {{"--window-id", "0"}, nullptr, K::Invalid, 0},
        {{"--window-id", "abc"}, nullptr, K::Invalid, 0},
        {{"--window-id", "0x1g"}, nullptr, K::Invalid, 0},
        {{"--root"}, "window", K::Invalid, 0},
        // Near misses are not the host's arguments.
        {{"--rooted"}, "0x400001", K::None, 0},
        {{"--window-id=0x10"}, nullptr, K::None, 0},
    };
    for (const HostCase& c : cases) {
        const HostWindowRequest request = Find(c);
        EXPECT_EQ(request.Kind, c.Kind) << Describe(c);
        EXPECT_EQ(request.Window, c.Window) << Describe(c);
        // Problem must be empty exactly when the request is not Invalid.
        EXPECT_EQ(request.Problem.empty(), c.Kind != K::Invalid) << Describe(c);
    }
}

TEST(FindHostWindow, ProblemNamesWhereTheBadIdCameFrom) {
    // Find reads only Arguments and Environment, so the kind and window given here are never used.
    const HostWindowRequest fromArgument = Find({{"-window-id", "nope"}, nullptr, {}, 0});
    EXPECT_EQ(fromArgument.Problem, "-window-id is not a window id: 'nope'");
    const HostWindowRequest fromEnvironment = Find({{"--root"}, "0xzz", {}, 0});
    EXPECT_EQ(fromEnvironment.Problem, "XSCREENSAVER_WINDOW is not a window id: '0xzz'");
    EXPECT_EQ(Find({{"--window-id"}, nullptr, {}, 0}).Problem, "--window-id needs a window id");
}

// XScreenSaver's options set the run's settings; a bad value makes the request invalid with a
// message; without a host they are not looked at.
TEST(FindHostWindow, ReadsTheSettingsOptionsOfAHostedRun) {
    // The options may come in any order after the host argument, the last --pattern wins, and -fps
    // is accepted without error.
    const HostWindowRequest request =
        Find({{"--root", "--pattern", "12", "--size", "1", "--segment", "7", "--speed", "0",
               "--blur", "10", "--no-circle", "--random", "--pattern", "3", "-fps"},
              nullptr,
              {},
              0});
    ASSERT_EQ(request.Kind, HostWindowKind::RootWindow);
    EXPECT_EQ(request.Overrides.Pattern, 3) << "the last one wins";
    EXPECT_EQ(request.Overrides.Size, 1);
    EXPECT_EQ(request.Overrides.Segment, 7);
    EXPECT_EQ(request.Overrides.Speed, 0);
    EXPECT_EQ(request.Overrides.Blur, 10);
    EXPECT_EQ(request.Overrides.Circle, false);
    EXPECT_TRUE(request.Overrides.Random);

    // Overrides change only the settings the options named: Pattern lands in Vennora and Random in
    // Rands, while Bright and WallpaperPath keep their values.
    Settings settings{10, 3, 1, 10, 5, 7, 0, 1, "/kept"};
    ApplyOverrides(request.Overrides, settings);
    EXPECT_EQ(settings.Vennora, 3);
    EXPECT_EQ(settings.Size, 1);
    EXPECT_EQ(settings.Segment, 7);
    EXPECT_EQ(settings.Speed, 0);
    EXPECT_EQ(settings.Blur, 10);
    EXPECT_EQ(settings.Circle, 0);
    EXPECT_EQ(settings.Rands, 1);
    EXPECT_EQ(settings.Bright, 3);
    EXPECT_EQ(settings.WallpaperPath, "/kept");

    const struct {
        std::vector<const char*> Arguments;
        const char* Problem;
    } bad[] = {
        {{"--window-id", "0x10", "--speed", "101"},
         "--speed takes a whole number from 0 to 100, not '101'"},
        {{"--blur", "0", "--root"}, "--blur takes a whole number from 1 to 10, not '0'"},
        {{"--root", "--size"}, "--size needs a whole number from 1 to 17"},
        {{"--root", "--segment", "five"},
         "--segment takes a whole number from 1 to 12, not 'five'"},
    };
    for (const auto& c : bad) {
        const HostWindowRequest invalid = Find({c.Arguments, nullptr, {}, 0});
        EXPECT_EQ(invalid.Kind, HostWindowKind::Invalid) << c.Problem;
        EXPECT_EQ(invalid.Problem, c.Problem);
    }
    // With no host argument the options are not checked, so an out-of-range --pattern still yields
    // None.
    EXPECT_EQ(Find({{"/s", "--pattern", "99"}, nullptr, {}, 0}).Kind, HostWindowKind::None);
}

TEST(FindHostWindow, HostArgumentsLeaveTheSaverInFullScreenMode) {
    // The dispatch looks only at the second character: none of these selects C, P or A.
    for (const char* argument : {"--root", "-root", "--window-id", "-window-id"}) {
        // The window id follows each argument, so ParseStartup sees the same three arguments as
        // the host would pass.
        const char* argv[] = {"vennora", argument, "0x10", nullptr};
        const char letter = ParseStartup(3, argv).ModeLetter;
        EXPECT_TRUE(letter != 'C' && letter != 'P' && letter != 'A') << argument;
    }
}

}  // namespace
