// The settings store: the nine registry values under SettingsKey, the first-run defaults of
// each mode and the wallpaper folder.
#include "settings/settings.h"

#include <array>
#include <stdexcept>

#include "platform/registry.h"
#include "platform/screen_metrics.h"

namespace {

struct IntegerValue {
    const char* Name;
    int32_t Settings::*Field;
};

/// The integer values in the order they are read and written.
constexpr std::array<IntegerValue, 8> IntegerValues{{
    {"Speed", &Settings::Speed},
    {"Bright", &Settings::Bright},
    {"Vennora", &Settings::Vennora},
    {"Size", &Settings::Size},
    {"Segment", &Settings::Segment},
    {"Blur", &Settings::Blur},
    {"Rands", &Settings::Rands},
    {"Circle", &Settings::Circle},
}};

constexpr const char* PathValueName = "Path_Wall";

std::string FailedToGet(const char* name) {
    return "Failed to get data for '" + std::string(name) + "'";
}
std::string InvalidType(const char* name) {
    return "Invalid data type for '" + std::string(name) + "'";
}
std::string FailedToSet(const char* name) {
    return "Failed to set data for '" + std::string(name) + "'";
}

/// Closes an opened key when it goes out of scope, so a throwing write still closes it.
class OpenKey {
  public:
    OpenKey() = default;
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey() {
        if (handle != nullptr) {
            RegCloseKey(handle);
        }
    }
    HKEY handle = nullptr;
};

/// SettingsKey as the registry calls take it, relative to the root key they are given: without
/// the leading backslash that marks the literal as a path from the root. The trailing one stays.
constexpr const char* SettingsSubKey = SettingsKey + 1;

/// Opens SettingsKey with full access; `create` makes it when missing. False on failure.
bool OpenSettingsKey(OpenKey& key, bool create) {
    const LONG result =
        create ? RegCreateKeyExA(HKEY_CURRENT_USER, SettingsSubKey, 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key.handle,
                                 nullptr)
               : RegOpenKeyExA(HKEY_CURRENT_USER, SettingsSubKey, 0, KEY_ALL_ACCESS, &key.handle);
    if (result != ERROR_SUCCESS) {
        key.handle = nullptr;
        return false;
    }
    return true;
}

/// Reads a 4-byte REG_DWORD. A missing value, one longer than 4 bytes and a REG_DWORD shorter
/// than 4 bytes (whose missing bytes would be invented) fail to get; another type is invalid.
/// Returns the message, or an empty text on success.
std::string ReadInteger(HKEY key, const char* name, int32_t& value) {
    std::array<BYTE, 4> bytes{};
    DWORD type = REG_NONE;
    DWORD size = bytes.size();
    if (RegQueryValueExA(key, name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) {
        return FailedToGet(name);
    }
    if (type != REG_DWORD) {
        return InvalidType(name);
    }
    if (size != bytes.size()) {
        return FailedToGet(name);
    }
    const uint32_t raw = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                         uint32_t{bytes[3]} << 24;
    value = static_cast<int32_t>(raw);
    return {};
}

/// Reads REG_SZ or REG_EXPAND_SZ text (not expanded) up to its first zero byte; a missing value
/// reads as empty text. Returns the message, or an empty text on success.
std::string ReadText(HKEY key, const char* name, std::string& text) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    const LONG probe = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (probe == ERROR_FILE_NOT_FOUND) {
        text.clear();
        return {};
    }
    if (probe != ERROR_SUCCESS && probe != ERROR_MORE_DATA) {
        return FailedToGet(name);
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        return InvalidType(name);
    }
    std::string bytes(size, '\0');
    DWORD readSize = size;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()),
                         &readSize) != ERROR_SUCCESS) {
        return FailedToGet(name);
    }
    bytes.resize(readSize);
    text = bytes.substr(0, bytes.find('\0'));
    return {};
}

void WriteInteger(HKEY key, const char* name, int32_t value) {
    const auto raw = static_cast<uint32_t>(value);
    const std::array<BYTE, 4> bytes{static_cast<BYTE>(raw), static_cast<BYTE>(raw >> 8),
                                    static_cast<BYTE>(raw >> 16), static_cast<BYTE>(raw >> 24)};
    if (RegSetValueExA(key, name, 0, REG_DWORD, bytes.data(), bytes.size()) != ERROR_SUCCESS) {
        throw std::runtime_error(FailedToSet(name));
    }
}

/// Writes the text with its terminating zero as REG_SZ.
void WriteText(HKEY key, const char* name, const std::string& text) {
    if (text.size() >= UINT32_MAX ||
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS) {
        throw std::runtime_error(FailedToSet(name));
    }
}

/// The settings form's first-run wallpaper size index for the screen width; 0 (the screen
/// size) for a width that matches none of the offered sizes.
int32_t BrightForScreenWidth(int32_t width) {
    constexpr std::array<int32_t, 6> Widths{640, 800, 1024, 1152, 1280, 1600};
    for (size_t i = 0; i < Widths.size(); ++i) {
        if (Widths[i] == width) {
            return static_cast<int32_t>(i) + 1;
        }
    }
    return 0;
}

/// The integers a first run of `mode` starts with (the path is handled apart).
Settings FirstRunDefaults(SettingsMode mode) {
    Settings defaults;
    defaults.Speed = 10;
    defaults.Bright = mode == SettingsMode::FullScreen
                          ? 100
                          : BrightForScreenWidth(GetSystemMetrics(SM_CXSCREEN));
    defaults.Vennora = 1;
    defaults.Size = 10;
    defaults.Segment = 5;
    defaults.Blur = 7;
    defaults.Rands = 0;
    defaults.Circle = 1;
    return defaults;
}

/// A value of the key that could not be read: the integer (null for "Path_Wall") and why.
struct ReadFailure {
    const IntegerValue* Integer;
    std::string Message;
};

/// Reads the nine values from the open key; a value that cannot be read takes its default
/// and is listed, in reading order.
std::vector<ReadFailure> ReadAll(HKEY key, Settings& settings, const Settings& defaults) {
    std::vector<ReadFailure> failures;
    for (const IntegerValue& value : IntegerValues) {
        int32_t read = 0;
        std::string message = ReadInteger(key, value.Name, read);
        if (message.empty()) {
            settings.*value.Field = read;
        } else {
            settings.*value.Field = defaults.*value.Field;
            failures.push_back({&value, std::move(message)});
        }
    }
    std::string path;
    std::string message = ReadText(key, PathValueName, path);
    if (message.empty()) {
        settings.WallpaperPath = std::move(path);
    } else {
        settings.WallpaperPath = DefaultWallpaperDirectory();
        failures.push_back({nullptr, std::move(message)});
    }
    return failures;
}

/// Writes the eight integers in order; throws on the first refused write.
void WriteIntegers(HKEY key, const Settings& settings) {
    for (const IntegerValue& value : IntegerValues) {
        WriteInteger(key, value.Name, settings.*value.Field);
    }
}

/// What a start finds stored: the values that could not be read (each now holding its
/// first-run default) and whether the first-run rule applied.
struct StoredRead {
    std::vector<ReadFailure> Failures;
    bool FirstRun = false;

    std::vector<std::string> Messages() const {
        std::vector<std::string> lines;
        for (const ReadFailure& failure : Failures) {
            lines.push_back(failure.Message);
        }
        return lines;
    }
};

/// Reads the nine values into `settings`; when Speed, Bright, Vennora and Size are then all 0
/// (the first-run rule) every integer takes the mode's default and an empty path the default
/// folder. Writes nothing.
StoredRead ReadStored(Settings& settings, const Settings& defaults) {
    StoredRead read;
    {
        OpenKey key;
        if (OpenSettingsKey(key, false)) {
            read.Failures = ReadAll(key.handle, settings, defaults);
        }
    }
    read.FirstRun =
        settings.Speed == 0 && settings.Bright == 0 && settings.Vennora == 0 && settings.Size == 0;
    if (read.FirstRun) {
        for (const IntegerValue& value : IntegerValues) {
            settings.*value.Field = defaults.*value.Field;
        }
        if (settings.WallpaperPath.empty()) {
            settings.WallpaperPath = DefaultWallpaperDirectory();
        }
    }
    return read;
}

/// The first run's write-back: all nine values, when the key can be opened for writing.
/// Throws on a refused write.
void WriteFirstRun(const Settings& settings) {
    OpenKey key;
    if (OpenSettingsKey(key, true)) {
        WriteIntegers(key.handle, settings);
        WriteText(key.handle, PathValueName, settings.WallpaperPath);
    }
}

/// Writes the values that could not be read with the ones now in use (their first-run
/// defaults), so that the next start reads a complete key. A key that cannot be opened for
/// writing is skipped silently; a refused write stops it and throws as any write does.
void CompleteKey(const Settings& settings, const std::vector<ReadFailure>& failures) {
    OpenKey key;
    if (failures.empty() || !OpenSettingsKey(key, true)) {
        return;
    }
    for (const ReadFailure& failure : failures) {
        if (failure.Integer != nullptr) {
            WriteInteger(key.handle, failure.Integer->Name, settings.*failure.Integer->Field);
        } else {
            WriteText(key.handle, PathValueName, settings.WallpaperPath);
        }
    }
}

/// The lines as one message (one per line), or none.
std::vector<std::string> OneMessage(const std::vector<std::string>& lines) {
    if (lines.empty()) {
        return {};
    }
    std::string message = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) {
        message += '\n' + lines[i];
    }
    return {message};
}

}  // namespace

std::vector<std::string> ReadSettings(Settings& settings, SettingsMode mode, bool* firstRun) {
    const StoredRead read = ReadStored(settings, FirstRunDefaults(mode));
    if (firstRun != nullptr) {
        *firstRun = read.FirstRun;
    }
    return OneMessage(read.Messages());
}

std::vector<std::string> LoadSettings(Settings& settings, SettingsMode mode) {
    const StoredRead read = ReadStored(settings, FirstRunDefaults(mode));
    std::vector<std::string> lines = read.Messages();
    try {
        if (read.FirstRun) {
            WriteFirstRun(settings);
        } else {
            CompleteKey(settings, read.Failures);
        }
    } catch (const std::runtime_error& error) {
        lines.emplace_back(error.what());
    }
    return OneMessage(lines);
}

void SaveSettings(const Settings& settings) {
    OpenKey key;
    if (OpenSettingsKey(key, true)) {
        WriteIntegers(key.handle, settings);
    }
}

void LoadWallpaperPath(Settings& settings) {
    std::string message;
    {
        OpenKey key;
        if (OpenSettingsKey(key, false)) {
            message = ReadText(key.handle, PathValueName, settings.WallpaperPath);
            if (!message.empty()) {
                settings.WallpaperPath.clear();
            }
        }
    }
    if (settings.WallpaperPath.empty()) {
        settings.WallpaperPath = DefaultWallpaperDirectory();
    }
    if (!message.empty()) {
        throw std::runtime_error(message);
    }
}

void SaveWallpaperPath(Settings& settings, const std::string& directory) {
    if (directory == settings.WallpaperPath) {
        return;
    }
    settings.WallpaperPath = directory;
    OpenKey key;
    if (OpenSettingsKey(key, true)) {
        WriteText(key.handle, PathValueName, settings.WallpaperPath);
    }
}
