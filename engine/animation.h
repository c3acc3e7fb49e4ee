// The animation step shared by both forms (the full-screen form's Vorarodavn).
#pragma once

#include "engine/geometry.h"

struct EngineState;
class TDIB;

/// One frame of the figure: Seg first when RebuildRequested is 1; drift refresh, phase advance
/// and bounce (random draws from engine.Rng in that order); the generator numbered Vennora
/// (none when Segment is 0 or less) for the rings up to RingLimit; then every point of every
/// working ring of every segment copies its table values into the colour planes at the place the
/// maps give, points marked -1 skipped. Allocates nothing unless it rebuilds.
/// Sets the calling thread's x87 unit to extended precision first, as DrawStartPhases does.
void AnimationStep(EngineState& engine, TDIB& image, BaseSize base);

/// The start phases of a form: Random(628) / 100 for phase 0, 1 and 2, drawn in that order
/// (0.00 to 6.27 radians). The drifts stay as they are, so the first step draws them.
void DrawStartPhases(EngineState& engine);
