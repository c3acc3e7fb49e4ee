// The registry sandbox on the real registry: the current user's settings key, removed before
// and after each test.
#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include "platform/registry.h"
#include "registry_sandbox.h"

namespace {

// The names PutAll writes, in order: values[i] is stored under IntegerNames[i], so callers pass at
// most eight integers in this order, and a shorter vector leaves the later names unwritten.
const char* const IntegerNames[] = {"Speed",   "Bright", "Vennora", "Size",
                                    "Segment", "Blur",   "Rands",   "Circle"};

// Turns a failed registry status into an exception whose text names the step and the number, so a
// status of 5 while writing Path_Wall gives "Path_Wall failed with 5"; ERROR_SUCCESS passes
// silently.
void Check(LONG status, const char* what) {
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error(std::string(what) + " failed with " + std::to_string(status));
    }
}

/// Opens the key with `access` only; null when it does not exist.
HKEY OpenKey(REGSAM access) {
    HKEY key = nullptr;
    // Any failure gives null, not only a missing key, so a key that exists but refuses `access`
    // looks the same to callers as one that is gone.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, access, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

/// Gives the key back its inherited access rules, which a key made unopenable has lost. Its
/// owner may always do this.
void RestoreAccess() {
    // Only WRITE_DAC is asked for, the one right needed to replace the rules; a missing key
    // returns at once, so Clear also works when nothing is there.
    HKEY key = OpenKey(WRITE_DAC);
    if (key == nullptr) {
        return;
    }
    SECURITY_DESCRIPTOR everyone;
    InitializeSecurityDescriptor(&everyone, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&everyone, TRUE, nullptr, FALSE);  // no rules: full access
    // The status is not checked here; if the rules stay, Clear's delete or its final open reports
    // the key that is left.
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &everyone);
    RegCloseKey(key);
}

std::string Hex(const BYTE* data, DWORD size) {
    // Writes two lowercase hex digits per byte with no separator, so bytes 0x0a 0xff give "0aff";
    // pair holds the two digits and the terminator.
    std::string text;
    for (DWORD i = 0; i < size; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x", data[i]);
        text += pair;
    }
    return text;
}

}  // namespace

RegistrySandbox::RegistrySandbox() {
    // Each sandbox starts with no settings key and throws when one cannot be removed.
    Clear();
}

RegistrySandbox::~RegistrySandbox() {
    // A destructor must not throw, so a failed removal is only reported on stderr.
    try {
        Clear();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the settings key was not removed: %s\n", error.what());
    }
}

void RegistrySandbox::Clear() {
    // Rules are restored first so a key left by MakeKeyUnopenable can be deleted; without this
    // step the delete would be refused.
    RestoreAccess();
    const LONG status = RegDeleteTreeA(HKEY_CURRENT_USER, SettingsKeyPath);
    // A key that is already gone is the wanted state, not an error.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        Check(status, "removing the settings key");
    }
    // Reopening proves the removal: any key still openable for reading fails the sandbox.
    if (HKEY left = OpenKey(KEY_READ)) {
        RegCloseKey(left);
        throw std::runtime_error("the settings key is still there");
    }
}

void RegistrySandbox::PutAll(const std::vector<int32_t>& values,
                             const std::optional<std::string>& path, const std::string& skipped) {
    // Clearing first means values from an earlier PutAll or test never remain beside the new ones.
    Clear();
    HKEY key = nullptr;
    Check(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr),
          "creating the settings key");
    for (size_t i = 0; i < values.size(); ++i) {
        // A name equal to `skipped` is left unwritten; a `skipped` matching no name writes them
        // all.
        if (IntegerNames[i] != skipped) {
            // Stored as a four-byte DWORD; the conversion keeps the bit pattern, so -1 is written
            // as 0xFFFFFFFF.
            const DWORD value = static_cast<DWORD>(values[i]);
            Check(RegSetValueExA(key, IntegerNames[i], 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&value), sizeof value),
                  IntegerNames[i]);
        }
    }
    // Without a path no Path_Wall value exists; with one it is REG_SZ and the size counts the
    // terminating null, so "" is stored as one byte.
    if (path) {
        Check(RegSetValueExA(key, "Path_Wall", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(path->c_str()),
                             static_cast<DWORD>(path->size() + 1)),
              "Path_Wall");
    }
    RegCloseKey(key);
}

RegistrySnapshot RegistrySandbox::Take() const {
    RegistrySnapshot snapshot;
    HKEY key = OpenKey(KEY_READ);
    // A missing key returns the snapshot as default-constructed, with Exists never set to true.
    if (key == nullptr) {
        return snapshot;
    }
    snapshot.Exists = true;
    FILETIME written{};
    // Only the last write time is asked for; Identity joins its two halves as "high:low", so it
    // follows the key's last write.
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, &written);
    snapshot.Identity =
        std::to_string(written.dwHighDateTime) + ":" + std::to_string(written.dwLowDateTime);
    // Values are enumerated by index until the first non-success status, which the end of the list
    // gives.
    for (DWORD index = 0;; ++index) {
        char name[256];
        // Both sizes are reset each round because RegEnumValueA overwrites them with the lengths
        // it wrote.
        DWORD nameSize = sizeof name;
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        DWORD type = REG_NONE;
        if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        // nameSize now excludes the terminator; each value adds a line "name type hex", so a
        // REG_DWORD Speed of 10 gives "Speed 4 0a000000".
        snapshot.Content += std::string(name, nameSize) + " " + std::to_string(type) + " " +
                            Hex(data, dataSize) + "\n";
    }
    RegCloseKey(key);
    return snapshot;
}

// A key whose access rules grant nothing: opening it fails, for reading and for writing.
void RegistrySandbox::MakeKeyUnopenable() {
    Clear();
    HKEY key = nullptr;
    Check(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr),
          "creating the settings key");
    SECURITY_DESCRIPTOR nobody;
    InitializeSecurityDescriptor(&nobody, SECURITY_DESCRIPTOR_REVISION);
    ACL empty;
    // The ACL is only its header, with no room for entries, so it grants nothing; a null DACL, as
    // in RestoreAccess, would instead grant everything.
    InitializeAcl(&empty, sizeof empty, ACL_REVISION);
    SetSecurityDescriptorDacl(&nobody, TRUE, &empty, FALSE);
    const LONG status = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &nobody);
    // The key is closed before Check so a failure does not leave the handle open.
    RegCloseKey(key);
    Check(status, "taking every access right from the settings key");
}

int32_t RegistrySandbox::UseScreenWidth(int32_t /*width*/) {
    // The requested width is ignored; the result is the primary screen's width as the system
    // reports it.
    return GetSystemMetrics(SM_CXSCREEN);
}
