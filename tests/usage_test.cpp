// The usage and version texts, and which first arguments ask for them.
#include "app/usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds an argv with the program name first and a null terminator, as the program's entry point
// would get it. The count leaves out the null.
InfoRequest Request(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"vennora"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(nullptr);
    return FindInfoRequest(static_cast<int>(argv.size() - 1), argv.data());
}

// Only the first argument after the program name counts, and it must match exactly, case included.
// Later arguments never ask for usage or version.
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
    // The failure message shows the first argument, or "(none)" for the empty case.
    for (const auto& c : cases) {
        EXPECT_EQ(Request(c.Arguments), c.Expected)
            << (c.Arguments.empty() ? "(none)" : c.Arguments[0]);
    }
}

/// The usage's switch lines (the switch column) and its option lines (indented further).
struct UsageLines {
    std::vector<std::string> Switches;
    std::string Options;
};

// Lines indented four or more spaces are option lines. Lines indented exactly two are switch
// lines, whose switch is the text up to the next double blank: "  --help  text" gives "--help".
// The four-space test comes first because such lines also start with two spaces.
UsageLines SplitUsage(const std::string& text) {
    std::istringstream lines(text);
    UsageLines usage;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("    ")) {
            usage.Options += line + "\n";
        } else if (line.starts_with("  ")) {
            usage.Switches.push_back(line.substr(2, line.find("  ", 2) - 2));
        }
    }
    return usage;
}

// For each system: the switch list in exact order, every render option plus the system's own
// options among the option lines, no forbidden word anywhere, the given first line and a final
// newline.
TEST(UsageText, ListsEachProgramsSwitchesOnALineOfTheirOwnWithTheirOptionsBelow) {
    const std::vector<const char*> renderOptions = {"--width W",   "--height H",  "--seed MS",
                                                    "--pattern N", "--size N",    "--segment N",
                                                    "--circle",    "--no-circle", "--random"};
    const struct {
        UsageSystem System;
        const char* FirstLine;
        std::vector<std::string> Switches;
        std::vector<const char*> Options;
        /// Words that must not appear: what the program does not take.
        std::vector<const char*> Absent;
    } cases[] = {
        {UsageSystem::Linux,
         "Usage: vennora [switch]\n",
         {"/s (or none)", "/c", "/p <window>", "/a <window>", "--root", "--window-id <id>",
          "--render FILE", "--xscreensaver-add", "--help", "--version"},
         {"--speed N", "--blur N"},
         {"handle"}},
        {UsageSystem::Windows,
         "Usage: vennora.scr [switch]\n",
         {"/s (or none)", "/c", "/p <window>", "/a <window>", "--render FILE", "--help",
          "--version"},
         {},
         {"--root", "--window-id", "--speed", "--blur", "XSCREENSAVER", "X11", "SIGTERM"}},
    };
    for (const auto& c : cases) {
        const std::string text = UsageText(c.System);
        const UsageLines usage = SplitUsage(text);
        EXPECT_EQ(usage.Switches, c.Switches) << text;
        // Both systems must list the render options; Linux adds two more.
        std::vector<const char*> options = renderOptions;
        options.insert(options.end(), c.Options.begin(), c.Options.end());
        for (const char* option : options) {
            EXPECT_NE(usage.Options.find(option), std::string::npos) << option << " in\n" << text;
        }
        for (const char* word : c.Absent) {
            EXPECT_EQ(text.find(word), std::string::npos) << word << " in\n" << text;
        }
        EXPECT_TRUE(text.starts_with(c.FirstLine)) << text;
        EXPECT_TRUE(text.ends_with("\n"));
    }
}

// Each program's descriptions start in one column, two blanks after its longest switch.
TEST(UsageText, AlignsEachProgramsDescriptionsInOneColumn) {
    for (const UsageSystem system : {UsageSystem::Linux, UsageSystem::Windows}) {
        const std::string text = UsageText(system);
        std::istringstream lines(text);
        std::vector<size_t> columns;
        size_t widest = 0;
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("  ")) {
                continue;
            }
            const size_t end = line.find("  ", line.find_first_not_of(' '));
            const size_t column = line.find_first_not_of(' ', end);
            // A line with no description fails here rather than giving a bogus column.
            ASSERT_NE(column, std::string::npos) << line;
            widest = std::max(widest, end);
            columns.push_back(column);
        }
        ASSERT_FALSE(columns.empty()) << text;
        for (const size_t column : columns) {
            EXPECT_EQ(column, widest + 2) << text;
        }
    }
}

TEST(VersionText, NamesTheProgramTheProjectVersionAndTheKernels) {
    // The version text is the program name and version, then the kernel name passed in, each on
    // its own line.
    EXPECT_EQ(VersionText("avx2"),
              std::string("vennora ") + VennoraVersion() + "\nvector kernels: avx2\n");
    const std::string version = VennoraVersion();
    // The version must have exactly two dots and contain at least one digit.
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_NE(version.find_first_of("0123456789"), std::string::npos);
}

}  // namespace
