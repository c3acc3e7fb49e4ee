// The host facilities that need the X server: screen metrics from the primary screen, the
// pointer position, the blank cursor while the display counter hides it, and the hand-over of
// the keyboard and pointer grabs to a dialog.
#pragma once

#include <QPointer>
#include <QWidget>
#include <utility>

#include "platform/cursor.h"

/// Fills the screen metrics from the primary screen (size in device pixels; its depth, with
/// depths such as 15 or 30 counted as the 16 or 32 bits they are stored in) and plugs the pointer
/// query and the cursor's visibility into the cursor stand-in. Call once after the QApplication
/// exists.
void InstallX11Host();

/// The pointer position on the root window in screen pixels (XQueryPointer); without an X
/// connection (offscreen), Qt's idea of the cursor position.
bool QueryPointerPosition(POINT* point);

/// Shows or blanks the cursor over the program's windows.
void ApplyCursorVisibility(bool visible);

/// While it lives, the keyboard and the pointer that the program's widgets had grabbed are free
/// for a dialog: a message box, or one that a host library opens on an X connection of its own
/// while the caller blocks (the release reaches the X server before the constructor returns).
/// Its end grabs them again for the widgets that are still visible.
class InputGrabsReleased {
  public:
    InputGrabsReleased();
    ~InputGrabsReleased();
    InputGrabsReleased(const InputGrabsReleased&) = delete;
    InputGrabsReleased& operator=(const InputGrabsReleased&) = delete;

  private:
    QPointer<QWidget> keyboardGrabber_;
    QPointer<QWidget> mouseGrabber_;
};

/// Runs `dialog` with the grabs released (see InputGrabsReleased) and answers its result.
template <class F>
auto WithInputGrabsReleased(F&& dialog) {
    const InputGrabsReleased released;
    return std::forward<F>(dialog)();
}
