// Which display the toolkit will ask for, and what to say when it cannot be had.
#include "app/display_check.h"

#include <string_view>

namespace {

/// The first platform of a list such as "wayland;xcb", without its options ("xcb:opt=1").
std::string_view FirstPlatform(std::string_view platforms) {
    // The text is cut at the first ';' and then at the first ':', so "xcb:opt=1;wayland" gives
    // "xcb", and an empty list stays empty.
    platforms = platforms.substr(0, platforms.find(';'));
    return platforms.substr(0, platforms.find(':'));
}

}  // namespace

DisplayRequest FindDisplayRequest(int argc, const char* const* argv,
                                  const char* platformEnvironment, const char* displayEnvironment) {
    std::string_view platform = platformEnvironment != nullptr ? platformEnvironment : "";
    DisplayRequest request;
    request.Name = displayEnvironment != nullptr ? displayEnvironment : "";
    // The last argument is never read as an option, because a name there would have no value after
    // it.
    for (int i = 1; i + 1 < argc; ++i) {
        // Scanning stops at the first null entry, even if argc counts further.
        if (argv[i] == nullptr || argv[i + 1] == nullptr) {
            break;
        }
        std::string_view argument = argv[i];
        // Only one hyphen is removed, so "--display" compares as "-display", while "---display"
        // matches nothing.
        if (argument.starts_with("--")) {
            argument.remove_prefix(1);
        }
        if (argument == "-platform") {
            // The value is consumed and not read as an option. A later argument overrides an
            // earlier one and the environment.
            platform = argv[++i];
        } else if (argument == "-display") {
            request.Name = argv[++i];
        }
    }
    const std::string_view first = FirstPlatform(platform);
    // No platform counts as X11. With "wayland;xcb" only the first entry counts, so no X display
    // is needed.
    request.NeedsX = first.empty() || first == "xcb";
    return request;
}

std::string NoDisplayMessage(const std::string& name) {
    const std::string what = name.empty() ? "no X display: DISPLAY is not set"
                                          : "cannot open the X display \"" + name + "\"";
    return "vennora: " + what +
           ". Run it on an X11 desktop, or under Xvfb: Xvfb :7 & DISPLAY=:7 vennora";
}
