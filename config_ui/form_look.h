// Fonts and colours shared by the settings form and the save dialog.
#pragma once

#include <QColor>
#include <QFont>

/// A bold font of the named family with the given character height in pixels. Families not
/// installed are matched to the nearest face by the font system ("Arial" to Liberation Sans).
inline QFont BoldFont(const char* family, int pixelHeight) {
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(pixelHeight);
    return font;
}

/// The settings form's text colour: red 225, green 190, blue 0.
inline QColor SettingsTextColor() {
    return QColor(225, 190, 0);
}
