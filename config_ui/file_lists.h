// What the wallpaper save dialog lists of the file system: the drives (on Linux the mounted file
// systems), the folder list's lines, the subfolders of a folder and the files that match a mask.
// Names and paths are in the program's narrow character set: UTF-8 on Linux, the ANSI code page
// on Windows, where the program's other file and registry calls take them as they stand.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

/// One line of the folder list: the current path from the root down, each folder one level
/// deeper than the one before, then the subfolders of the current folder one level deeper still.
struct DirectoryListItem {
    /// What the line shows: the root as it is written ("/", "C:\"), else the folder's name.
    std::string Label;
    /// The folder the line opens.
    std::string Path;
    int Level;
    /// Whether the folder is on the current path (shown open) rather than a subfolder.
    bool OnPath;
};

/// The folder list's lines for `directory` (absolute) and its `subfolders`.
std::vector<DirectoryListItem> DirectoryListItems(const std::string& directory,
                                                  const std::vector<std::string>& subfolders);

/// The line of DirectoryListItems that shows `directory` itself: the last one on the path.
size_t CurrentDirectoryItem(const std::vector<DirectoryListItem>& items);

/// Whether a file name matches a mask of * and ? wildcards, ignoring letter case.
bool MatchesMask(const std::string& name, const std::string& mask);

/// Sorts names by their text ignoring letter case; names equal but for case in byte order.
void SortIgnoringCase(std::vector<std::string>& names);

/// The error of a folder that cannot be entered, with the system's reason.
std::runtime_error CannotOpenFolder(const std::string& path, const std::string& reason);

// Each system implements the rest.

/// The process's current directory, absolute ("/" on Linux when it cannot be had).
std::string ProcessDirectory();

/// Makes `path` the process's current directory. Throws CannotOpenFolder with the system's
/// reason when it cannot be entered.
void EnterDirectory(const std::string& path);

/// The drives a user can browse, in the order shown: on Windows the drive roots ("C:\"), on
/// Linux the readable mount points, root first.
std::vector<std::string> ListDrives();

/// The entry of `drives` that holds `directory`; the first entry when none does (none when the
/// list is empty).
std::string DriveOf(const std::vector<std::string>& drives, const std::string& directory);

/// The visible subfolders of `directory` (names only, hidden ones left out), sorted by name
/// ignoring case. Unreadable folders give an empty list.
std::vector<std::string> ListSubdirectories(const std::string& directory);

/// The visible regular files of `directory` whose names match `mask`, sorted by name ignoring
/// case.
std::vector<std::string> ListMatchingFiles(const std::string& directory, const std::string& mask);

#ifdef _WIN32
/// The system's text for an error code (as GetLastError gives it), without its line end.
std::string SystemMessage(unsigned long code);
#else
/// The browsable mount points listed in the text of /proc/self/mounts, root first, then in
/// the order mounted, without duplicates. Pseudo file systems (proc, sysfs, cgroup, devpts,
/// ...) and everything under /proc, /sys, /dev and /run (except /run/media) are left out.
/// Octal escapes of the mounts format ("\040" for a blank) are decoded.
std::vector<std::string> ParseMountPoints(const std::string& mountsText);

/// The entry of `mountPoints` that holds `directory` (the longest matching prefix); "/" when
/// none matches.
std::string MountPointOf(const std::vector<std::string>& mountPoints, const std::string& directory);
#endif
