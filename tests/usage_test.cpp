// The usage and version texts, and which first arguments ask for them.
#include "app/usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

InfoRequest Request(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"vennora"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(nullptr);
    return FindInfoRequest(static_cast<int>(argv.size() - 1), argv.data());
}

TEST(FindInfoRequest, OnlyAnExactFirstArgumentAsksForUsageOrVersion) {
    const struct {
        std::vector<const char*> Arguments;
        InfoRequest Expected;
    } cases[] = {
        {{"--help"}, InfoRequest::Help},
        {{"--version"}, InfoRequest::Version},
        {{"--help", "/s"}, InfoRequest::Help},
        {{}, InfoRequest::None},
        {{"/s", "--help"}, InfoRequest::None},  // the first argument is the switch
        {{"--root", "--version"}, InfoRequest::None},
        {{"-help"}, InfoRequest::None},  // a switch with the letter H: full screen
        {{"--HELP"}, InfoRequest::None},
        {{"--versions"}, InfoRequest::None},
        {{"/h"}, InfoRequest::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Request(c.Arguments), c.Expected)
            << (c.Arguments.empty() ? "(none)" : c.Arguments[0]);
    }
}

TEST(UsageText, ListsEverySwitchOnALineOfItsOwnWithItsOptionsBelow) {
    const std::string text = UsageText();
    std::istringstream lines(text);
    std::vector<std::string> switchLines;
    std::string optionLines;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("    ")) {
            optionLines += line + "\n";
        } else if (line.starts_with("  ")) {
            switchLines.push_back(line.substr(2, line.find("  ", 2) - 2));
        }
    }
    const std::vector<std::string> expected = {"/s (or none)",  "/c",     "/p <window>",
                                               "/a <window>",   "--root", "--window-id <id>",
                                               "--render FILE", "--help", "--version"};
    EXPECT_EQ(switchLines, expected) << text;
    for (const char* option :
         {"--width W", "--height H", "--seed MS", "--pattern N", "--size N", "--segment N",
          "--circle", "--no-circle", "--random", "--speed N", "--blur N"}) {
        EXPECT_NE(optionLines.find(option), std::string::npos) << option << " in\n" << text;
    }
    EXPECT_TRUE(text.starts_with("Usage: vennora")) << text;
    EXPECT_TRUE(text.ends_with("\n"));
}

TEST(VersionText, NamesTheProgramAndTheProjectVersion) {
    EXPECT_EQ(VersionText(), std::string("vennora ") + VennoraVersion() + "\n");
    const std::string version = VennoraVersion();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_NE(version.find_first_of("0123456789"), std::string::npos);
}

}  // namespace
