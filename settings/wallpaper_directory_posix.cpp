// The default wallpaper folder on POSIX systems: the user's pictures folder, else the home.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "settings/settings.h"

// Finds the default wallpaper folder on POSIX systems by running `xdg-user-dir PICTURES` through a
// pipe. The result is kept only when the child exits with 0 and the text names an existing
// directory; otherwise the folder is $HOME, or "/" when HOME is unset or empty. `environ` hands
// this process's environment to the child.
extern char** environ;

namespace {

bool IsDirectory(const std::string& path) {
    struct stat status {};
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

/// The output of `xdg-user-dir PICTURES` without its line end; empty when the command is
/// missing or fails.
std::string XdgPicturesDirectory() {
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of the child except the write end duplicated onto its
    // stdout.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "xdg-user-dir";
    char which[] = "PICTURES";
    char* arguments[] = {program, which, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close here, or read would never see end of file and would block.
    close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[512];
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
            if (got > 0) {
                output.append(buffer, static_cast<size_t>(got));
            } else if (errno != EINTR) {
                break;
            }
        }
    }
    close(pipeEnds[0]);
    if (spawned != 0) {
        return {};
    }
    int status = 0;
    // Reaps the child, retrying when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    // Strips trailing line ends, so "/home/u/Pictures\n" becomes "/home/u/Pictures".
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}

}  // namespace

std::string DefaultWallpaperDirectory() {
    std::string pictures = XdgPicturesDirectory();
    if (IsDirectory(pictures)) {
        return pictures;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) : std::string("/");
}
