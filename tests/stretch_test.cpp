// The stretch rule: worked examples, the processor's stretch against the rule pixel by pixel,
// and the X server's spans against the rule under both ways the server may round.
#include "present/stretch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

struct RuleCase {
    int32_t Target;
    int32_t TargetSize;
    int32_t SourceSize;
    int32_t Source;
};

TEST(StretchRule, ShowsThePixelUnderTheCentre) {
    const RuleCase cases[] = {
        {0, 800, 800, 0},     {799, 800, 800, 799},  // the same size: unchanged
        {0, 3, 2, 0},         {1, 3, 2, 0},
        {2, 3, 2, 1},                        // centres 1/3, 1 (an edge), 5/3
        {1, 5, 4, 1},         {2, 5, 4, 1},  // the centre 2.0 is on an edge: the left one
        {3, 5, 4, 2},         {4, 5, 4, 3},
        {1, 3, 4, 1},                                  // 2.0 again, shrinking
        {0, 1366, 800, 0},    {1365, 1366, 800, 799},  // 799.7...
        {2, 1000, 800, 1},    {3, 1000, 800, 2},       // 2.0 on an edge, then 2.8
        {0, 1, 800, 399},  // one pixel shows the middle (edge 400 goes left)
        {3839, 3840, 80, 79},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(StretchSource(c.Target, c.TargetSize, c.SourceSize), c.Source)
            << c.Target << " of " << c.TargetSize << " from " << c.SourceSize;
    }
}

/// A picture whose every pixel differs from every other.
std::vector<uint32_t> Numbered(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    }
    return pixels;
}

const std::pair<int32_t, int32_t> Sizes[] = {
    {800, 600},   {1366, 768}, {1001, 599}, {640, 480}, {1920, 1080},
    {3840, 2160}, {80, 60},    {1, 1},      {799, 601}, {2560, 1440},
};

TEST(StretchNearest, FollowsTheRuleAtEverySize) {
    const std::pair<int32_t, int32_t> sources[] = {{800, 600}, {80, 60}, {600, 600}, {7, 5}};
    for (const auto& [sourceWidth, sourceHeight] : sources) {
        const std::vector<uint32_t> source = Numbered(sourceWidth, sourceHeight);
        for (const auto& [width, height] : Sizes) {
            // A wider row than the picture: the stride is kept, the margin untouched.
            const size_t stride = static_cast<size_t>(width) + 3;
            std::vector<uint32_t> target(stride * static_cast<size_t>(height), 0xDEADBEEF);
            StretchNearest(source.data(), sourceWidth, sourceHeight,
                           static_cast<size_t>(sourceWidth), target.data(), width, height, stride);
            int32_t wrong = 0;
            for (int32_t y = 0; y < height; ++y) {
                const int32_t sy = StretchSource(y, height, sourceHeight);
                for (int32_t x = 0; x < width; ++x) {
                    const int32_t sx = StretchSource(x, width, sourceWidth);
                    const uint32_t expected =
                        source[static_cast<size_t>(sy) * static_cast<size_t>(sourceWidth) +
                               static_cast<size_t>(sx)];
                    wrong += target[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] !=
                             expected;
                }
                wrong += target[static_cast<size_t>(y) * stride + static_cast<size_t>(width)] !=
                         0xDEADBEEF;
            }
            EXPECT_EQ(wrong, 0) << sourceWidth << "x" << sourceHeight << " over " << width << "x"
                                << height;
        }
    }
}

/// Checks that the spans cover the axis one after the other and that the server's arithmetic,
/// rounded either way and whatever it does on an edge, takes the rule's pixel everywhere. Returns
/// the number of spans.
size_t CheckSpans(int32_t source, int32_t target) {
    const std::vector<ServerSpan> spans = PlanServerSpans(source, target);
    int32_t next = 0;
    int32_t wrong = 0;
    for (const ServerSpan& span : spans) {
        EXPECT_EQ(span.Start, next);
        EXPECT_GT(span.Length, 0);
        for (int32_t u = 0; u < span.Length; ++u) {
            const int32_t expected = StretchSource(span.Start + u, target, source);
            for (const bool roundHalfUp : {false, true}) {
                for (const bool edgeGoesBefore : {false, true}) {
                    wrong += ServerSource(span, u, roundHalfUp, edgeGoesBefore) != expected;
                }
            }
        }
        next = span.Start + span.Length;
    }
    EXPECT_EQ(next, target) << source << " over " << target;
    EXPECT_EQ(wrong, 0) << source << " over " << target;
    return spans.size();
}

TEST(ServerSpans, TakeTheRulesPixelsAtEverySize) {
    for (const auto& [width, height] : Sizes) {
        for (const int32_t source : {800, 600, 80, 60, 1, 7}) {
            CheckSpans(source, width);
            CheckSpans(source, height);
        }
    }
    for (int32_t target = 1; target <= 1200; ++target) {
        CheckSpans(800, target);
        CheckSpans(600, target);
    }
}

TEST(ServerSpans, AreFewOnCommonScreens) {
    // One transform where 16.16 fixed point is close enough (or exact), a handful elsewhere.
    EXPECT_EQ(CheckSpans(800, 800), 1u);
    EXPECT_EQ(CheckSpans(600, 600), 1u);
    EXPECT_EQ(CheckSpans(800, 1920), 1u);
    EXPECT_EQ(CheckSpans(600, 1080), 1u);
    EXPECT_EQ(CheckSpans(800, 3840), 1u);
    EXPECT_EQ(CheckSpans(600, 2160), 1u);
    EXPECT_EQ(CheckSpans(600, 768), 1u);
    EXPECT_EQ(CheckSpans(800, 1366), 2u);
    EXPECT_LE(CheckSpans(800, 1001), 2u);
}

TEST(ServerSpans, OneTransformDoesNotServeEveryRatio) {
    // Why there are spans: the nearest 16.16 scale for 800 over 1366, from the left edge,
    // takes a wrong pixel before the right edge.
    const int32_t scale = (800 * 65536 * 2 + 1366) / (2 * 1366);
    ServerSpan whole{0, 1366, scale, 0};
    const std::vector<ServerSpan> first = PlanServerSpans(800, 1366);
    whole.Offset = first.front().Offset;
    int32_t wrong = 0;
    for (int32_t u = 0; u < whole.Length; ++u) {
        wrong += ServerSource(whole, u, true, true) != StretchSource(u, 1366, 800);
    }
    EXPECT_GT(wrong, 0);
    EXPECT_GT(first.size(), 1u);
}

}  // namespace
