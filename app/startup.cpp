// Start-up argument parsing.
#include "app/startup.h"

namespace {

/// The digit's value in `base` (10 or 16), or -1 when it is not one.
int DigitValue(char c, int base) {
    // Only '0'..'9' count in base 10; base 16 also takes a..f and A..F as 10..15, so 'c' gives 12
    // and 'C' gives 12.
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (base == 16 && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (base == 16 && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

char UpperCaseAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

uint32_t ParseWindowHandle(const std::string& text) {
    size_t i = 0;
    // Only spaces are skipped; a leading tab reaches the digit loop as a stray character and the
    // result is 0.
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // A lone "$", "x" or "X" switches to hexadecimal without needing a leading zero, so "$1F" and
    // "x1F" both give 31.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Text that ends after the blanks, sign or prefix ("", "-", "0x") has no digit and gives 0.
    if (i == text.size()) {
        return 0;
    }
    // Hexadecimal may use all 32 bits; decimal stays within a signed 32-bit integer.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    // Kept in 64 bits so that value * 16 + 15 from any value up to the limit cannot wrap before
    // the check below.
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) {
            return 0;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so "2147483648" is rejected, but "-2147483648" is accepted
        // because the negative limit is 0x80000000.
        if (value > limit) {
            return 0;
        }
    }
    const auto result = static_cast<uint32_t>(value);
    // Negation wraps in unsigned arithmetic: "-1" gives 0xFFFFFFFF, and "-2147483648" gives
    // 0x80000000.
    return negative ? 0u - result : result;
}

Startup ParseStartup(int argc, const char* const* argv) {
    Startup startup;
    // argv[1][1] is read only after argv[1][0] is known not to be the terminator, so a
    // one-character switch leaves ModeLetter 0.
    if (argc > 1 && argv[1] != nullptr && argv[1][0] != '\0' && argv[1][1] != '\0') {
        startup.ModeLetter = UpperCaseAscii(argv[1][1]);
    }
    // ModeLetter is 'C' only when argv[1] has at least two characters, so argv[1][2] is at worst
    // the terminator. For "/c:1234" the handle comes from "1234", and argv[2] is ignored.
    if (startup.ModeLetter == 'C' && argv[1][2] == ':') {
        startup.WindowHandle = ParseWindowHandle(argv[1] + 3);
    } else if (argc > 2 && argv[2] != nullptr) {
        startup.WindowHandle = ParseWindowHandle(argv[2]);
    }
    return startup;
}
