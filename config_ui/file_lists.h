// What the wallpaper save dialog lists of the file system: the mounted file systems, the
// subfolders of a folder and the files that match a mask.
#pragma once

#include <string>
#include <vector>

/// The browsable mount points listed in the text of /proc/self/mounts, root first, then in
/// the order mounted, without duplicates. Pseudo file systems (proc, sysfs, cgroup, devpts,
/// ...) and everything under /proc, /sys, /dev and /run (except /run/media) are left out.
/// Octal escapes of the mounts format ("\040" for a blank) are decoded.
std::vector<std::string> ParseMountPoints(const std::string& mountsText);

/// The entry of `mountPoints` that holds `directory` (the longest matching prefix); "/" when
/// none matches.
std::string MountPointOf(const std::vector<std::string>& mountPoints, const std::string& directory);

/// Whether a file name matches a mask of * and ? wildcards, ignoring letter case.
bool MatchesMask(const std::string& name, const std::string& mask);

/// The visible subfolders of `directory` (names only, hidden ones left out), sorted by name
/// ignoring case. Unreadable folders give an empty list.
std::vector<std::string> ListSubdirectories(const std::string& directory);

/// The regular files of `directory` whose names match `mask`, sorted by name ignoring case.
std::vector<std::string> ListMatchingFiles(const std::string& directory, const std::string& mask);
