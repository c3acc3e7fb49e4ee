// Host libraries on Windows: loaded by their full path in the system folder, so that the
// search order (the program's folder, the working folder, PATH) never comes into play.
#include "platform/host_libraries.h"

#include <string>

HMODULE LoadSystemLibrary(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        return nullptr;
    }
    const std::string name(fileName);
    if (name.find_first_of("\\/:") != std::string::npos) {
        return nullptr;  // a file name only: a path could lead out of the system folder
    }
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    const std::string path = std::string(folder, length) + "\\" + name;
    // With a full path, this flag makes the library's own imports resolve from its folder.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
