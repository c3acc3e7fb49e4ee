// The frame timer on Qt: a single-shot precise QTimer wakes the shared timer when it asks, and
// the application's state changes tell it of activation.
#pragma once

#include <QObject>
#include <QTimer>

#include "present/dxtimer.h"

class TDXTimer : public QObject, public TCustomDXTimer {
    Q_OBJECT

  public:
    /// `clock` defaults to GetTickCount.
    explicit TDXTimer(QObject* parent, TickSource clock = {});

    /// Stops following the application's activation: from then on only SetApplicationActive says
    /// whether the application counts as active (a picture drawn into a window that another
    /// program owns and keeps in front, while that program holds the focus).
    void IgnoreApplicationState();

  protected:
    void WakeUpIn(uint32_t milliseconds) override;
    void CancelWakeUp() override;
    bool InModalLoop() const override;

  private:
    QTimer wakeUp_;
};
