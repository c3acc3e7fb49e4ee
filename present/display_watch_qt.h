// The display watch on Qt's X11 connection: the DPMS state read once a second, and the
// VisibilityNotify events of the full-screen windows.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>
#include <vector>

class DisplayWatch;
class QWidget;

/// Reports to a DisplayWatch what the X server says: the display asleep by DPMS, and each
/// window's cover. Does nothing on a platform other than X11.
class DisplayWatchX11 : public QObject, public QAbstractNativeEventFilter {
  public:
    /// `watch` outlives the adapter.
    DisplayWatchX11(DisplayWatch& watch, QObject* parent);
    ~DisplayWatchX11() override;

    /// The windows that show the picture now: each is asked for its visibility changes and
    /// watched from now on, in place of those before.
    void Follow(const std::vector<QWidget*>& windows);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void ReadPower();

    DisplayWatch& watch_;
    QTimer poll_;
};
