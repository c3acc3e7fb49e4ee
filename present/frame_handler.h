// One frame of a form: animation step, composition into the frame image, presentation.
#pragma once

#include "engine/geometry.h"

struct EngineState;
class TDIB;
class TCustomDXDraw;

/// AnimationStep, ComposeFrame, then ClearSurface(0)/LoadImage/Present when `draw` can present.
/// The frame is computed even when it cannot be shown.
void DXTimerTimer(EngineState& engine, TDIB& image, BaseSize base, TCustomDXDraw& draw);

/// (Re)starts a form's surface at the engine's display size and the desktop's depth:
/// Finalize, the display mode and surface size, then Initialize; `fullScreen` adds
/// doFullScreen first. Raises the surface's errors.
void InitializeSurface(TCustomDXDraw& draw, const EngineState& engine, bool fullScreen);
