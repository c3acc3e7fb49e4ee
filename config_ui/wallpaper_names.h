// Wallpaper file names: the file a typed name is written to, the numbered name the save dialog
// proposes, the names that cannot become a file, and whether a save would replace a file.
#pragma once

#include <cstdint>
#include <string>

/// Appended to every typed name, whatever it already ends with ("old.bmp" goes to old.bmp.bmp).
inline constexpr const char* WallpaperExtension = ".bmp";

/// The file a typed name is written to: the text with ".bmp" appended, under `directory` unless
/// the text is an absolute path. A folder part ("walls/garden") names a folder below `directory`.
std::string WallpaperFileName(const std::string& directory, const std::string& typedName);

/// "Vennora<n>" for the first n, counting up from `counter`, for which nothing named
/// "Vennora<n>.bmp" is in `directory`. Names are looked up as the file system looks them up:
/// with their exact letter case on the usual Linux file systems, ignoring it on FAT.
std::string ProposedWallpaperName(const std::string& directory, int32_t counter);

/// Whether a typed name can become a file: the part after its last '/' holds none of the
/// characters a Windows file name may not hold (< > : " \ | ? * and the control characters 0 to
/// 31), so neither the "*.bmp" mask nor a backslash or drive colon is taken literally. Folder
/// parts name existing folders and are taken as they are, except for a NUL, which no path holds.
bool IsValidWallpaperName(const std::string& typedName);

/// Throws std::runtime_error("Cannot create file <fileName>") when the typed name is not valid.
void RequireValidWallpaperName(const std::string& typedName, const std::string& fileName);

/// Whether writing `fileName` would replace something already there: any entry of that name but
/// a folder (which cannot be replaced; writing there fails).
bool WouldReplaceFile(const std::string& fileName);
