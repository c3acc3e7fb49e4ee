// The persisted options and their registry form: first-run defaults, the random choice at
// start, and the wallpaper folder.
#pragma once

#include <cstdint>
#include <string>

struct RandomGenerator;

/// The saver's options, named after their registry values ("Path_Wall" is `WallpaperPath`).
/// All zero at program start, which the first-run rule relies on.
struct Settings {
    int32_t Speed = 0;
    int32_t Bright = 0;
    int32_t Vennora = 0;
    int32_t Size = 0;
    int32_t Segment = 0;
    int32_t Blur = 0;
    int32_t Rands = 0;
    int32_t Circle = 0;
    std::string WallpaperPath;
};
