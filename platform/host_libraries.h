// Run-time loading of the host's own libraries: LoadSystemLibrary, then GetProcAddress and
// FreeLibrary. On Windows a library comes from the system folder only, never from the working
// folder or the program's, so that a file of the same name planted there is never run.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else

/// Host library entries use the platform's one C calling convention here.
#define WINAPI

using HMODULE = void*;
using FARPROC = void*;

/// The address of the entry `procName`; null when absent or `module` is null.
FARPROC GetProcAddress(HMODULE module, const char* procName);

/// Releases a library loaded by LoadSystemLibrary; false for null or on failure.
bool FreeLibrary(HMODULE module);

#endif

/// Loads the host library `fileName` (a bare file name such as "MPR.DLL"); null when it cannot
/// be loaded. Windows: from the system folder (GetSystemDirectory) only, its own dependencies
/// looked up from there too. Elsewhere the name goes to the dynamic loader as given, whose
/// search (LD_LIBRARY_PATH, its cache, the system folders) leaves the working folder out.
HMODULE LoadSystemLibrary(const char* fileName);

/// The entry `procName` of `module` as a function of type `Function`; null when absent.
template <typename Function>
Function LibraryEntry(HMODULE module, const char* procName) {
    // Through the type that converts to any function type without complaint.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, procName)));
}
