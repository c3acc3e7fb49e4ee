// TTrackBar: the settings form's horizontal slider, drawn to fit a 10-pixel-high control with
// one tick mark per step below it, and paging toward a click beside the thumb.
#pragma once

#include <QSlider>
#include <QTimer>

class QPainter;

/// A horizontal slider whose groove, thumb and tick marks fit into a control 10 pixels high:
/// groove and a downward-pointing thumb at the top, tick marks in the bottom rows, one every
/// `tickInterval()` steps (1 when it is 0) from `minimum()` to `maximum()`, none for
/// `NoTicks` (any other tick position draws them below: there is no room above).
///
/// Mouse: a left click on the thumb drags it; a left click beside it moves the value by one
/// `pageStep()` toward the click and, while the button is held, keeps paging in that direction
/// until the thumb reaches the pointer. Keys and the wheel work as for any slider. As for any
/// slider, `valueChanged` is emitted only when the value changes.
class TTrackBar : public QSlider {
  public:
    explicit TTrackBar(QWidget* parent = nullptr);

    /// Column of the thumb's centre, and of the tick mark, at `value` (clamped to the range).
    int ThumbCentre(int value) const;
    /// The value whose thumb centre lies nearest to column `x`.
    int ValueAt(int x) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void PaintGroove(QPainter& painter) const;
    void PaintTicks(QPainter& painter) const;
    void PaintThumb(QPainter& painter) const;
    /// One page toward the pointer; ends the paging once the thumb has reached it.
    void PageTowardPointer();
    /// Ends a drag or a held page click.
    void EndMouseAction();

    QTimer pageRepeat_;
    SliderAction pageAction_ = SliderNoAction;
    int pointerX_ = 0;
    /// Pointer column minus the thumb's centre when the drag began.
    int dragOffset_ = 0;
    bool dragging_ = false;
};
