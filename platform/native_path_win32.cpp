// File names on Windows: the ANSI code page to the wide characters std::filesystem keeps, and
// back.
#include "platform/native_path.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace {

// Windows' conversion calls take int lengths, so a size above INT_MAX throws std::length_error
// rather than being cut short by the cast.
int LengthOf(size_t size) {
    if (size > static_cast<size_t>(INT_MAX)) {
        throw std::length_error("file name too long");
    }
    return static_cast<int>(size);
}

}  // namespace

std::filesystem::path PathFromNative(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    const int length = LengthOf(name.size());
    // There are two passes. This one has no output buffer and only answers the number of wide
    // characters; the next fills a string of exactly that size. Because the length is given
    // explicitly, no terminating zero is counted or written.
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, name.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.data(), length, wide.data(), wideLength);
    return std::filesystem::path(wide);
}

std::string NativeFromPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) {
        return {};
    }
    const int length = LengthOf(wide.size());
    const int narrowLength =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(narrowLength), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, narrow.data(), narrowLength, nullptr,
                        nullptr);
    return narrow;
}
