// The X display the toolkit will connect to, and the message when there is none: checked
// before the toolkit starts, which would otherwise abort without one.
#pragma once

#include <string>

/// What the command line and the environment ask of the toolkit's display.
struct DisplayRequest {
    /// Whether the toolkit will use its X11 platform: QT_QPA_PLATFORM or a "-platform"
    /// argument unset, or naming xcb first.
    bool NeedsX = true;
    /// The last "-display" argument, else `displayEnvironment` (DISPLAY); empty when neither.
    std::string Name;
};

/// Reads "-platform NAME" and "-display NAME" (also with two hyphens) anywhere in argv[1..] as
/// the toolkit does; `platformEnvironment` and `displayEnvironment` are QT_QPA_PLATFORM and
/// DISPLAY, null when unset.
DisplayRequest FindDisplayRequest(int argc, const char* const* argv,
                                  const char* platformEnvironment, const char* displayEnvironment);

/// One line naming the display that cannot be opened (`name` empty: DISPLAY not set) and what
/// to do about it, without a newline.
std::string NoDisplayMessage(const std::string& name);

/// Whether an X connection to `name` can be made (and closed again); false for an empty name.
/// In the program only: it needs Xlib.
bool CanOpenXDisplay(const std::string& name);
