// What the Windows forms' tests read of a control: its caption, and whether the caption fits the
// control in the font the control was given.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

inline std::string Text(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

/// The caption's extent in the control's font.
inline SIZE CaptionExtent(HWND control) {
    const std::string text = Text(control);
    const HDC dc = GetDC(control);
    const HGDIOBJ before =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    return extent;
}

/// The caption, after `lead` pixels (a check box's box and gap), fits the control's client area.
inline void ExpectCaptionFits(HWND control, int lead, int dpi) {
    RECT client{};
    GetClientRect(control, &client);
    const SIZE extent = CaptionExtent(control);
    EXPECT_LE(lead + extent.cx, client.right) << Text(control) << " at " << dpi << " dpi";
    EXPECT_LE(extent.cy, client.bottom) << Text(control) << " at " << dpi << " dpi";
}
