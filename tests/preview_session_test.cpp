// Tests of the preview's behaviour without a window: the ticker's requests and pace, the key
// rule, the recorded size, the composed picture in both row orders and the black around it.
#include "preview/preview_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

struct Fixture {
    std::unique_ptr<EngineState> Engine = std::make_unique<EngineState>();
    std::unique_ptr<PreviewSession> Session;
    explicit Fixture(RowOrder order = RowOrder::TopDown)
        : Session(std::make_unique<PreviewSession>(*Engine, order)) {}
};

// Expects the start request once, a repaint after every pause, the end request once the stop flag
// is seen, and a return of 0. Stopping in the fourth repaint gives the call string "SRRRRE".
TEST(PreviewTicker, StartsThenRepaintsEvery40MsUntilStoppedThenEnds) {
    Fixture f;
    std::string calls;
    int repaints = 0;
    const PreviewTickerRequests requests{
        [&] { calls += 'S'; },
        [&] {
            calls += 'R';
            // Stopped during the fourth pause: that pause still ends with the end request.
            if (++repaints == 4) {
                f.Session->StopFlag = true;
            }
        },
        [&] { calls += 'E'; },
    };
    // The steady clock is used so that a change of the wall clock during the test cannot shorten
    // or stretch the measured time.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(PreviewTicker(*f.Session, requests), 0);
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(calls, "SRRRRE");
    // Four pauses at least: repaints are never closer than the pace.
    EXPECT_GE(elapsed, std::chrono::milliseconds(4 * TickerMilliseconds));
}

// The ticker runs on its own thread while this thread sets the stop flag, so the flag is read
// across threads. The end counter is atomic for the same reason.
TEST(PreviewTicker, StopFlagSetFromAnotherThreadEndsIt) {
    Fixture f;
    std::atomic<int> ends{0};
    const PreviewTickerRequests requests{[] {}, [] {}, [&] { ++ends; }};
    std::thread ticker([&] { PreviewTicker(*f.Session, requests); });
    // With a pace of 40 ms, 100 ms covers about two pauses, so the ticker is still running and no
    // end request has happened yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ends.load(), 0);
    f.Session->StopFlag = true;
    // The join waits for the ticker to finish, so the count read after it is final.
    ticker.join();
    EXPECT_EQ(ends.load(), 1);
}

// The permission callback counts how often it is asked, which shows whether PreviewKeyDown
// consults it once the session has already stopped.
TEST(PreviewKeyDown, EndsOnlyWhenAllowedAndStaysEnded) {
    Fixture f;
    int asked = 0;
    bool answer = false;
    const auto mayEnd = [&] {
        ++asked;
        return answer;
    };
    PreviewKeyDown(*f.Session, mayEnd);
    EXPECT_FALSE(f.Session->StopFlag.load());
    answer = true;
    PreviewKeyDown(*f.Session, mayEnd);
    EXPECT_TRUE(f.Session->StopFlag.load());
    // A later refusal does not revive the preview, and the check is not asked again.
    answer = false;
    PreviewKeyDown(*f.Session, mayEnd);
    EXPECT_TRUE(f.Session->StopFlag.load());
    // Two asks: one refusal and one approval. The third key press found the stop flag set and did
    // not call the callback.
    EXPECT_EQ(asked, 2);
}

// The planes are 501 cells a side, so each size is clipped to 0..501. For example 700 x 600
// becomes 501 x 501, -5 becomes 0, and the popup size is expected to be 152 x 112.
TEST(StartPreviewPicture, RecordsTheWindowSizeClippedToThePlanes) {
    const struct {
        int32_t Width, Height, ExpectedWidth, ExpectedHeight;
    } cases[] = {{PopupWidth, PopupHeight, 152, 112},
                 {501, 501, 501, 501},
                 {700, 600, 501, 501},
                 {-5, 80, 0, 80}};
    for (const auto& c : cases) {
        Fixture f;
        StartPreviewPicture(*f.Session, c.Width, c.Height);
        EXPECT_EQ(f.Session->Picture.PreviewWidth, c.ExpectedWidth) << c.Width;
        EXPECT_EQ(f.Session->Picture.PreviewHeight, c.ExpectedHeight) << c.Height;
    }
}

/// A picture of 5 x 3 with distinct plane values, some above 255 to show the low eight bits.
void FillPlanes(PreviewState& picture) {
    // Cells are indexed as row times PreviewSide plus column, so rows keep the planes' full width
    // whatever the picture's size.
    SetPreviewSize(picture, 5, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            const size_t cell = size_t(y) * PreviewSide + size_t(x);
            // Plane 0 starts at 0x100, so only its low byte is 10y + x. For y = 2 and x = 4 the
            // stored value is 0x118 and the expected byte is 24.
            picture.PreviewPlanes[0][cell] = 0x100 + 10 * y + x;
            picture.PreviewPlanes[1][cell] = 100 + 10 * y + x;
            picture.PreviewPlanes[2][cell] = 200 + 10 * y + x;
        }
    }
}

// Each pixel takes three bytes: plane 2, then plane 1, then plane 0. A row of 5 pixels needs 15
// bytes, which is padded to a stride of 16, the next multiple of four.
TEST(ComposePreview, BlueGreenRedLowBytesInPaddedRowsOfEitherOrder) {
    for (const RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
        PreviewState picture;
        FillPlanes(picture);
        PreviewDrawing drawing;
        drawing.Order = order;
        // Filling the buffer with 0xee before composing means any byte that ComposePreview leaves
        // unwritten, such as the row padding, would show up as 0xee.
        drawing.Bytes.assign(3 * 1024 * 1024, 0xee);
        ComposePreview(picture, drawing);
        ASSERT_EQ(drawing.Width, 5);
        ASSERT_EQ(drawing.Height, 3);
        ASSERT_EQ(drawing.Stride, 16u);
        for (int32_t y = 0; y < 3; ++y) {
            const int32_t line = order == RowOrder::TopDown ? y : 2 - y;
            const uint8_t* row = drawing.Bytes.data() + size_t(line) * drawing.Stride;
            for (int32_t x = 0; x < 5; ++x) {
                // At x = 4, y = 2 the first byte of the pixel must be 224, the value from plane 2.
                EXPECT_EQ(row[3 * x], 200 + 10 * y + x) << x << "," << y;
                EXPECT_EQ(row[3 * x + 1], 100 + 10 * y + x) << x << "," << y;
                EXPECT_EQ(row[3 * x + 2], 10 * y + x) << x << "," << y;
            }
            // Byte 15 is the single padding byte after the 15 pixel bytes of each line, and it
            // must be zeroed.
            EXPECT_EQ(row[15], 0) << "padding of line " << line;
        }
    }
}

// Width and height are set directly, bypassing SetPreviewSize, so ComposePreview must clip them to
// PreviewSide itself. The buffer must then be large enough for PreviewSide lines.
TEST(ComposePreview, SizeSetByHandIsClippedToThePlanes) {
    PreviewState picture;
    picture.PreviewWidth = 900;
    picture.PreviewHeight = 1000;
    PreviewDrawing drawing;
    ComposePreview(picture, drawing);
    EXPECT_EQ(drawing.Width, PreviewSide);
    EXPECT_EQ(drawing.Height, PreviewSide);
    EXPECT_GE(drawing.Bytes.size(), drawing.Stride * PreviewSide);
}

// A fixed seed makes the frame repeatable. PreviewFrame both steps the figure and composes it into
// the session's drawing in bottom-up order.
TEST(PreviewFrame, StepsAndComposesTheFigure) {
    Fixture f(RowOrder::BottomUp);
    f.Engine->Rng = RandomGenerator{77};
    SetPreviewSize(f.Session->Picture, PopupWidth, PopupHeight);
    PreviewFrame(*f.Session);
    const PreviewDrawing& drawing = f.Session->Drawing;
    ASSERT_EQ(drawing.Width, PopupWidth);
    ASSERT_EQ(drawing.Height, PopupHeight);
    // The figure is centred: the middle pixel's bytes are the planes' middle cell, bottom-up.
    const size_t cell = size_t(PopupHeight / 2) * PreviewSide + PopupWidth / 2;
    const uint8_t* middle = drawing.Bytes.data() +
                            size_t(PopupHeight - 1 - PopupHeight / 2) * drawing.Stride +
                            3 * size_t(PopupWidth / 2);
    for (int c = 0; c < 3; ++c) {
        // Plane c sits at byte 2 - c of the pixel, so plane 0 is the last of the three bytes.
        EXPECT_EQ(middle[2 - c], f.Session->Picture.PreviewPlanes[c][cell] & 0xff);
    }
    // The figure counts as shown if any byte in the drawn lines is nonzero.
    bool lit = false;
    for (size_t i = 0; i < drawing.Stride * size_t(drawing.Height); ++i) {
        lit = lit || drawing.Bytes[i] != 0;
    }
    EXPECT_TRUE(lit) << "the first frame shows no figure";
    // A height of 112 gives 70 rings, the same count that the step tests expect.
    EXPECT_EQ(f.Session->Picture.PreviewRings, 70);
}

// The right strip spans the full window height and the bottom strip only the picture's width.
// Empty strips are left out. For a 700 x 600 window and a 501 x 501 picture this gives 199 x 600
// at x 501 and 501 x 99 at y 501.
TEST(UncoveredAreas, StripsRightOfAndBelowThePicture) {
    const struct {
        int32_t WindowWidth, WindowHeight, PictureWidth, PictureHeight;
        std::vector<PreviewArea> Expected;
    } cases[] = {
        {152, 112, 152, 112, {}},
        {700, 600, 501, 501, {{501, 0, 199, 600}, {0, 501, 501, 99}}},
        {700, 300, 501, 300, {{501, 0, 199, 300}}},
        {300, 700, 300, 501, {{0, 501, 300, 199}}},
        {152, 112, 0, 0, {{0, 0, 152, 112}}},
        {0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        const auto areas =
            UncoveredAreas(c.WindowWidth, c.WindowHeight, c.PictureWidth, c.PictureHeight);
        // ASSERT stops the case before the index loop could read past the expected list.
        ASSERT_EQ(areas.size(), c.Expected.size()) << c.WindowWidth << "x" << c.WindowHeight;
        for (size_t i = 0; i < areas.size(); ++i) {
            EXPECT_EQ(areas[i].Left, c.Expected[i].Left);
            EXPECT_EQ(areas[i].Top, c.Expected[i].Top);
            EXPECT_EQ(areas[i].Width, c.Expected[i].Width);
            EXPECT_EQ(areas[i].Height, c.Expected[i].Height);
        }
    }
}

}  // namespace
