// What the settings form and save dialog tests share: a private home, settings folder and
// working directory per test, stored options, and a surface and timer without a display.
#pragma once

#ifndef _WIN32
#include <stdlib.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/frame_image.h"
#include "present/dxdraw.h"
#include "present/dxtimer.h"
#include "settings/settings.h"

#ifndef _WIN32
/// A fresh HOME, XDG_CONFIG_HOME and working directory, removed afterwards.
class PrivateHome {
  public:
    PrivateHome() {
        char pattern[] = "/tmp/vennora-form-XXXXXX";
        root_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        std::filesystem::current_path(root_);
    }
    ~PrivateHome() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::string& Root() const { return root_; }

  private:
    std::string root_;
    std::filesystem::path previous_;
};
#endif

/// The whole content of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Stores a full set of options, as an earlier run would have.
inline void StoreSettings(int32_t speed, int32_t bright, int32_t vennora, int32_t size,
                          int32_t segment, int32_t blur, int32_t rands, int32_t circle) {
    Settings stored{speed, bright, vennora, size, segment, blur, rands, circle, {}};
    SaveSettings(stored);
}

/// The options as stored now (read without the first-run rule applying to a stored set).
inline Settings StoredSettings() {
    Settings stored;
    LoadSettings(stored, SettingsMode::SettingsForm);
    return stored;
}

/// A surface that keeps what it was asked to do.
class FakeSurface : public TCustomDXDraw {
  public:
    void Finalize() override { Initialized = false; }
    void Initialize() override {
        if (FailInitialize) {
            throw std::runtime_error("Surface cannot be made");
        }
        Initialized = true;
    }
    bool CanPresent() override { return Initialized; }
    void ClearSurface(uint32_t /*color*/) override {}
    void LoadImage(const TDIB& image) override {
        LoadedWidth = image.Width();
        LoadedHeight = image.Height();
    }
    void Present() override { ++Presented; }

    bool FailInitialize = false;
    bool Initialized = false;
    int32_t LoadedWidth = -1;
    int32_t LoadedHeight = -1;
    int Presented = 0;
};

/// A timer that is never woken: only its enabled state and handler matter here.
class FakeTimer : public TCustomDXTimer {
  protected:
    void WakeUpIn(uint32_t /*milliseconds*/) override {}
    void CancelWakeUp() override {}
};
