// The host's arguments: which window XScreenSaver (or another host) wants the saver drawn into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "run/host_window.h"

namespace {

struct HostCase {
    std::vector<const char*> Arguments;  // after the program name
    const char* Environment;             // XSCREENSAVER_WINDOW, null when unset
    HostWindowKind Kind;
    uint32_t Window;
};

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
        EXPECT_EQ(request.Problem.empty(), c.Kind != K::Invalid) << Describe(c);
    }
}

TEST(FindHostWindow, ProblemNamesWhereTheBadIdCameFrom) {
    const HostWindowRequest fromArgument = Find({{"-window-id", "nope"}, nullptr, {}, 0});
    EXPECT_EQ(fromArgument.Problem, "-window-id is not a window id: 'nope'");
    const HostWindowRequest fromEnvironment = Find({{"--root"}, "0xzz", {}, 0});
    EXPECT_EQ(fromEnvironment.Problem, "XSCREENSAVER_WINDOW is not a window id: '0xzz'");
    EXPECT_EQ(Find({{"--window-id"}, nullptr, {}, 0}).Problem, "--window-id needs a window id");
}

TEST(FindHostWindow, HostArgumentsLeaveTheSaverInFullScreenMode) {
    // The dispatch looks only at the second character: none of these selects C, P or A.
    for (const char* argument : {"--root", "-root", "--window-id", "-window-id"}) {
        const char* argv[] = {"vennora", argument, "0x10", nullptr};
        const char letter = ParseStartup(3, argv).ModeLetter;
        EXPECT_TRUE(letter != 'C' && letter != 'P' && letter != 'A') << argument;
    }
}

}  // namespace
