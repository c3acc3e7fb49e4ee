// The frame timer on Qt: the wake-ups are a single-shot precise QTimer, activation comes from
// the application's state signal, and a modal dialog's own loop holds the ticks back.
#include "present/dxtimer_qt.h"

#include <QApplication>
#include <QGuiApplication>

TDXTimer::TDXTimer(QObject* parent, TickSource clock)
    : QObject(parent), TCustomDXTimer(std::move(clock)) {
    wakeUp_.setSingleShot(true);
    wakeUp_.setTimerType(Qt::PreciseTimer);
    connect(&wakeUp_, &QTimer::timeout, this, [this] { Check(); });
    bool active = true;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        active = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    SetApplicationActive(state == Qt::ApplicationActive);
                });
    }
    Start(active);
}

void TDXTimer::IgnoreApplicationState() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        disconnect(app, &QGuiApplication::applicationStateChanged, this, nullptr);
    }
}

void TDXTimer::WakeUpIn(uint32_t milliseconds) {
    wakeUp_.start(static_cast<int>(milliseconds));
}

void TDXTimer::CancelWakeUp() {
    wakeUp_.stop();
}

bool TDXTimer::InModalLoop() const {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           QApplication::activeModalWidget() != nullptr;
}
