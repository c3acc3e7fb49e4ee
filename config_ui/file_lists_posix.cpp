// The file-system lists of the wallpaper save dialog on Linux: mounted file systems, subfolders
// and the files that match a mask, read with the POSIX calls.
#include "config_ui/file_lists.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

/// Kernel and desktop file systems that hold nothing a user saves pictures into.
constexpr const char* PseudoTypes[] = {
    "proc",       "sysfs",    "cgroup",    "cgroup2",    "devpts",          "devtmpfs",
    "mqueue",     "debugfs",  "tracefs",   "securityfs", "pstore",          "bpf",
    "configfs",   "fusectl",  "hugetlbfs", "autofs",     "binfmt_misc",     "nsfs",
    "rpc_pipefs", "efivarfs", "selinuxfs", "ramfs",      "fuse.gvfsd-fuse", "fuse.portal"};

// Matches the type field exactly, so "fuse.sshfs" stays listed while "fuse.portal" does not.
bool IsPseudoFileSystem(const std::string& type) {
    return std::find(std::begin(PseudoTypes), std::end(PseudoTypes), type) != std::end(PseudoTypes);
}

bool IsUnder(const std::string& path, const std::string& folder) {
    // The added slash keeps "/runner" from counting as under "/run".
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

bool IsSystemPath(const std::string& path) {
    // Checked first because "/run/media" lies under "/run", which would otherwise drop removable
    // media.
    if (IsUnder(path, "/run/media")) {
        return false;
    }
    return IsUnder(path, "/proc") || IsUnder(path, "/sys") || IsUnder(path, "/dev") ||
           IsUnder(path, "/run");
}

/// Decodes the \ooo escapes that the mounts format uses for blanks, tabs and backslashes.
std::string DecodeMountField(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // Decodes a backslash only when three octal digits follow it; any other backslash is
        // copied as it is. For example, "\040" gives code 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

}  // namespace

std::vector<std::string> ParseMountPoints(const std::string& mountsText) {
    // Seeding "/" puts the root first even if its line is missing, and the duplicate check then
    // drops the root's own mount line.
    std::vector<std::string> mountPoints{"/"};
    std::istringstream lines(mountsText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        // Fields are split at whitespace, which is why blanks in mount points are escaped. Lines
        // with fewer than three fields are skipped.
        if (!(fields >> device >> mountPoint >> type)) {
            continue;
        }
        mountPoint = DecodeMountField(mountPoint);
        if (IsPseudoFileSystem(type) || IsSystemPath(mountPoint) ||
            std::find(mountPoints.begin(), mountPoints.end(), mountPoint) != mountPoints.end()) {
            continue;
        }
        mountPoints.push_back(mountPoint);
    }
    return mountPoints;
}

std::string MountPointOf(const std::vector<std::string>& mountPoints,
                         const std::string& directory) {
    // "/" acts only as the fallback, since IsUnder(directory, "/") holds just for "/" itself ("//"
    // never prefixes a path). With points "/" and "/media/usb", "/media/usb/pics" gives
    // "/media/usb" as the longer match.
    std::string best = "/";
    for (const std::string& mountPoint : mountPoints) {
        if (IsUnder(directory, mountPoint) && mountPoint.size() > best.size()) {
            best = mountPoint;
        }
    }
    return best;
}

std::string ProcessDirectory() {
    std::error_code error;
    // The error_code overload does not throw; on failure the result is "/".
    const fs::path path = fs::current_path(error);
    return error ? std::string("/") : path.string();
}

void EnterDirectory(const std::string& path) {
    if (chdir(path.c_str()) != 0) {
        // errno is read straight after chdir, before any other call can change it.
        throw CannotOpenFolder(path, std::strerror(errno));
    }
}

std::vector<std::string> ListDrives() {
    // If the file cannot be read, the text stays empty and only "/" is checked.
    std::ifstream mounts("/proc/self/mounts");
    std::stringstream text;
    text << mounts.rdbuf();
    std::vector<std::string> drives;
    for (const std::string& mountPoint : ParseMountPoints(text.str())) {
        std::error_code error;
        // Listing a folder needs read permission and entering it needs execute permission; mount
        // points lacking either are left out.
        if (fs::is_directory(mountPoint, error) && access(mountPoint.c_str(), R_OK | X_OK) == 0) {
            drives.push_back(mountPoint);
        }
    }
    return drives;
}

std::string DriveOf(const std::vector<std::string>& drives, const std::string& directory) {
    const std::string mountPoint = MountPointOf(drives, directory);
    // MountPointOf falls back to "/", so a directory whose mount point (or "/") was filtered out
    // of drives gives an empty string.
    return std::find(drives.begin(), drives.end(), mountPoint) != drives.end() ? mountPoint : "";
}

namespace {

/// The names of the visible entries of `directory` that `keep` accepts, sorted ignoring case;
/// hidden entries (a name starting with a dot) and unreadable folders or entries are passed over.
template <class Keep>
std::vector<std::string> ListEntries(const std::string& directory, Keep keep) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error_code, iteration stops at the first error and keeps the names found so far; a
    // folder that cannot be opened gives none.
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        // A leading dot marks a hidden entry.
        if (name[0] != '.' && keep(name, *it)) {
            names.push_back(name);
        }
    }
    SortIgnoringCase(names);
    return names;
}

}  // namespace

std::vector<std::string> ListSubdirectories(const std::string& directory) {
    return ListEntries(directory, [](const std::string&, const fs::directory_entry& entry) {
        std::error_code error;
        // The entry's status follows symbolic links, so a link to a folder is listed as a
        // subfolder. An entry whose status cannot be read gives false and is left out.
        return entry.is_directory(error);
    });
}

std::vector<std::string> ListMatchingFiles(const std::string& directory, const std::string& mask) {
    return ListEntries(directory,
                       [&mask](const std::string& name, const fs::directory_entry& entry) {
                           std::error_code error;
                           // MatchesMask runs first, so the file's status is queried only for
                           // names that match.
                           return MatchesMask(name, mask) && entry.is_regular_file(error);
                       });
}
