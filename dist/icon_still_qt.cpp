// Build tool: renders the program's icon, a square still of the figure made by the engine
// itself, and writes it as a PNG file.
//
// Usage: icon_still OUTPUT.png [SIDE]   (SIDE defaults to 256)
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/wallpaper.h"

namespace {

/// The full-screen saver's first-run settings with a round figure, and fixed phases, so that
/// every build draws the same icon.
void PrepareIconFigure(EngineState& engine) {
    engine.Settings.Speed = 10;
    engine.Settings.Bright = 100;
    engine.Settings.Vennora = 1;
    engine.Settings.Size = 10;
    engine.Settings.Segment = 5;
    engine.Settings.Blur = 7;
    engine.Settings.Circle = 0;
    engine.PhaseState.Phase[0] = 1.5f;
    engine.PhaseState.Phase[1] = 3.0f;
    engine.PhaseState.Phase[2] = 4.5f;
}

/// The frame image's blue, green, red rows as a 32-bit RGB picture.
QImage ToPicture(const TDIB& image) {
    QImage picture(image.Width(), image.Height(), QImage::Format_RGB32);
    for (int32_t y = 0; y < image.Height(); ++y) {
        const uint8_t* source = image.RowData(y);
        auto* target = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int32_t x = 0; x < image.Width(); ++x, source += 3) {
            target[x] = qRgb(source[2], source[1], source[0]);
        }
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: icon_still OUTPUT.png [SIDE]\n");
        return 2;
    }
    const int32_t side = argc > 2 ? std::atoi(argv[2]) : 256;
    try {
        auto engine = std::make_unique<EngineState>();
        PrepareIconFigure(*engine);
        TDIB image;
        float aspect = 1.0f;
        RenderWallpaperStill(*engine, image, side, side, aspect);
        if (!ToPicture(image).save(argv[1], "PNG")) {
            std::fprintf(stderr, "icon_still: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "icon_still: %s\n", error.what());
        return 1;
    }
    return 0;
}
