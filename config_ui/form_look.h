// Fonts and colours of the settings form and the save dialog, the same for every toolkit.
#pragma once

#include <cstdint>

/// A bold font: its family and its character height in pixels.
struct BoldFontLook {
    const char* Family;
    int PixelHeight;
};

/// The forms' own font, and the font of their controls.
inline constexpr BoldFontLook FormFontLook = {"Arial", 16};
inline constexpr BoldFontLook ControlFontLook = {"MS Sans Serif", 13};

struct ColourLook {
    uint8_t Red;
    uint8_t Green;
    uint8_t Blue;
};

/// The settings form's text colour, on its black background.
inline constexpr ColourLook SettingsTextColour = {225, 190, 0};
/// Caption colour of the settings form's buttons: the classic dark 3D shadow colour.
inline constexpr ColourLook ButtonTextColour = {64, 64, 64};
