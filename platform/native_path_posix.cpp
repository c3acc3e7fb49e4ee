// File names on Linux: the bytes as they are.
#include "platform/native_path.h"

std::filesystem::path PathFromNative(const std::string& name) {
    return std::filesystem::path(name);
}

std::string NativeFromPath(const std::filesystem::path& path) {
    return path.native();
}
