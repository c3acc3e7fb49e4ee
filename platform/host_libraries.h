// Stand-in for run-time loading of host libraries: LoadLibrary/GetProcAddress/FreeLibrary over
// the dynamic loader, which searches for the name as given (LD_LIBRARY_PATH, cache, ...).
#pragma once

using HMODULE = void*;
using FARPROC = void*;

/// Loads the library named exactly `fileName`; null when it cannot be loaded.
HMODULE LoadLibrary(const char* fileName);

/// The address of the entry `procName`; null when absent or `module` is null.
FARPROC GetProcAddress(HMODULE module, const char* procName);

/// Releases a library loaded by LoadLibrary; false for null or on failure.
bool FreeLibrary(HMODULE module);
