// What the settings form and save dialog tests share: the offscreen application, a private
// home, settings folder and working directory per test, and a catcher for error boxes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "platform/registry.h"
#include "platform/screen_metrics.h"
#include "settings/settings.h"
#include "tests/ui/qt_test_application.h"

inline testing::Environment* const QtEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

/// A fresh HOME, XDG_CONFIG_HOME and working directory, removed afterwards.
class PrivateHome {
  public:
    PrivateHome() {
        char pattern[] = "/tmp/vennora-ui-XXXXXX";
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

/// Closes every error box that opens while it lives and keeps the messages.
class ErrorBoxCatcher {
  public:
    ErrorBoxCatcher() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (box != nullptr && box->isVisible()) {
                    Messages.push_back(box->text().toStdString());
                    box->done(QMessageBox::Ok);
                }
            }
        });
        poll_.start(10);
    }

    std::vector<std::string> Messages;

  private:
    QTimer poll_;
};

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
