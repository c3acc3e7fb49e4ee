// The usage text and the version line.
#include "app/usage.h"

#include <algorithm>
#include <cstring>

namespace {

/// One switch of the command line and what it does.
struct SwitchLine {
    const char* Switch;
    const char* Meaning;
};

/// Every switch the program takes, one line each, in the order the usage lists them.
constexpr SwitchLine Switches[] = {
    {"/s (or none)", "the full-screen saver, as any switch not listed; a key or the mouse ends it"},
    {"/c", "the settings dialog with its live preview"},
    {"/p <window>", "the preview inside that X11 window (decimal, 0x or $ hexadecimal id)"},
    {"/a <window>", "change the screen-saver password through the host's library"},
    {"--root", "draw into $XSCREENSAVER_WINDOW, or the root window, until SIGTERM"},
    {"--window-id <id>", "draw into the X11 window with that id until SIGTERM"},
    {"  --speed N --blur N", "with --root or --window-id: speed 0..100, detail 1..10"},
    {"--render FILE", "write one still to FILE (.png or .bmp); no display needed"},
    {"  --width W --height H", "its size, 1..8192 each (default: the stored wallpaper size)"},
    {"  --seed MS", "seed as if the clock read MS ms since midnight UTC"},
    {"  --pattern N --size N", "pattern 1..12 and figure size 1..17, with --render, --root or"},
    {"  --segment N", "--window-id: segments 1..12, for this run only"},
    {"  --circle, --no-circle", "the wide 4:3 figure or the round one"},
    {"  --random", "pattern and segments drawn at random (1..11)"},
    {"--help", "show this text"},
    {"--version", "show the version"},
};

/// Width of the switch column: the longest switch and two blanks.
size_t SwitchColumn() {
    size_t widest = 0;
    for (const SwitchLine& line : Switches) {
        widest = std::max(widest, std::strlen(line.Switch));
    }
    return widest + 2;
}

}  // namespace

const char* VennoraVersion() {
    return VENNORA_VERSION;
}

InfoRequest FindInfoRequest(int argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) {
        return InfoRequest::None;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        return InfoRequest::Help;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        return InfoRequest::Version;
    }
    return InfoRequest::None;
}

std::string UsageText() {
    std::string text =
        "Usage: vennora [switch]\n"
        "Only the second character of the first argument counts (/s, -S and xs are the same).\n"
        "\n";
    const size_t column = SwitchColumn();
    for (const SwitchLine& line : Switches) {
        const std::string name = line.Switch;
        text += "  " + name + std::string(column - name.size(), ' ') + line.Meaning + "\n";
    }
    return text;
}

std::string VersionText() {
    return std::string("vennora ") + VennoraVersion() + "\n";
}
