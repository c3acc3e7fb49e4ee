// Start-up: the switch's mode letter, the window handle argument and its conversion rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup.h"

namespace {

struct StartupCase {
    std::vector<const char*> Arguments;  // after the program name
    char ModeLetter;
    uint32_t WindowHandle;
};

Startup Parse(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"vennora"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(nullptr);
    return ParseStartup(static_cast<int>(argv.size() - 1), argv.data());
}

TEST(ParseStartup, ReducesTheSwitchToItsSecondCharacter) {
    const std::vector<StartupCase> cases = {
        {{}, 0, 0},  // a start without a switch runs full screen
        {{"/s"}, 'S', 0},
        {{"-S"}, 'S', 0},
        {{"s"}, 0, 0},  // too short for a mode letter
        {{""}, 0, 0},
        {{"/x"}, 'X', 0},  // unknown letters run full screen
        {{"/c"}, 'C', 0},
        {{"/c:1234"}, 'C', 1234},  // the owner of the settings form
        {{"-C:$4D2"}, 'C', 1234},
        {{"/c:"}, 'C', 0},
        {{"/c:12x"}, 'C', 0},
        {{"/c:1234", "99"}, 'C', 1234},  // the colon's handle wins
        {{"xc"}, 'C', 0},                // the first character is dropped whatever it is
        {{"/p", "1234"}, 'P', 1234},
        {{"/p"}, 'P', 0},  // no window
        {{"/p", "abc"}, 'P', 0},
        {{"/a", "1234"}, 'A', 1234},
        {{"/a:1234"}, 'A', 0},   // a single argument: no parent window
        {{"/\xe4"}, '\xe4', 0},  // only a..z are upper-cased
        {{"/{"}, '{', 0},
        {{"/p", "0x10", "9"}, 'P', 16},  // arguments past the second are ignored
    };
    for (const StartupCase& c : cases) {
        const Startup startup = Parse(c.Arguments);
        const std::string shown = c.Arguments.empty() ? "(none)" : c.Arguments[0];
        EXPECT_EQ(startup.ModeLetter, c.ModeLetter) << shown;
        EXPECT_EQ(startup.WindowHandle, c.WindowHandle) << shown;
    }
}

struct HandleCase {
    std::string Text;
    uint32_t Handle;
};

TEST(ParseWindowHandle, FollowsTheRuntimeConversion) {
    const std::vector<HandleCase> cases = {
        {"1234", 1234u},
        {" 12", 12u},  // leading blanks
        {"+7", 7u},
        {"-5", 0xFFFFFFFBu},  // negative values as their two's complement
        {"007", 7u},
        {"$1F", 0x1Fu},
        {"x1f", 0x1Fu},
        {"X1F", 0x1Fu},
        {"0x1F", 0x1Fu},
        {"0X1f", 0x1Fu},
        {"-$10", 0xFFFFFFF0u},
        {"$FFFFFFFF", 0xFFFFFFFFu},  // hexadecimal uses all 32 bits
        {"$000000001", 1u},          // leading zeros are no overflow
        {"2147483647", 2147483647u},
        {"-2147483648", 0x80000000u},
        {"2147483648", 0u},  // decimal stays a signed 32-bit integer
        {"-2147483649", 0u},
        {"4294967296", 0u},
        {"$100000000", 0u},  // more than 32 bits
        {"99999999999999999999999", 0u},
        {"", 0u},
        {" ", 0u},
        {"-", 0u},
        {"$", 0u},
        {"0x", 0u},
        {"12 ", 0u},  // trailing blanks are stray characters
        {"1a", 0u},
        {"$1G", 0u},
        {"+-1", 0u},   // one sign only
        {"\t12", 0u},  // only spaces count as blanks
        {std::string("12\0", 3), 0u},
    };
    for (const HandleCase& c : cases) {
        EXPECT_EQ(ParseWindowHandle(c.Text), c.Handle) << '"' << c.Text << '"';
    }
}

}  // namespace
