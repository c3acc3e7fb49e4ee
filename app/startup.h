// Start-up: the screen-saver switch reduced to a mode letter, and the window handle that the
// preview and change-password modes receive.
#pragma once

#include <cstdint>
#include <string>

/// What the command line asks for.
struct Startup {
    /// The upper-cased second character of the first argument ('C' settings, 'P' preview,
    /// 'A' change password, anything else full screen); 0 when the argument is missing or
    /// shorter than two characters.
    char ModeLetter = 0;
    /// ParseWindowHandle of the second argument; 0 when it is absent. For the settings switch
    /// written with a colon ("/c:1234", as the system's Screen Saver Settings pass it), of the
    /// text after the colon instead: the window that owns the settings form.
    uint32_t WindowHandle = 0;
};

/// Reads `argv[1]` and `argv[2]` (argv[0] is the program). The first character of the switch
/// is dropped whatever it is; only a..z are upper-cased.
Startup ParseStartup(int argc, const char* const* argv);

/// Converts the whole text as the runtime's text-to-integer conversion does: leading blanks,
/// one sign, then decimal digits (as a signed 32-bit integer, -2147483648..2147483647) or,
/// after "$", "x", "X", "0x" or "0X", hexadecimal digits of up to 32 bits. A negative value
/// gives its two's complement. Empty text, a missing digit, a stray character (a trailing
/// blank included) or overflow gives 0, meaning no window.
uint32_t ParseWindowHandle(const std::string& text);
