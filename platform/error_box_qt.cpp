// The application's error box: the message of an error raised inside an event handler.
#include "platform/error_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/host_x11.h"

void ShowErrorBox(const std::exception& error) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    // A full-screen saver holds the keyboard and pointer and hides the cursor; the box needs
    // them while it is open.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, QString::fromUtf8(error.what()),
                    QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    WithInputGrabsReleased([&box] { box.exec(); });
    QApplication::restoreOverrideCursor();
}
