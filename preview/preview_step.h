// The preview's own seven-segment figure: its tables and planes and the step that advances it
// by one frame. Needs no display.
#pragma once

#include <cstdint>

#include "engine/engine_state.h"

/// Rows and columns of the preview's tables and planes; a picture is at most this wide and high.
constexpr int32_t PreviewSide = 501;
constexpr size_t PreviewCells = size_t{PreviewSide} * PreviewSide;

/// Segments of the preview's figure (fixed, whatever the settings say).
constexpr int32_t PreviewSegments = 7;

/// The preview's picture and pattern values, allocated once and zero at creation.
/// Planes are indexed [row * PreviewSide + column], tables [ring * PreviewSide + point];
/// index 0 red, 1 green, 2 blue.
struct PreviewState {
    PreviewState();

    ZeroBuffer PreviewPlanes[3];
    ZeroBuffer PreviewTables[3];

    /// Size of the picture in pixels, at most PreviewSide each (see SetPreviewSize).
    int32_t PreviewWidth = 0;
    int32_t PreviewHeight = 0;

    /// Rings of the last step: nearest(PreviewHeight / 1.6).
    int32_t PreviewRings = 0;
};

/// Records the size of the picture from the window's size. A window larger than the planes gets
/// its picture clipped to PreviewSide x PreviewSide at its top left corner; negative sizes count
/// as 0.
void SetPreviewSize(PreviewState& state, int32_t windowWidth, int32_t windowHeight);

/// One frame: draws a drift for each phase at rest, advances and bounces the phases, fills the
/// tables ring by ring and writes every point of every segment into the planes. Points off the
/// picture land in row 0 or column 0. Cells not hit keep their value; the planes are never
/// cleared. Draws from rng in a fixed order.
void PreviewStep(PreviewState& state, PhaseState& phases, RandomGenerator& rng);
