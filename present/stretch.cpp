// The stretch rule, its plain use on the processor, and the plan of RENDER transforms that
// reproduces it on the X server.
#include "present/stretch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t FixedOne = 65536;

/// The target pixels' source indices along one axis, one after the other without a division:
/// the centre of target pixel t lies at (2t + 1) * sourceSize / (2 * targetSize) source pixels,
/// and its index grows past every edge the centre has crossed (not merely reached).
class SourceWalk {
  public:
    SourceWalk(int32_t targetSize, int32_t sourceSize)
        : step_(2 * int64_t{sourceSize}), edge_(2 * int64_t{targetSize}), numerator_(sourceSize) {
        Settle();
    }
    int32_t Index() const { return index_; }
    void Next() {
        numerator_ += step_;
        Settle();
    }

  private:
    void Settle() {
        while (numerator_ > (int64_t{index_} + 1) * edge_) {
            ++index_;
        }
    }

    int64_t step_;
    int64_t edge_;
    int64_t numerator_;
    int32_t index_ = 0;
};

/// The longest span from `start` with scale `scale`, and the fixed-point start value (the
/// truncated transform of the first centre) in the middle of the values that serve it all.
struct SpanTry {
    int32_t Length = 0;
    int64_t First = 0;
};

SpanTry LongestSpan(int32_t sourceSize, int32_t targetSize, int32_t start, int64_t scale) {
    // Target pixel start + u shows source pixel i when the server's point v falls inside i,
    // off its edges: i * 65536 < v < (i + 1) * 65536. Then it does for both ways the server may
    // round the half (the rounded one is one more when the scale is odd), and whichever pixel
    // it takes for a point on an edge.
    const int64_t odd = scale & 1;
    int64_t low = std::numeric_limits<int64_t>::min();
    int64_t high = std::numeric_limits<int64_t>::max();
    SpanTry best;
    for (int32_t u = 0; start + u < targetSize; ++u) {
        const int64_t i = StretchSource(start + u, targetSize, sourceSize);
        const int64_t newLow = std::max(low, i * FixedOne + 1 - scale * u);
        const int64_t newHigh = std::min(high, (i + 1) * FixedOne - 1 - odd - scale * u);
        if (newLow > newHigh) {
            break;
        }
        low = newLow;
        high = newHigh;
        best.Length = u + 1;
    }
    best.First = low + (high - low) / 2;
    return best;
}

}  // namespace

int32_t StretchSource(int32_t target, int32_t targetSize, int32_t sourceSize) {
    return static_cast<int32_t>(((2 * int64_t{target} + 1) * sourceSize - 1) /
                                (2 * int64_t{targetSize}));
}

void StretchNearest(const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight,
                    size_t sourceStride, uint32_t* target, int32_t targetWidth,
                    int32_t targetHeight, size_t targetStride) {
    SourceWalk row(targetHeight, sourceHeight);
    int32_t previousRow = -1;
    for (int32_t y = 0; y < targetHeight; ++y, row.Next()) {
        uint32_t* out = target + static_cast<size_t>(y) * targetStride;
        // Saves the column walk on every row that repeats the one above (most rows when
        // enlarging): a copy of the row already stretched.
        if (row.Index() == previousRow) {
            std::memcpy(out, out - targetStride, static_cast<size_t>(targetWidth) * sizeof *out);
            continue;
        }
        previousRow = row.Index();
        const uint32_t* in = source + static_cast<size_t>(row.Index()) * sourceStride;
        SourceWalk column(targetWidth, sourceWidth);
        for (int32_t x = 0; x < targetWidth; ++x, column.Next()) {
            out[x] = in[column.Index()];
        }
    }
}

int32_t ServerSource(const ServerSpan& span, int32_t u, bool roundHalfUp, bool edgeGoesBefore) {
    const int64_t scale = span.Scale;
    const int64_t half = roundHalfUp ? (scale + 1) >> 1 : scale >> 1;
    const int64_t point = scale * u + half + span.Offset;
    return static_cast<int32_t>((edgeGoesBefore ? point - 1 : point) >> 16);
}

std::vector<ServerSpan> PlanServerSpans(int32_t sourceSize, int32_t targetSize) {
    std::vector<ServerSpan> spans;
    const int64_t nearest = (int64_t{sourceSize} * FixedOne * 2 + targetSize) / (2 * targetSize);
    for (int32_t start = 0; start < targetSize;) {
        ServerSpan span;
        SpanTry best;
        for (const int64_t scale : std::array{nearest, nearest - 1, nearest + 1}) {
            const SpanTry attempt = LongestSpan(sourceSize, targetSize, start, scale);
            if (attempt.Length > best.Length) {
                best = attempt;
                span.Scale = static_cast<int32_t>(scale);
            }
        }
        span.Start = start;
        span.Length = best.Length;
        span.Offset = static_cast<int32_t>(best.First - (int64_t{span.Scale} >> 1));
        spans.push_back(span);
        start += best.Length;
    }
    return spans;
}
