// TTrackBar: the pixel layout of groove, thumb and ticks in a 10-pixel-high control, the
// mapping between values and columns, and dragging and paging with the mouse.
#include "config_ui/track_bar_qt.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "config_ui/form_look_qt.h"

namespace {

/// The thumb is 2 * 3 + 1 columns wide; its centre column sits over the value's tick.
constexpr int ThumbHalfWidth = 3;
/// Full-width rows of the thumb; below them it narrows to a point toward the ticks.
constexpr int ThumbBodyRows = 5;
/// The groove's two rows cross the thumb's body.
constexpr int GrooveTop = 2;
/// Tick marks fill the bottom rows; the first and last tick are one row longer.
constexpr int TickRows = 2;

/// Holding the button beside the thumb pages again after this delay, then at this interval.
constexpr int PageRepeatDelay = 500;
constexpr int PageRepeatInterval = 50;

/// Grey shades of a classic 3D control; light grey reads well on the form's black.
constexpr QRgb Highlight = qRgb(255, 255, 255);
constexpr QRgb LightGrey = qRgb(192, 192, 192);
constexpr QRgb Shadow = qRgb(128, 128, 128);
constexpr QRgb DimGrey = qRgb(96, 96, 96);

/// numerator / denominator rounded to nearest, both non-negative and the denominator positive.
int64_t RoundedQuotient(int64_t numerator, int64_t denominator) {
    return (2 * numerator + denominator) / (2 * denominator);
}

}  // namespace

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // A click gives the focus as well, so the arrow keys move the slider clicked last.
    setFocusPolicy(Qt::StrongFocus);
    connect(&pageRepeat_, &QTimer::timeout, this, [this] {
        pageRepeat_.setInterval(PageRepeatInterval);
        PageTowardPointer();
    });
}

int TTrackBar::ThumbCentre(int value) const {
    const int64_t range = int64_t{maximum()} - minimum();
    const int span = std::max(0, width() - 1 - 2 * ThumbHalfWidth);
    if (range <= 0) {
        return ThumbHalfWidth;
    }
    const int64_t steps = int64_t{std::clamp(value, minimum(), maximum())} - minimum();
    return ThumbHalfWidth + static_cast<int>(RoundedQuotient(steps * span, range));
}

int TTrackBar::ValueAt(int x) const {
    const int64_t range = int64_t{maximum()} - minimum();
    const int span = std::max(0, width() - 1 - 2 * ThumbHalfWidth);
    if (range <= 0 || span == 0) {
        return minimum();
    }
    const int64_t column = std::clamp(x - ThumbHalfWidth, 0, span);
    return static_cast<int>(minimum() + RoundedQuotient(column * range, span));
}

void TTrackBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    PaintGroove(painter);
    PaintTicks(painter);
    PaintThumb(painter);
}

void TTrackBar::PaintGroove(QPainter& painter) const {
    const int length = width() - 2;
    painter.fillRect(1, GrooveTop, length, 1, QColor(Shadow));
    painter.fillRect(1, GrooveTop + 1, length, 1, QColor(isEnabled() ? LightGrey : DimGrey));
}

void TTrackBar::PaintTicks(QPainter& painter) const {
    if (tickPosition() == NoTicks) {
        return;
    }
    const QColor colour(isEnabled() ? LightGrey : DimGrey);
    const auto tick = [&](int value) {
        const int rows = value == minimum() || value == maximum() ? TickRows + 1 : TickRows;
        painter.fillRect(ThumbCentre(value), height() - rows, 1, rows, colour);
    };
    const int64_t interval = std::max(1, tickInterval());
    for (int64_t value = minimum(); value <= maximum(); value += interval) {
        tick(static_cast<int>(value));
    }
    if ((int64_t{maximum()} - minimum()) % interval != 0) {
        tick(maximum());
    }
}

void TTrackBar::PaintThumb(QPainter& painter) const {
    const int left = ThumbCentre(sliderPosition()) - ThumbHalfWidth;
    const int right = left + 2 * ThumbHalfWidth;
    // The focused slider's thumb takes the form's text colour: it is the one the keys move.
    const QColor face = !isEnabled() ? QColor(DimGrey)
                        : hasFocus() ? SettingsTextColor()
                                     : QColor(LightGrey);
    for (int row = 0; row < ThumbBodyRows + ThumbHalfWidth - 1; ++row) {
        const int inset = std::max(0, row - ThumbBodyRows + 1);
        painter.fillRect(left + inset, row, right - left + 1 - 2 * inset, 1, face);
        painter.fillRect(right - inset, row, 1, 1, QColor(Shadow));
    }
    painter.fillRect(left, 0, right - left, 1, QColor(Highlight));
    painter.fillRect(left, 0, 1, ThumbBodyRows, QColor(Highlight));
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    EndMouseAction();
    const int x = event->position().toPoint().x();
    const int centre = ThumbCentre(sliderPosition());
    if (std::abs(x - centre) <= ThumbHalfWidth) {
        dragging_ = true;
        dragOffset_ = x - centre;
        setSliderDown(true);
        return;
    }
    pointerX_ = x;
    pageAction_ = x > centre ? SliderPageStepAdd : SliderPageStepSub;
    pageRepeat_.start(PageRepeatDelay);
    PageTowardPointer();
}

void TTrackBar::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (dragging_) {
        setSliderPosition(ValueAt(x - dragOffset_));
    } else {
        pointerX_ = x;
    }
    event->accept();
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    EndMouseAction();
}

void TTrackBar::EndMouseAction() {
    pageRepeat_.stop();
    pageAction_ = SliderNoAction;
    if (dragging_) {
        dragging_ = false;
        setSliderDown(false);
    }
}

void TTrackBar::PageTowardPointer() {
    const int centre = ThumbCentre(sliderPosition());
    const bool reached = pageAction_ == SliderPageStepAdd ? centre + ThumbHalfWidth >= pointerX_
                                                          : centre - ThumbHalfWidth <= pointerX_;
    const int before = sliderPosition();
    if (!reached) {
        triggerAction(pageAction_);
    }
    if (reached || sliderPosition() == before) {
        pageRepeat_.stop();
    }
}
