// Host libraries over the dynamic loader: the name is handed over as given, so the loader's own
// search (LD_LIBRARY_PATH, the cache, the system directories) finds it.
#include "platform/host_libraries.h"

#include <dlfcn.h>

HMODULE LoadSystemLibrary(const char* fileName) {
    if (fileName == nullptr) {
        return nullptr;
    }
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
    if (module == nullptr || procName == nullptr) {
        return nullptr;
    }
    return dlsym(module, procName);
}

bool FreeLibrary(HMODULE module) {
    return module != nullptr && dlclose(module) == 0;
}
