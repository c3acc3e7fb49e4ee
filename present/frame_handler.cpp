// One frame of either form: the animation step, the composition and, when the surface can
// show it, the presentation.
#include "present/frame_handler.h"

#include "engine/animation.h"
#include "present/composition.h"
#include "present/dxdraw.h"
#include "present/frame_image.h"

void DXTimerTimer(EngineState& engine, TDIB& image, BaseSize base, TDXDraw& draw) {
    // The step may resize the image, so the composition reads its size only afterwards.
    AnimationStep(engine, image, base);
    ComposeFrame(engine, image);
    if (draw.CanPresent()) {
        draw.ClearSurface(0);
        draw.LoadImage(image);
        draw.Present();
    }
}
