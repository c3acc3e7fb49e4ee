// The registry sandbox on the registry file: a private XDG_CONFIG_HOME and HOME per test.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/registry.h"
#include "platform/screen_metrics.h"
#include "registry_sandbox.h"

namespace fs = std::filesystem;

// Saves the variable's earlier value, if it had one, then overwrites it.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) {
        // The value is copied into a string because the pointer returned by getenv may be
        // invalidated by the setenv that follows.
        saved_ = old;
    }
    setenv(name, value.c_str(), 1);
}

// Puts back the saved value, or removes the variable if it did not exist before.
ScopedEnv::~ScopedEnv() {
    if (saved_) {
        setenv(name_, saved_->c_str(), 1);
    } else {
        unsetenv(name_);
    }
}

// mkdtemp replaces the X characters in place and creates a folder with a unique name.
// XDG_CONFIG_HOME and HOME then point into it, so each test works in its own folder.
RegistrySandbox::RegistrySandbox() {
    char pattern[] = "/tmp/vennora-settings-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    root_ = pattern;
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "home");
    config_.emplace("XDG_CONFIG_HOME", (root_ / "config").string());
    home_.emplace("HOME", (root_ / "home").string());
    // Sets the screen to 1024 x 768 pixels at 32 bits for every test.
    SetScreenMetrics(1024, 768, 32);
}

// Restores the environment before the folder is deleted. The error_code overload keeps remove_all
// from throwing inside the destructor.
RegistrySandbox::~RegistrySandbox() {
    config_.reset();
    home_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// remove_all also removes the folder that MakeKeyUnopenable puts in the file's place.
void RegistrySandbox::Clear() {
    std::error_code ignored;
    fs::remove_all(RegistryFilePath(), ignored);
}

// Written by hand, as a registry export would hold them.
void RegistrySandbox::PutAll(const std::vector<int32_t>& values,
                             const std::optional<std::string>& path, const std::string& skipped) {
    // values[i] is written under names[i], so the values must follow this registry order.
    static const char* const names[] = {"Speed",   "Bright", "Vennora", "Size",
                                        "Segment", "Blur",   "Rands",   "Circle"};
    std::string text =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n";
    for (size_t i = 0; i < values.size(); ++i) {
        if (names[i] != skipped) {
            char line[64];
            // Casting to uint32_t prints negative values in two's complement. For example -1 is
            // written as ffffffff.
            std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", names[i],
                          static_cast<uint32_t>(values[i]));
            text += line;
        }
    }
    if (path) {
        text += "\"Path_Wall\"=\"" + *path + "\"\n";
    }
    const fs::path file = RegistryFilePath();
    // The parent folders may not exist yet, either after Clear or before the first write.
    fs::create_directories(file.parent_path());
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(file, std::ios::binary) << text;
}

// A failed stat means there is no stored settings file, and Exists stays false.
RegistrySnapshot RegistrySandbox::Take() const {
    RegistrySnapshot snapshot;
    struct stat status {};
    if (stat(RegistryFilePath(), &status) != 0) {
        return snapshot;
    }
    snapshot.Exists = true;
    // The inode together with the modification time in nanoseconds reveals a rewrite even when the
    // bytes stay the same.
    snapshot.Identity = std::to_string(status.st_ino) + " " +
                        std::to_string(status.st_mtim.tv_sec) + "." +
                        std::to_string(status.st_mtim.tv_nsec);
    // Content is read only from a regular file. The folder left by MakeKeyUnopenable counts as
    // existing but has empty content.
    if (S_ISREG(status.st_mode)) {
        std::ifstream in(RegistryFilePath(), std::ios::binary);
        snapshot.Content.assign(std::istreambuf_iterator<char>(in), {});
    }
    return snapshot;
}

// A folder where the registry file belongs can be neither read nor written.
void RegistrySandbox::MakeKeyUnopenable() {
    // Creating a folder at the file's own path makes any attempt to open it as a file fail, for
    // reading and for writing.
    Clear();
    fs::create_directories(RegistryFilePath());
}

int32_t RegistrySandbox::UseScreenWidth(int32_t width) {
    // The height and depth are kept at 768 and 32. The width is then read back from the system.
    SetScreenMetrics(width, 768, 32);
    return GetSystemMetrics(SM_CXSCREEN);
}
