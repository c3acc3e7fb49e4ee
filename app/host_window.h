// Where a host such as XScreenSaver wants the saver drawn: the window named by --window-id, the
// window in XSCREENSAVER_WINDOW with --root, or the root window itself.
#pragma once

#include <cstdint>
#include <string>

#include "app/command_options.h"

/// What the command line and the environment ask for.
enum class HostWindowKind {
    None,        ///< no host: the saver takes the screen itself
    Window,      ///< draw into HostWindowRequest::Window
    RootWindow,  ///< --root without XSCREENSAVER_WINDOW: draw on the screen's root window
    Invalid      ///< a host was named, but not as a window id; HostWindowRequest::Problem says why
};

struct HostWindowRequest {
    HostWindowKind Kind = HostWindowKind::None;
    /// The X11 window id for HostWindowKind::Window, else 0.
    uint32_t Window = 0;
    /// For HostWindowKind::Invalid: a message for the user.
    std::string Problem;
    /// The settings that the host's command line sets for this run (XScreenSaver's options).
    SettingsOverrides Overrides;
};

/// The settings options a host's command line may give: --pattern, --size, --segment,
/// --speed, --blur, --circle, --no-circle and --random.
constexpr unsigned HostSettingsOptions = PatternOption | SizeOption | SegmentOption | SpeedOption |
                                         BlurOption | CircleOption | RandomOption;

/// Reads the host's arguments anywhere in argv[1..]: "--window-id ID" or "-window-id ID" (the
/// last one wins; ID decimal or 0x-hexadecimal, as ParseWindowHandle reads it) takes precedence
/// over "--root" or "-root", which names the window in `xscreensaverWindow` (the value of
/// XSCREENSAVER_WINDOW, null when unset) or, when that is unset or empty, the root window.
/// An id that is missing, 0 or not a number gives HostWindowKind::Invalid. With a host, the
/// HostSettingsOptions anywhere in argv[1..] fill Overrides (the last of each wins), and one
/// whose value is missing or out of range makes the request Invalid too; other arguments are
/// left alone. Without a host the options are not looked at.
HostWindowRequest FindHostWindow(int argc, const char* const* argv, const char* xscreensaverWindow);
