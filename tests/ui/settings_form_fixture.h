// What the settings form and save dialog widget tests share beside the core tests' helpers:
// the offscreen application and a catcher for error boxes.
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
#include "tests/form_test_support.h"
#include "tests/ui/qt_test_application.h"

inline testing::Environment* const QtEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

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
