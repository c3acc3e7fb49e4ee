// The usage text and the version line.
#include "app/usage.h"

#include <algorithm>
#include <cstring>

namespace {

/// The programs a usage line holds for.
enum Systems : unsigned { OnLinux = 1, OnWindows = 2, OnBoth = OnLinux | OnWindows };

/// One switch of the command line, what it does, and which programs take it.
struct SwitchLine {
    // Shown as written, including any leading blanks that indent an option under the switch it
    // belongs to.
    const char* Switch;
    const char* Meaning;
    // A mask of OnLinux and OnWindows; a line appears only in the usage of a program whose bit it
    // has.
    unsigned Systems;
};

/// Every switch the programs take, one line each, in the order the usage lists them.
constexpr SwitchLine Switches[] = {
    {"/s (or none)",
     "full screen on every monitor, as any switch not listed; a key or the mouse ends it", OnBoth},
    {"/c", "the settings dialog with its live preview", OnBoth},
    {"/p <window>", "the preview inside that X11 window (decimal, 0x or $ hexadecimal id)",
     OnLinux},
    {"/p <window>", "the preview inside the window with that handle (decimal, 0x or $ hexadecimal)",
     OnWindows},
    {"/a <window>", "change the screen-saver password through the host's library", OnBoth},
    {"--root", "draw into $XSCREENSAVER_WINDOW, or the root window, until SIGTERM", OnLinux},
    {"--window-id <id>", "draw into the X11 window with that id until SIGTERM", OnLinux},
    {"  --speed N --blur N", "with --root or --window-id: speed 0..100, detail 1..10", OnLinux},
    {"--render FILE", "write one still to FILE (.png or .bmp); no display needed", OnBoth},
    {"  --width W --height H", "its size, 1..8192 each (default: the stored wallpaper size)",
     OnBoth},
    {"  --seed MS", "seed as if the clock read MS ms since midnight UTC", OnBoth},
    {"  --pattern N --size N", "pattern 1..12 and figure size 1..17, with --render, --root or",
     OnLinux},
    {"  --segment N", "--window-id: segments 1..12, for this run only", OnLinux},
    {"  --pattern N --size N", "pattern 1..12 and figure size 1..17", OnWindows},
    {"  --segment N", "segments 1..12", OnWindows},
    {"  --circle, --no-circle", "the wide 4:3 figure or the round one", OnBoth},
    {"  --random", "pattern and segments drawn at random (1..11)", OnBoth},
    {"--xscreensaver-add", "add Vennora to XScreenSaver's programs in ~/.xscreensaver", OnLinux},
    {"--help", "show this text", OnBoth},
    {"--version", "show the version", OnBoth},
};

// Any system other than Windows gets the Linux bit.
unsigned SystemBit(UsageSystem system) {
    return system == UsageSystem::Windows ? OnWindows : OnLinux;
}

/// Width of the switch column: the longest switch of the system's lines and two blanks.
size_t SwitchColumn(unsigned system) {
    // Each system's widest line here is "  --circle, --no-circle", which is 23 characters, so the
    // column is 25 and "--help" is followed by 19 blanks.
    size_t widest = 0;
    for (const SwitchLine& line : Switches) {
        if ((line.Systems & system) != 0) {
            widest = std::max(widest, std::strlen(line.Switch));
        }
    }
    return widest + 2;
}

}  // namespace

const char* VennoraVersion() {
    return VENNORA_VERSION;
}

InfoRequest FindInfoRequest(int argc, const char* const* argv) {
    // Only argv[1] is checked, so "--help" in a later position stays a screen-saver argument.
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

std::string UsageText(UsageSystem system) {
    const unsigned bit = SystemBit(system);
    // The program name is the one each system runs: the .scr screen saver on Windows, the plain
    // program on Linux.
    std::string text =
        std::string("Usage: ") + (system == UsageSystem::Windows ? "vennora.scr" : "vennora") +
        " [switch]\n"
        "Only the second character of the first argument counts (/s, -S and xs are the same).\n"
        "\n";
    // The width comes from the same filtered lines as the loop below, so column - name.size() is
    // always at least 2 and never underflows.
    const size_t column = SwitchColumn(bit);
    for (const SwitchLine& line : Switches) {
        if ((line.Systems & bit) == 0) {
            continue;
        }
        const std::string name = line.Switch;
        // The name is padded to the shared column so that every meaning starts at the same
        // position.
        text += "  " + name + std::string(column - name.size(), ' ') + line.Meaning + "\n";
    }
    return text;
}

std::string VersionText(const char* kernels) {
    return std::string("vennora ") + VennoraVersion() + "\nvector kernels: " + kernels + "\n";
}
