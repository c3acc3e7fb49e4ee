// `vennora --xscreensaver-add`: the saver added to the list of programs in the user's
// ~/.xscreensaver, which is made from XScreenSaver's defaults when there is none.
#pragma once

/// Where Debian's XScreenSaver keeps its defaults, which it reads at every start.
inline constexpr const char* XScreenSaverAppDefaults = "/etc/X11/app-defaults/XScreenSaver";

/// Whether the command line asks for the addition: "--xscreensaver-add" as the first argument.
bool IsXScreenSaverAddCommand(int argc, const char* const* argv);

/// Runs the command for the user whose home folder is `home` (absent: the program's HOME), with
/// the app-defaults file `appDefaults`. Tells on stdout what it did; the exit code is 0 when the
/// list runs the saver now, 1 on a failure (one line on stderr, nothing written), 2 when
/// arguments follow.
int RunXScreenSaverAdd(int argc, const char* const* argv, const char* home,
                       const char* appDefaults);
