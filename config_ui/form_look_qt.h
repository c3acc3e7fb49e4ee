// Fonts and colours shared by the settings form and the save dialog.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>

#include "config_ui/form_look.h"

/// A bold font of the named family with the given character height in pixels. Families not
/// installed are matched to the nearest face by the font system ("Arial" to Liberation Sans).
/// "MS Sans Serif", a Windows bitmap face, is asked for as "Arial" where it is not installed:
/// Arial's widths are the closest, while the font system's general fallback runs wider and
/// would cut the captions off.
inline QFont BoldFont(const char* family, int pixelHeight) {
    QString name = QString::fromLatin1(family);
    if (name == QLatin1String("MS Sans Serif") && !QFontDatabase::hasFamily(name)) {
        name = QStringLiteral("Arial");
    }
    QFont font(name);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(pixelHeight);
    return font;
}

inline QFont BoldFont(const BoldFontLook& look) {
    return BoldFont(look.Family, look.PixelHeight);
}

inline QColor ToQColor(const ColourLook& colour) {
    return QColor(colour.Red, colour.Green, colour.Blue);
}

/// The settings form's text colour: red 225, green 190, blue 0.
inline QColor SettingsTextColor() {
    return ToQColor(SettingsTextColour);
}

/// Caption colour of the settings form's buttons: the classic dark 3D shadow colour.
inline QColor ButtonTextColor() {
    return ToQColor(ButtonTextColour);
}
