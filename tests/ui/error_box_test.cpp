// Errors raised inside handlers: Guarded shows their text in the application's message box and
// the program goes on.
#include "platform/error_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <stdexcept>

namespace {

class ErrorBox : public testing::Test {
  protected:
    /// Closes the message box once it is open and notes what it showed.
    void AnswerNextBox() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
    }

    bool offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    QString title;
    QString text;
};

TEST_F(ErrorBox, GuardedShowsTheMessageAndGoesOn) {
    AnswerNextBox();
    Guarded(
        [] { throw std::runtime_error("Index of the scanning line exceeded the range. (-1)"); });
    EXPECT_EQ(title, "Dorivir_Vennora Screensaver");
    EXPECT_EQ(text, "Index of the scanning line exceeded the range. (-1)");
}

TEST_F(ErrorBox, GuardedRunsTheHandlerWithoutABoxWhenNothingIsRaised) {
    int runs = 0;
    Guarded([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(text.isEmpty());
}

}  // namespace
