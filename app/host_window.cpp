// The host's arguments: --window-id, --root and XSCREENSAVER_WINDOW, and the settings options
// that XScreenSaver's command line gives.
#include "app/host_window.h"

#include <string_view>

#include "app/startup.h"

namespace {

// The request carries no window and empty overrides; only the message matters.
HostWindowRequest InvalidRequest(std::string problem) {
    return HostWindowRequest{HostWindowKind::Invalid, 0, std::move(problem), {}};
}

/// The request for window id `text`, named by `source` in the message when it is no id.
HostWindowRequest WindowRequest(const std::string& text, const std::string& source) {
    // A result of 0 counts as "not an id", so a literal "0" is refused as well.
    const uint32_t window = ParseWindowHandle(text);
    if (window == 0) {
        return InvalidRequest(source + " is not a window id: '" + text + "'");
    }
    return HostWindowRequest{HostWindowKind::Window, window, {}, {}};
}

}  // namespace

HostWindowRequest FindHostWindow(int argc, const char* const* argv,
                                 const char* xscreensaverWindow) {
    bool root = false;
    bool windowIdGiven = false;
    HostWindowRequest fromWindowId;
    SettingsOverrides overrides;
    std::string optionProblem;
    // One pass reads host arguments and settings options in any order.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--root" || argument == "-root") {
            root = true;
        } else if (argument == "--window-id" || argument == "-window-id") {
            windowIdGiven = true;
            // A missing id is recorded as Invalid, but a later --window-id replaces it, since the
            // last one wins.
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                fromWindowId = InvalidRequest(std::string(argument) + " needs a window id");
            } else {
                // The value is consumed even when it is not an id, so it is never read as an
                // option.
                fromWindowId = WindowRequest(argv[i + 1], std::string(argument));
                ++i;
            }
        } else {
            std::string problem;
            // Arguments that are not settings options come back NotOne and are ignored. For a
            // numeric option, TakeSettingsOption moves `i` past its value.
            if (TakeSettingsOption(argc, argv, i, HostSettingsOptions, overrides, problem) ==
                    OptionTaken::Bad &&
                optionProblem.empty()) {
                optionProblem = problem;
            }
        }
    }
    HostWindowRequest request;
    if (windowIdGiven) {
        request = fromWindowId;
    } else if (!root) {
        // Without a host, bad settings options are not reported and no overrides are returned.
        return {};
    } else if (xscreensaverWindow == nullptr || *xscreensaverWindow == '\0') {
        request = HostWindowRequest{HostWindowKind::RootWindow, 0, {}, {}};
    } else {
        request = WindowRequest(xscreensaverWindow, "XSCREENSAVER_WINDOW");
    }
    // An invalid window id keeps its own message over that of a bad option.
    if (request.Kind != HostWindowKind::Invalid && !optionProblem.empty()) {
        return InvalidRequest(optionProblem);
    }
    request.Overrides = overrides;
    return request;
}
