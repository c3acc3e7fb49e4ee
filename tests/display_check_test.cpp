// Which X display the toolkit will need, read from the command line and the environment as
// the toolkit reads them, and the message when it cannot be opened.
#include "app/display_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a C-style argv: the program's name first, the test's arguments, then a null end that argc
// does not count, so {"/s"} gives argc 2. The last two parameters play the platform and display
// environment values.
DisplayRequest Request(const std::vector<const char*>& arguments, const char* platform,
                       const char* display) {
    std::vector<const char*> argv{"vennora"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(nullptr);
    return FindDisplayRequest(static_cast<int>(argv.size() - 1), argv.data(), platform, display);
}

// Null and empty environment values both give an empty name; -display and --display both take the
// next argument, the last one wins, and a flag with nothing after it falls back to the
// environment.
TEST(FindDisplayRequest, TakesTheDisplayFromTheEnvironmentOrTheLastDisplayArgument) {
    const struct {
        std::vector<const char*> Arguments;
        const char* Display;
        std::string Expected;
    } cases[] = {
        {{"/s"}, ":7", ":7"},
        {{"/s"}, nullptr, ""},
        {{"/s"}, "", ""},
        {{"/s", "-display", ":3"}, nullptr, ":3"},
        {{"/c", "--display", "host:1.0"}, ":7", "host:1.0"},
        {{"-display", ":2", "/s", "-display", ":4"}, ":7", ":4"},
        {{"/s", "-display"}, ":7", ":7"},  // no name follows
        {{"/p", "123"}, ":0", ":0"},
    };
    // With no platform chosen, every case needs X.
    for (const auto& c : cases) {
        const DisplayRequest request = Request(c.Arguments, nullptr, c.Display);
        EXPECT_EQ(request.Name, c.Expected) << c.Arguments.size() << " arguments";
        EXPECT_TRUE(request.NeedsX);
    }
}

// Unset or empty means X; only the first entry of a semicolon list decides, options after a colon
// still count as xcb, and a platform argument overrides the environment.
TEST(FindDisplayRequest, OnlyTheX11PlatformNeedsTheDisplay) {
    const struct {
        const char* Environment;
        std::vector<const char*> Arguments;
        bool NeedsX;
    } cases[] = {
        {nullptr, {}, true},
        {"", {}, true},
        {"xcb", {}, true},
        {"xcb:nograb", {}, true},
        {"offscreen", {}, false},
        {"wayland;xcb", {}, false},  // tries Wayland first
        {"xcb;offscreen", {}, true},
        {nullptr, {"/s", "-platform", "offscreen"}, false},
        {"offscreen", {"/s", "--platform", "xcb"}, true},  // the argument wins
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Request(c.Arguments, c.Environment, ":0").NeedsX, c.NeedsX)
            << (c.Environment != nullptr ? c.Environment : "(unset)") << ", " << c.Arguments.size()
            << " arguments";
    }
}

// An empty name means the display is unset; any other name is quoted in the message.
TEST(NoDisplayMessage, NamesTheDisplayAndTheWayOut) {
    const std::string unset = NoDisplayMessage("");
    EXPECT_NE(unset.find("DISPLAY is not set"), std::string::npos) << unset;
    const std::string unreachable = NoDisplayMessage(":99");
    EXPECT_NE(unreachable.find("\":99\""), std::string::npos) << unreachable;
    // Both messages share the program prefix, the two ways out and a single line.
    for (const std::string& message : {unset, unreachable}) {
        EXPECT_TRUE(message.starts_with("vennora: ")) << message;
        EXPECT_NE(message.find("X11 desktop"), std::string::npos) << message;
        EXPECT_NE(message.find("Xvfb"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

}  // namespace
