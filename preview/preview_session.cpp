// The preview mode's behaviour shared by every window layer.
#include "preview/preview_session.h"

#include <algorithm>
#include <chrono>
#include <thread>

void PreviewWindowCreated(PreviewSession& session) {
    Randomize(session.Engine.Rng);
}

// The picture's size comes from the window it will fill.
void StartPreviewPicture(PreviewSession& session, int32_t windowWidth, int32_t windowHeight) {
    Randomize(session.Engine.Rng);
    SetPreviewSize(session.Picture, windowWidth, windowHeight);
}

// Repaint is requested at least once before the stop flag is first read, then once every
// TickerMilliseconds until StopFlag is set. End runs after the last repaint, and the result is
// always 0.
int PreviewTicker(PreviewSession& session, const PreviewTickerRequests& requests) {
    requests.Start();
    do {
        requests.Repaint();
        std::this_thread::sleep_for(std::chrono::milliseconds(TickerMilliseconds));
    } while (!session.StopFlag.load());
    requests.End();
    return 0;
}

void PreviewKeyDown(PreviewSession& session, const std::function<bool()>& mayEnd) {
    // Once the flag is set it stays set: mayEnd is not asked again, so a later key cannot clear
    // it.
    if (!session.StopFlag.load()) {
        session.StopFlag = mayEnd();
    }
}

void PreviewFrame(PreviewSession& session) {
    // The drawing is composed after the step, so it shows the state this step produced.
    PreviewStep(session.Picture, session.Engine.PhaseState, session.Engine.Rng);
    ComposePreview(session.Picture, session.Drawing);
}

void ComposePreview(const PreviewState& picture, PreviewDrawing& drawing) {
    drawing.Width = std::clamp(picture.PreviewWidth, 0, PreviewSide);
    drawing.Height = std::clamp(picture.PreviewHeight, 0, PreviewSide);
    // Rows hold 3 bytes a pixel, padded up to a multiple of 4: a width of 5 gives 15 bytes,
    // rounded to 16.
    drawing.Stride = (size_t(drawing.Width) * 3 + 3) / 4 * 4;
    // Allocated once for the largest picture; only the size in use is written.
    drawing.Bytes.resize((size_t(PreviewSide) * 3 + 3) / 4 * 4 * PreviewSide);
    const ZeroBuffer* planes = picture.PreviewPlanes;
    for (int32_t y = 0; y < drawing.Height; ++y) {
        // In bottom-up order, the first picture row goes into the last buffer row.
        const int32_t line = drawing.Order == RowOrder::TopDown ? y : drawing.Height - 1 - y;
        uint8_t* pixel = drawing.Bytes.data() + size_t(line) * drawing.Stride;
        // Planes hold PreviewSide values a row, whatever width is in use.
        const size_t row = size_t(y) * PreviewSide;
        for (int32_t x = 0; x < drawing.Width; ++x, pixel += 3) {
            // Bytes go blue, green, red, taking plane 2 first and plane 0 last, each from the low
            // 8 bits of its value.
            pixel[0] = static_cast<uint8_t>(planes[2][row + x] & 0xff);
            pixel[1] = static_cast<uint8_t>(planes[1][row + x] & 0xff);
            pixel[2] = static_cast<uint8_t>(planes[0][row + x] & 0xff);
        }
        // The row's padding bytes after the last pixel are zeroed.
        std::fill(pixel, drawing.Bytes.data() + size_t(line + 1) * drawing.Stride, uint8_t{0});
    }
}

std::vector<PreviewArea> UncoveredAreas(int32_t windowWidth, int32_t windowHeight,
                                        int32_t pictureWidth, int32_t pictureHeight) {
    windowWidth = std::max(windowWidth, 0);
    windowHeight = std::max(windowHeight, 0);
    // The picture sits at the top left, clamped to the window. The strip to its right spans the
    // full window height, and the strip below spans only the picture's width, so they never
    // overlap. Example: a 10 x 8 window with a 6 x 5 picture gives (6, 0, 4, 8) and (0, 5, 6, 3).
    pictureWidth = std::clamp(pictureWidth, 0, windowWidth);
    pictureHeight = std::clamp(pictureHeight, 0, windowHeight);
    std::vector<PreviewArea> areas;
    if (pictureWidth < windowWidth && windowHeight > 0) {
        areas.push_back({pictureWidth, 0, windowWidth - pictureWidth, windowHeight});
    }
    if (pictureHeight < windowHeight && pictureWidth > 0) {
        areas.push_back({0, pictureHeight, pictureWidth, windowHeight - pictureHeight});
    }
    return areas;
}
