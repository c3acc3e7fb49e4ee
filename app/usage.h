// What the program tells about itself without opening a window: its usage and its version.
#pragma once

#include <string>

/// The version of the build, as the project states it.
const char* VennoraVersion();

/// What a first argument of "--help" or "--version" (exactly) asks for; any other argument
/// keeps its meaning as a screen-saver switch.
enum class InfoRequest { None, Help, Version };
InfoRequest FindInfoRequest(int argc, const char* const* argv);

/// The program whose usage is told: the Linux program or the Windows screen saver, which take
/// different switches.
enum class UsageSystem { Linux, Windows };

/// The usage of the program on `system`: a line on how the switch is read, then one line per
/// switch that program takes, each ending in a newline.
std::string UsageText(UsageSystem system);

/// "vennora <version>", then "vector kernels: <name>" with the name of the instruction set the
/// engine chose on this processor ("avx512", "avx2" or "scalar"), each line ending in a newline.
std::string VersionText(const char* kernels);
