// The settings options of the command line.
#include "app/command_options.h"

#include <cstdlib>
#include <string_view>

#include "settings/settings.h"

namespace {

// A numeric settings option: its command-line spelling, the bit that a caller's `offered` mask
// must contain for it to be recognised, its inclusive range, and the SettingsOverrides member it
// writes through a pointer-to-member.
struct NumberOption {
    const char* Name;
    SettingsOption Bit;
    int32_t First;
    int32_t Last;
    std::optional<int32_t> SettingsOverrides::*Field;
};

// TakeSettingsOption scans this table in order, and each name appears once, so at most one entry
// matches an argument.
constexpr NumberOption NumberOptions[] = {
    {"--pattern", PatternOption, 1, 12, &SettingsOverrides::Pattern},
    {"--size", SizeOption, 1, 17, &SettingsOverrides::Size},
    {"--segment", SegmentOption, 1, 12, &SettingsOverrides::Segment},
    {"--speed", SpeedOption, 0, 100, &SettingsOverrides::Speed},
    {"--blur", BlurOption, 1, 10, &SettingsOverrides::Blur},
};

}  // namespace

std::optional<int64_t> WholeNumberIn(const char* text, int64_t first, int64_t last) {
    // One leading sign is skipped only for the digit check; strtoll still reads the whole text, so
    // "-5" gives -5 and "+7" gives 7.
    const std::string_view digits = text[0] == '+' || text[0] == '-' ? text + 1 : text;
    // Allowing at most 18 digits keeps strtoll below the int64_t limit, which has 19 digits, so it
    // never saturates. An empty text, a lone sign, spaces or "0x1" are refused here.
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int64_t value = std::strtoll(text, nullptr, 10);
    // The range is checked only after the conversion: for --size, "17" passes and "18" gives
    // nothing.
    if (value < first || value > last) {
        return std::nullopt;
    }
    return value;
}

OptionTaken TakeSettingsOption(int argc, const char* const* argv, int& i, unsigned offered,
                               SettingsOverrides& overrides, std::string& problem) {
    const std::string_view name = argv[i];
    // The flag options take no value, so `i` stays on the option itself.
    if ((offered & CircleOption) != 0 && (name == "--circle" || name == "--no-circle")) {
        overrides.Circle = name == "--circle";
        return OptionTaken::Taken;
    }
    if ((offered & RandomOption) != 0 && name == "--random") {
        overrides.Random = true;
        return OptionTaken::Taken;
    }
    for (const NumberOption& option : NumberOptions) {
        if ((offered & option.Bit) == 0 || name != option.Name) {
            continue;
        }
        // Both error messages use this text; for --speed it reads "a whole number from 0 to 100".
        const std::string range = "a whole number from " + std::to_string(option.First) + " to " +
                                  std::to_string(option.Last);
        // A numeric option given as the last argument has no value; `i` is then left on the
        // option.
        if (i + 1 >= argc || argv[i + 1] == nullptr) {
            problem = std::string(name) + " needs " + range;
            return OptionTaken::Bad;
        }
        // `i` moves onto the value before the value is checked, so on a bad value it has already
        // moved too.
        const char* text = argv[++i];
        const std::optional<int64_t> value = WholeNumberIn(text, option.First, option.Last);
        if (!value) {
            problem = std::string(name) + " takes " + range + ", not '" + text + "'";
            return OptionTaken::Bad;
        }
        // The cast keeps the number whole, because the value lies within First .. Last, which are
        // int32_t.
        overrides.*option.Field = static_cast<int32_t>(*value);
        return OptionTaken::Taken;
    }
    // A name that is unknown or not offered leaves `overrides`, `problem` and `i` unchanged.
    return OptionTaken::NotOne;
}

void ApplyOverrides(const SettingsOverrides& overrides, Settings& settings) {
    if (overrides.Pattern) {
        settings.Vennora = *overrides.Pattern;
    }
    if (overrides.Size) {
        settings.Size = *overrides.Size;
    }
    if (overrides.Segment) {
        settings.Segment = *overrides.Segment;
    }
    if (overrides.Speed) {
        settings.Speed = *overrides.Speed;
    }
    if (overrides.Blur) {
        settings.Blur = *overrides.Blur;
    }
    // A given --no-circle writes 0, while an unset Circle keeps the stored value.
    if (overrides.Circle) {
        settings.Circle = *overrides.Circle ? 1 : 0;
    }
    // Random can only switch Rands on; without --random the stored Rands stays, even if it is 1.
    if (overrides.Random) {
        settings.Rands = 1;
    }
}
