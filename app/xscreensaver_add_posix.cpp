// Adding the saver to XScreenSaver's list: the user's file read, changed by the list's rule and
// written whole, atomically.
#include "app/xscreensaver_add.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/xscreensaver_programs.h"
#include "platform/atomic_file.h"

namespace {

/// A file's contents; absent when it does not exist. `problem` tells why one that exists
/// cannot be read.
std::optional<std::string> ReadIfPresent(const std::string& path, std::string& problem) {
    // stat comes before opening, so a file that does not exist (ENOENT) can be told apart from one
    // that exists but cannot be read.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // A missing file leaves `problem` empty; callers read an empty problem with an absent
        // result as "no file yet".
        if (errno != ENOENT) {
            problem = "cannot read " + path + ": " + std::strerror(errno);
        }
        return std::nullopt;
    }
    // A directory or device at the path counts as a failure, not as a missing file.
    if (!S_ISREG(info.st_mode)) {
        problem = "cannot read " + path + ": it is not a file";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // A file that could not be opened leaves the stream failed; that case is reported with only
    // the path.
    if (!file) {
        problem = "cannot read " + path;
        return std::nullopt;
    }
    return text.str();
}

// Returns exit code 1 so callers can write return Fail(...).
int Fail(const std::string& message) {
    std::fprintf(stderr, "vennora: cannot add Vennora to XScreenSaver: %s\n", message.c_str());
    return 1;
}

// Called only for a status other than Replaced, which maps to an empty text.
std::string WriteProblem(FileReplaceStatus status, const std::string& path) {
    switch (status) {
        case FileReplaceStatus::ReadOnly:
            return path + " is read-only";
        case FileReplaceStatus::CannotCreate:
            return "cannot make " + path;
        case FileReplaceStatus::WriteFailed:
            return "writing " + path + " failed; it is unchanged";
        case FileReplaceStatus::Replaced:
            break;
    }
    return {};
}

}  // namespace

// The whole argument must match; "--xscreensaver-added" or a prefix of the switch does not count.
bool IsXScreenSaverAddCommand(int argc, const char* const* argv) {
    return argc >= 2 && argv[1] != nullptr && std::string_view(argv[1]) == "--xscreensaver-add";
}

int RunXScreenSaverAdd(int argc, const char* const* argv, const char* home,
                       const char* appDefaults) {
    // argv[2] exists because argc > 2, and it is named in the message.
    if (argc > 2) {
        std::fprintf(stderr, "vennora: --xscreensaver-add takes no argument, not '%s'\n", argv[2]);
        return 2;
    }
    // An empty HOME is treated the same as an unset one, so the path never becomes
    // "/.xscreensaver".
    if (home == nullptr || *home == '\0') {
        return Fail("HOME is not set");
    }
    const std::string path = std::string(home) + "/.xscreensaver";
    std::string problem;
    const std::optional<std::string> initFile = ReadIfPresent(path, problem);
    // A user file that exists but cannot be read stops the command before anything is written; a
    // missing one goes on.
    if (!problem.empty()) {
        return Fail(problem);
    }
    std::string defaultsProblem;
    // The defaults' problem is not printed. Absent defaults reach AddVennoraProgram, which returns
    // NoDefaults only if it actually needed them.
    const std::optional<std::string> defaults = ReadIfPresent(appDefaults, defaultsProblem);
    const ProgramsChange change = AddVennoraProgram(initFile, defaults);
    switch (change.Outcome) {
        case ProgramsOutcome::AlreadyListed:
            // " in <path>" is added only when the user file existed. The temporary string lasts
            // until the end of the full expression, so c_str() stays valid during printf.
            std::printf("XScreenSaver already lists Vennora%s; nothing changed.\n",
                        initFile ? (" in " + path).c_str() : "");
            return 0;
        case ProgramsOutcome::NoDefaults:
            return Fail(std::string("XScreenSaver's defaults ") + appDefaults +
                        (defaults ? " hold no list of programs" : " cannot be read") +
                        " (is xscreensaver installed?)");
        case ProgramsOutcome::Added:
        case ProgramsOutcome::AddedDefaultList:
        case ProgramsOutcome::Created:
            break;
    }
    // The new contents replace the whole file, with mode 0644.
    const FileReplaceStatus status = ReplaceWholeFile(path, {change.Text}, 0644);
    if (status != FileReplaceStatus::Replaced) {
        return Fail(WriteProblem(status, path));
    }
    switch (change.Outcome) {
        case ProgramsOutcome::Created:
            std::printf(
                "Made %s from XScreenSaver's defaults (%s), with Vennora at the end of "
                "its programs.\n",
                path.c_str(), appDefaults);
            break;
        case ProgramsOutcome::AddedDefaultList:
            std::printf(
                "Added XScreenSaver's default programs, with Vennora at their end, to "
                "%s.\n",
                path.c_str());
            break;
        // This covers Added, the only remaining outcome, since the other two are handled above it.
        default:
            std::printf("Added Vennora to the programs in %s.\n", path.c_str());
            break;
    }
    std::printf("Choose \"Vennora\" in xscreensaver-settings to make it the screen saver.\n");
    return 0;
}
