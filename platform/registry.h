// The current user's registry, through the ANSI calls of Windows. On Windows they are the
// system's own. Elsewhere a stand-in keeps that registry in one file in the registry editor's
// export format, $XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg (~/.config when the variable is
// unset; a symbolic link there is followed, and a file without write permission is read but
// never written, as a registry the user may only read). The stand-in's calls have the
// Windows shapes; keys are full paths below HKEY_CURRENT_USER, key and value names compare
// case-insensitively and keep the case written.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else

#include <cstdint>

using LONG = int32_t;
using DWORD = uint32_t;
using BYTE = uint8_t;
using REGSAM = uint32_t;
using HKEY = struct RegistryKey*;
struct SECURITY_ATTRIBUTES;

/// The one root this stand-in serves.
extern HKEY const HKEY_CURRENT_USER;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

/// Opens an existing key (`subKey` relative to `root`, which is HKEY_CURRENT_USER or an open
/// key; leading, trailing and doubled backslashes are ignored). A key exists when the file has
/// its block or a block below it. Fails with ERROR_FILE_NOT_FOUND when the key does not exist
/// or the file is missing or unreadable. Close the handle with RegCloseKey. `options` is
/// ignored (Windows wants 0).
LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result);

/// Opens a key, adding its block to the file when the key is missing (its parents then exist
/// through it); `*disposition`, when given, says REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
/// Needs a file that can be written: fails with ERROR_ACCESS_DENIED when the folder cannot be
/// made or written, or the file exists but cannot be read or is read-only, ERROR_WRITE_FAULT
/// when writing fails. The reserved word, class, options and security are ignored: every key
/// of the file is a plain, lasting one.
LONG RegCreateKeyExA(HKEY root, const char* subKey, DWORD reserved, char* className, DWORD options,
                     REGSAM access, SECURITY_ATTRIBUTES* security, HKEY* result,
                     DWORD* disposition);

/// Reads a value as the registry stores it, from the file as it is now. A null or empty name
/// is the key's default value. `type` and `data` may be null. On entry `*dataSize` is the
/// buffer size; on return the value's size. A buffer that is too small gets nothing and the
/// call answers ERROR_MORE_DATA (type and size still reported). REG_SZ data includes its
/// terminating zero. Needs KEY_QUERY_VALUE; ERROR_FILE_NOT_FOUND for a missing value.
/// `reserved` is ignored (Windows wants null).
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataSize);

/// Writes a value (replacing one of the same name, whatever its type; the name keeps the
/// spelling it was first written with); needs KEY_SET_VALUE (else ERROR_ACCESS_DENIED). The
/// file is re-read and rewritten atomically under an advisory lock, so values written by other
/// processes meanwhile are kept; it keeps its mode, and a link to it stays a link. Names
/// holding a line break are refused (ERROR_INVALID_PARAMETER); a read-only file answers
/// ERROR_ACCESS_DENIED and is left as it is; a failed write answers ERROR_WRITE_FAULT or
/// ERROR_ACCESS_DENIED. `reserved` is ignored (Windows wants 0).
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);

/// Closes a handle; ERROR_INVALID_HANDLE for one that is not open. Closing the root is a no-op.
LONG RegCloseKey(HKEY key);

/// The file that stands in for the registry, from the environment at the time of the call.
const char* RegistryFilePath();

#endif
