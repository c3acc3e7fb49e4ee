// Lengths at a monitor's scale. The forms' places, sizes and fonts are given in pixels at the
// standard 96 dots per inch; on a monitor at 150 % (144 dpi) each is half as long again.
#pragma once

/// Dots per inch at 100 %.
inline constexpr int StandardDpi = 96;

/// `pixels` at 96 dpi, in pixels at `dpi`, rounded half away from zero as MulDiv rounds.
constexpr int ScaleToDpi(int pixels, int dpi) {
    const long long product = static_cast<long long>(pixels) * dpi;
    const long long half = StandardDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / StandardDpi
                                         : -((-product + half) / StandardDpi));
}
