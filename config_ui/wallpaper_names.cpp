// Wallpaper file names: proposal, target file, the name rule and the replace test.
#include "config_ui/wallpaper_names.h"

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "engine/frame_image.h"
#include "platform/native_path.h"

namespace {

/// Whether anything of that exact name is there: a file, a folder, a link (even a dangling one).
bool NameTaken(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(PathFromNative(path), error));
}

bool IsForbiddenInFileName(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 32 || std::string_view("<>:\"\\|?*").find(c) != std::string_view::npos;
}

}  // namespace

std::string WallpaperFileName(const std::string& directory, const std::string& typedName) {
    const std::filesystem::path name = PathFromNative(typedName + WallpaperExtension);
    if (name.is_absolute()) {
        return NativeFromPath(name);
    }
    return NativeFromPath(PathFromNative(directory) / name);
}

std::string ProposedWallpaperName(const std::string& directory, int32_t counter) {
    int64_t number = counter;
    auto nameOf = [](int64_t n) { return "Vennora" + std::to_string(n); };
    while (number < std::numeric_limits<int32_t>::max() &&
           NameTaken(WallpaperFileName(directory, nameOf(number)))) {
        ++number;
    }
    return nameOf(number);
}

bool IsValidWallpaperName(const std::string& typedName) {
    if (typedName.find('\0') != std::string::npos) {
        return false;
    }
    const size_t slash = typedName.rfind('/');
    const std::string_view namePart =
        std::string_view(typedName).substr(slash == std::string::npos ? 0 : slash + 1);
    for (char c : namePart) {
        if (IsForbiddenInFileName(c)) {
            return false;
        }
    }
    return true;
}

void RequireValidWallpaperName(const std::string& typedName, const std::string& fileName) {
    if (!IsValidWallpaperName(typedName)) {
        throw CannotCreateFile(fileName);
    }
}

bool WouldReplaceFile(const std::string& fileName) {
    if (!NameTaken(fileName)) {
        return false;
    }
    // A dangling link is replaced too; only a folder (or a link to one) is not a file to replace.
    std::error_code error;
    return !std::filesystem::is_directory(std::filesystem::status(PathFromNative(fileName), error));
}
