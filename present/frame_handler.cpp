// One frame of either form: the animation step, the composition and, when the surface can
// show it, the presentation.
#include "present/frame_handler.h"

#include "engine/animation.h"
#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "present/composition.h"
#include "present/dxdraw.h"

void DXTimerTimer(EngineState& engine, TDIB& image, BaseSize base, TCustomDXDraw& draw) {
    // The step may resize the image, so the composition reads its size only afterwards.
    AnimationStep(engine, image, base);
    ComposeFrame(engine, image);
    if (draw.CanPresent()) {
        draw.ClearSurface(0);
        draw.LoadImage(image);
        draw.Present();
    }
}

void InitializeSurface(TCustomDXDraw& draw, const EngineState& engine, bool fullScreen) {
    draw.Finalize();
    if (fullScreen) {
        draw.Options.Include(doFullScreen);
    }
    draw.Display.Width = engine.DisplayWidth;
    draw.Display.Height = engine.DisplayHeight;
    draw.SurfaceWidth = engine.DisplayWidth;
    draw.SurfaceHeight = engine.DisplayHeight;
    draw.Display.SetBitCount(engine.ScreenBitCount);
    draw.Initialize();
}
