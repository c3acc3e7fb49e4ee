// The preview mode's behaviour without any window system: its state, the ticker's pace, the key
// rule, the sizes and the picture composed for drawing. The window layers make the window,
// forward its events here and draw what PreviewFrame composes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engine_state.h"
#include "preview/preview_step.h"

/// Size of the popup made when no host window is given, in device pixels.
constexpr int32_t PopupWidth = 152;
constexpr int32_t PopupHeight = 112;

/// Pause of the ticker between two repaint requests.
constexpr int32_t TickerMilliseconds = 40;

/// Order of the rows in a PreviewDrawing.
enum class RowOrder { TopDown, BottomUp };

/// The picture as shown: PreviewWidth x PreviewHeight pixels of blue, green and red bytes, each
/// row padded to a multiple of four bytes (the layout of a 24-bit device-independent bitmap).
struct PreviewDrawing {
    int32_t Width = 0;
    int32_t Height = 0;
    size_t Stride = 0;
    RowOrder Order = RowOrder::TopDown;
    std::vector<uint8_t> Bytes;
};

/// A rectangle of a window in device pixels.
struct PreviewArea {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

/// Everything the preview mode works on. Only StopFlag is shared with the ticker thread; the
/// rest belongs to the thread that handles the window's events.
struct PreviewSession {
    PreviewSession(EngineState& engine, RowOrder order) : Engine(engine) { Drawing.Order = order; }

    /// Phases, drifts and the random generator come from the engine record.
    EngineState& Engine;
    PreviewState Picture;
    PreviewDrawing Drawing;
    /// Set when the preview is to end; polled by the ticker after each pause.
    std::atomic<bool> StopFlag{false};
};

/// What the ticker asks of the window layer, called on the ticker's thread. Start has the
/// window's thread call StartPreviewPicture; Repaint has it paint once (without erasing the
/// background); End has it end the preview.
struct PreviewTickerRequests {
    std::function<void()> Start;
    std::function<void()> Repaint;
    std::function<void()> End;
};

/// Seeds the engine's generator as the preview window is made.
void PreviewWindowCreated(PreviewSession& session);

/// The ticker's start, on the window's thread: seeds again and records the window's size
/// (clipped to the planes) for the picture.
void StartPreviewPicture(PreviewSession& session, int32_t windowWidth, int32_t windowHeight);

/// The ticker thread's body: asks for the start, then for a repaint every TickerMilliseconds
/// until StopFlag is set, and finally for the end. Returns 0.
int PreviewTicker(PreviewSession& session, const PreviewTickerRequests& requests);

/// A key press on the preview window: the preview may end once `mayEnd` says so. Once the end
/// is allowed it stays allowed, and `mayEnd` is not asked again: a later refusal must not revive
/// the ticker that is about to end the preview.
void PreviewKeyDown(PreviewSession& session, const std::function<bool()>& mayEnd);

/// One frame: PreviewStep, then the planes' low eight bits into the drawing.
void PreviewFrame(PreviewSession& session);

/// The low eight bits of each plane cell, for the picture's PreviewWidth x PreviewHeight pixels,
/// into `drawing` (whose Order is kept).
void ComposePreview(const PreviewState& picture, PreviewDrawing& drawing);

/// The parts of a `windowWidth` x `windowHeight` window that a `pictureWidth` x
/// `pictureHeight` picture at its top left corner leaves uncovered: the strip right of it, full
/// height, and the strip below it. They are painted black; empty ones are left out.
std::vector<PreviewArea> UncoveredAreas(int32_t windowWidth, int32_t windowHeight,
                                        int32_t pictureWidth, int32_t pictureHeight);
