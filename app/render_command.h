// `vennora --render FILE [options]`: one still of the figure written to a PNG or BMP file,
// without a display, a window or any write to the settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/command_options.h"

struct EngineState;

/// Whether the command line asks for a render: "--render" among its arguments.
bool IsRenderCommand(int argc, const char* const* argv);

/// What a render command asks for.
struct RenderRequest {
    std::string File;
    std::optional<int32_t> Width;   // 1 .. 8192
    std::optional<int32_t> Height;  // 1 .. 8192
    /// The clock reading to seed with, in milliseconds since midnight UTC; the clock's own
    /// when not given.
    std::optional<uint32_t> Seed;
    SettingsOverrides Overrides;
};

/// The file formats a render writes, told by the file name's ending.
enum class StillFormat { Png, Bmp };

/// Reads the arguments after the program's name. On a usage error answers nothing and sets
/// `problem` to one line for the user.
std::optional<RenderRequest> ParseRenderRequest(int argc, const char* const* argv,
                                                std::string& problem);

/// ".png" or ".bmp" at the end of `file`, in any letter case; nothing for any other ending.
std::optional<StillFormat> StillFormatOf(const std::string& file);

/// The settings form's wallpaper size for `bright`: its table for 1 .. 6, 1600 x 1200 above 6
/// (the slider's end); below 1 the screen's size limited to 1600 x 1200, and without a display
/// there is no screen: the largest size the form offers, 1600 x 1200, stands in for it.
void DefaultStillSize(int32_t bright, int32_t& width, int32_t& height);

/// The start of the settings form, as far as a still depends on it, on `engine` whose settings
/// have been read: the generator seeded with `seed`, the random choice when Rands is 1, the
/// form's slider positioning rule (PositionTrackBarsFromSettings: a value above a slider's range
/// takes its top, one below stays as it is), and the three start phases. The draws come in the
/// form's order.
void StartAsTheSettingsForm(EngineState& engine, uint32_t seed);

/// Runs the command: the exit code, 0 done, 1 a failure (message on stderr), 2 a usage error.
int RunRenderCommand(int argc, const char* const* argv);
