// The persisted options and their registry form: first-run defaults and the wallpaper folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The saver's options, named after their registry values ("Path_Wall" is `WallpaperPath`).
/// All zero at program start, which the first-run rule relies on.
struct Settings {
    int32_t Speed = 0;
    int32_t Bright = 0;
    int32_t Vennora = 0;
    int32_t Size = 0;
    int32_t Segment = 0;
    int32_t Blur = 0;
    int32_t Rands = 0;
    int32_t Circle = 0;
    std::string WallpaperPath;
};

/// Which mode is starting; the two differ only in the first-run default of `Bright`.
enum class SettingsMode { FullScreen, SettingsForm };

/// The key below HKEY_CURRENT_USER that holds the options (trailing backslash included).
constexpr const char* SettingsKey = "\\Software\\Dorivir_Vennora\\";

/// Reads the nine values from `SettingsKey` (opened with full access, not created; an open
/// failure leaves `settings` as it is), then applies the first-run rule: when Speed, Bright,
/// Vennora and Size are all 0 the mode's defaults are set and all nine values are written
/// (creating the key). A value that cannot be read (missing, or of the wrong type or size)
/// takes the mode's first-run default; outside a first run the key is then completed: each
/// such value is written with the value now in use, so the next start reads it. Returns at most
/// one message for the caller to show, listing one per line what went wrong ("Failed to get
/// data for 'Speed'", "Invalid data type for 'Circle'", then "Failed to set data for '...'" for
/// a refused write, after which nothing more is written). A key that cannot be opened for
/// writing is skipped silently. Never throws for registry trouble.
std::vector<std::string> LoadSettings(Settings& settings, SettingsMode mode);

/// LoadSettings without any write: reads the nine values and, when the first-run rule applies,
/// sets the mode's defaults in memory only. Nothing is created or written, so a run that only
/// uses the options (a command-line render) leaves the registry file as it was. `firstRun`,
/// when given, tells whether the defaults were set. Messages as LoadSettings gives them.
std::vector<std::string> ReadSettings(Settings& settings, SettingsMode mode,
                                      bool* firstRun = nullptr);

/// Writes the eight integers (never "Path_Wall"), creating the key; an open failure is silent.
/// Throws std::runtime_error("Failed to set data for 'X'") when a write is refused; the values
/// after it are not written and the key is closed.
void SaveSettings(const Settings& settings);

/// `WallpaperPath` := "Path_Wall" when the key opens (empty when missing), then the default
/// wallpaper directory when it is empty. A malformed "Path_Wall" also leaves the default
/// directory in place and then throws std::runtime_error("Invalid data type for 'Path_Wall'")
/// (or "Failed to get data for 'Path_Wall'"), so the caller can show it and go on.
void LoadWallpaperPath(Settings& settings);

/// When `directory` differs (case-sensitively) from `WallpaperPath`, stores it there and writes
/// "Path_Wall" (creating the key; an open failure is silent). Equal texts write nothing.
/// Throws std::runtime_error("Failed to set data for 'Path_Wall'") when the write is refused.
void SaveWallpaperPath(Settings& settings, const std::string& directory);

/// The default wallpaper directory. Windows: "C:\Windows". Elsewhere the user's pictures folder
/// as `xdg-user-dir PICTURES` names it when that command exists and the folder does, else $HOME.
std::string DefaultWallpaperDirectory();
