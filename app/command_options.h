// Options that override the stored settings for one run, as `--render` and XScreenSaver's
// command lines give them: --pattern, --size, --segment, --speed, --blur, --circle,
// --no-circle and --random.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Settings;

/// The settings a command line sets for its run; what it does not set stays as stored.
struct SettingsOverrides {
    std::optional<int32_t> Pattern;  // Vennora, 1 .. 12
    std::optional<int32_t> Size;     // 1 .. 17
    std::optional<int32_t> Segment;  // 1 .. 12
    std::optional<int32_t> Speed;    // 0 .. 100
    std::optional<int32_t> Blur;     // 1 .. 10
    std::optional<bool> Circle;
    /// Pattern and segment drawn at random at the start, as with the stored "Random".
    bool Random = false;
};

/// Which of the options a command offers.
enum SettingsOption : unsigned {
    PatternOption = 1u << 0,
    SizeOption = 1u << 1,
    SegmentOption = 1u << 2,
    SpeedOption = 1u << 3,
    BlurOption = 1u << 4,
    CircleOption = 1u << 5,  // --circle and --no-circle
    RandomOption = 1u << 6,
};

/// What TakeSettingsOption made of an argument.
enum class OptionTaken {
    NotOne,  ///< not one of the offered options; nothing read
    Taken,   ///< read, with its value if it has one
    Bad      ///< an offered option whose value is missing, not a whole number or out of range
};

/// Reads the option argv[i] when it is one of `offered`, with its value argv[i + 1] for the
/// numeric ones (then `i` moves past the value). On Bad, `problem` names the option and the
/// range ("--pattern takes a whole number from 1 to 12, not '13'").
OptionTaken TakeSettingsOption(int argc, const char* const* argv, int& i, unsigned offered,
                               SettingsOverrides& overrides, std::string& problem);

/// Reads `text` as a whole decimal number in first .. last (an optional sign, digits only).
std::optional<int64_t> WholeNumberIn(const char* text, int64_t first, int64_t last);

/// Puts the overrides into `settings`; Random sets Rands to 1.
void ApplyOverrides(const SettingsOverrides& overrides, Settings& settings);
