// The wallpaper still: one generator run for the wallpaper's own ring count, placed with its
// own geometry straight into the colour planes and composed into the frame image.
#pragma once

#include <cstdint>

struct EngineState;
class TDIB;

/// Horizontal factor of a square-pixel figure in a 4:3 still: the float with bits 0x3FAAAA8F.
constexpr float EllipseAspect = 1.33333003520965576171875f;

/// Largest still the colour planes hold; a larger size asked for is cut to it.
constexpr int32_t MaxWallpaperWidth = 1600;
constexpr int32_t MaxWallpaperHeight = 1200;

/// Renders the still at width x height into `image`: sizes the image, sets wallpaperAspect from
/// Circle (1.0 for 0, EllipseAspect for 1, unchanged otherwise), clears the planes over the
/// image, sets RingCount := nearest(H / 2 * (Size + 15) / 10.5), runs the generator once, places
/// every point at k / 1.85 pixels from the centre (row 0 and column 0 stay black) and composes.
/// Throws "DIB cannot be made" before touching anything else when the image cannot be sized.
/// Sets the calling thread's x87 unit to extended precision first.
void RenderWallpaperStill(EngineState& engine, TDIB& image, int32_t width, int32_t height,
                          float& wallpaperAspect);
