// The wallpaper still: one generator run for the wallpaper's own ring count, placed with its
// own geometry straight into the frame image.
#pragma once

#include <cstdint>

struct EngineState;
class RenderProgress;
class TDIB;

/// Horizontal factor of a square-pixel figure in a 4:3 still: the float with bits 0x3FAAAA8F.
constexpr float EllipseAspect = 1.33333003520965576171875f;

/// Wallpaper size of a "Wallpaper Size" index 1 .. 6 (640 x 480 .. 1600 x 1200); other
/// indexes keep `width` x `height`.
void WallpaperSizeFor(int32_t bright, int32_t& width, int32_t& height);

/// The settings dialog's largest wallpaper: a screen's own size is limited to it.
constexpr int32_t DialogWallpaperWidthLimit = 1600;
constexpr int32_t DialogWallpaperHeightLimit = 1200;

/// Largest still; a larger size asked for is cut to it.
constexpr int32_t MaxStillWidth = 8192;
constexpr int32_t MaxStillHeight = 8192;

/// The ring count of a still `height` rows high at figure size `size`:
/// nearest(height / 2 * (size + 15) / 10.5).
int64_t StillRingCount(int32_t height, int32_t size);

/// Renders the still at width x height into `image`: sizes the image, sets wallpaperAspect from
/// Circle (1.0 for 0, EllipseAspect for 1, unchanged otherwise), sets RingCount :=
/// StillRingCount(H, Size), runs the generator once, places every point at k / 1.85 pixels from
/// the centre and writes the low 8 bits of its three table values as its pixel (row 0 and
/// column 0 stay black; later points replace earlier ones). The colour planes are not used.
///
/// The generator works on the record's own tables while they hold every ring; a still whose
/// rings pass them (above 1600 x 1200) gets zeroed tables of its own, in the same layout, for
/// as many rings as a still of this height at Size 17 has (all of them at any Size up to 17),
/// freed before the call returns. Throws "DIB cannot be made" before touching anything else
/// when the image cannot be sized; std::bad_alloc when the tables cannot be had.
/// `progress`, when given, hears of the rings computed and placed.
/// Sets the calling thread's x87 unit to extended precision first.
void RenderWallpaperStill(EngineState& engine, TDIB& image, int32_t width, int32_t height,
                          float& wallpaperAspect, RenderProgress* progress = nullptr);
