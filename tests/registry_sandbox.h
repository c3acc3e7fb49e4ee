// A registry of its own for each test of the settings store: the settings key removed before
// and after the test, a key as an earlier run left it, a key that cannot be opened, and a
// record of the key that tells whether anything was written. On Windows it is the current
// user's real key, HKEY_CURRENT_USER\Software\Dorivir_Vennora; elsewhere a private registry
// file in a folder of the test's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <filesystem>

/// Sets an environment variable and restores it when destroyed.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};
#endif

/// The settings key below HKEY_CURRENT_USER, as the registry calls take it.
constexpr const char* SettingsKeyPath = "Software\\Dorivir_Vennora";

/// What tells one state of the stored settings from another.
struct RegistrySnapshot {
    bool Exists = false;
    /// The registry file's inode and modification time, or the key's last write time.
    std::string Identity;
    /// The registry file's bytes, or every value of the key with its type and data.
    std::string Content;
};

class RegistrySandbox {
  public:
    /// Starts without any stored settings (and, where a test can choose it, a screen of
    /// 1024 x 768 pixels at 32 bits).
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    /// Removes the settings key and everything it holds.
    void Clear();

    /// Replaces the key by one that holds the eight integers in registry order (all but the
    /// one named `skipped`) as REG_DWORD and, when given, "Path_Wall" as REG_SZ.
    void PutAll(const std::vector<int32_t>& values, const std::optional<std::string>& path,
                const std::string& skipped);

    /// The stored settings as they are now.
    RegistrySnapshot Take() const;

    /// Leaves the settings key impossible to open, for reading and for writing.
    void MakeKeyUnopenable();

    /// Gives the screen the width `width` when the system lets a test choose it; answers the
    /// width the system reports now.
    static int32_t UseScreenWidth(int32_t width);

#ifndef _WIN32
    /// The test's own folder, which holds "config" (XDG_CONFIG_HOME) and "home" (HOME).
    const std::filesystem::path& Root() const {
        return root_;
    }

  private:
    std::filesystem::path root_;
    std::optional<ScopedEnv> config_;
    std::optional<ScopedEnv> home_;
#endif
};
