// The settings form's slider: one tick mark per step under the thumb's positions, paging toward
// a click beside the thumb (held: until the thumb reaches the pointer), dragging and keys.
#include "config_ui/track_bar_qt.h"
#include "tests/ui/qt_test_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Registering at static initialisation puts the environment in place before any test runs; gtest
// takes ownership of the object and deletes it.
testing::Environment* const QtEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

/// A slider as the settings form makes it, on the form's black, with its changes counted.
struct Slider {
    // The slider sits on a black window so that LitRuns can tell thumb and tick pixels from the
    // background.
    Slider(int minimum, int maximum, int width = 120) {
        QPalette look = bar.palette();
        look.setColor(QPalette::Window, Qt::black);
        bar.setPalette(look);
        // The height of 10 is what the tick test asserts, and the ticks are read from its bottom
        // row.
        bar.setGeometry(0, 0, width, 10);
        bar.setRange(minimum, maximum);
        bar.setTickPosition(QSlider::TicksBelow);
        bar.setTickInterval(1);
        bar.setSingleStep(1);
        // A page of 2 is what the click cases expect: a click right of value 6 lands on 8, not on
        // the clicked value.
        bar.setPageStep(2);
        bar.show();
        // The connection is made last, so any value adjustment caused by setRange above is not
        // counted. The lambda captures this, so a Slider must stay where it was built.
        QObject::connect(&bar, &QSlider::valueChanged,
                         [this](int value) { changes.push_back(value); });
    }
    TTrackBar bar;
    // Every valueChanged emission in order, duplicates included.
    std::vector<int> changes;
};

/// Columns where runs of lit pixels start and end in one row.
struct LitRun {
    int First;
    int Last;
};

// Pixels with grey level 48 or more count as lit. A lit column directly after the last run extends
// it, and any gap starts a new run. For example, lit columns 3, 4, 5 and 9 give {3,5} and {9,9}.
// An unlit row gives an empty vector.
std::vector<LitRun> LitRuns(const QImage& image, int row) {
    std::vector<LitRun> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, row)) < 48) {
            continue;
        }
        if (!runs.empty() && runs.back().Last == x - 1) {
            runs.back().Last = x;
        } else {
            runs.push_back({x, x});
        }
    }
    return runs;
}

// The event is sent straight to the widget, bypassing the queue, so its effect can be checked on
// the next line. Row 5 is the middle of the 10-pixel control. The button is always the left one,
// and held gives the buttons down after the event.
void Mouse(QWidget& target, QEvent::Type type, int x, Qt::MouseButtons held) {
    const QPointF at(x, 5);
    QMouseEvent event(type, at, target.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

void Press(QWidget& target, int x) {
    Mouse(target, QEvent::MouseButtonPress, x, Qt::LeftButton);
}

void Release(QWidget& target, int x) {
    // After a release no button is held, so the button state is NoButton.
    Mouse(target, QEvent::MouseButtonRelease, x, Qt::NoButton);
}

/// Runs the event loop until `done` holds or two seconds pass.
template <typename Condition>
bool ProcessEventsUntil(Condition done) {
    // Timers such as the held-click repeat fire only while events are processed, so the loop pumps
    // events for at most 10 ms at a time. The final call to done() lets a condition met just at
    // the deadline still pass.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

struct RangeCase {
    int Minimum;
    int Maximum;
    int Width;
};

// gtest uses this to show the parameter in failure messages, for example "1..6 in 120".
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.Minimum << ".." << c.Maximum << " in " << c.Width;
}

class TrackBarTicks : public testing::TestWithParam<RangeCase> {};

TEST_P(TrackBarTicks, OneMarkPerStepUnderTheThumbCentre) {
    const RangeCase& c = GetParam();
    Slider slider(c.Minimum, c.Maximum, c.Width);
    const QImage image = slider.bar.grab().toImage();
    ASSERT_EQ(image.height(), 10);
    // The bottom row is row 9. It should cross only the tick marks.
    const std::vector<LitRun> ticks = LitRuns(image, image.height() - 1);
    // There is one tick per value, inclusive at both ends. For example, 1..6 gives 6 ticks and
    // 0..100 gives 101.
    ASSERT_EQ(ticks.size(), static_cast<size_t>(c.Maximum - c.Minimum + 1));
    for (int value = c.Minimum; value <= c.Maximum; ++value) {
        // Ticks run left to right, so the tick for the minimum is ticks[0].
        const LitRun& tick = ticks[value - c.Minimum];
        // Each tick is a single column wide.
        EXPECT_EQ(tick.First, tick.Last) << value;
        slider.bar.setValue(value);
        // Row 1 crosses only the thumb's body: the groove lies lower, the ticks at the bottom.
        const std::vector<LitRun> thumb = LitRuns(slider.bar.grab().toImage(), 1);
        ASSERT_EQ(thumb.size(), 1u) << value;
        // Integer division rounds the midpoint down. For example, a thumb body over columns 10..15
        // has centre 12.
        EXPECT_EQ((thumb[0].First + thumb[0].Last) / 2, tick.First) << value;
        EXPECT_EQ(slider.bar.ThumbCentre(value), tick.First) << value;
        // ValueAt must map each tick column back to its own value, the inverse of ThumbCentre.
        EXPECT_EQ(slider.bar.ValueAt(tick.First), value);
    }
}

// The 0..100 case uses 240 columns so that 101 single-column ticks fit. The -2..2 case covers a
// negative minimum.
INSTANTIATE_TEST_SUITE_P(FormRanges, TrackBarTicks,
                         testing::Values(RangeCase{1, 6, 120}, RangeCase{1, 10, 120},
                                         RangeCase{1, 12, 120}, RangeCase{1, 17, 120},
                                         RangeCase{0, 100, 240}, RangeCase{-2, 2, 120}));

TEST(TrackBar, TicksStayWithinTheControlAtEveryWidth) {
    for (int width : {7, 20, 119, 120, 121}) {
        Slider slider(0, 100, width);
        // The minimum's centre is inset to column 3 and the maximum's to width - 4, whatever the
        // width.
        EXPECT_EQ(slider.bar.ThumbCentre(0), 3) << width;
        EXPECT_EQ(slider.bar.ThumbCentre(100), width - 4) << width;
        // Positions outside the control clamp to the range. At width 7 both ends sit at column 3
        // (7 - 4), so every position maps to 0.
        EXPECT_EQ(slider.bar.ValueAt(-50), 0) << width;
        EXPECT_EQ(slider.bar.ValueAt(width + 50), width > 7 ? 100 : 0) << width;
    }
}

struct ClickCase {
    const char* Name;
    int Start;
    /// The value under the click, or -1 for the thumb's own centre plus two columns.
    int ClickedValue;
    int Expected;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.Name;
}

class TrackBarClick : public testing::TestWithParam<ClickCase> {};

TEST_P(TrackBarClick, PagesTowardAClickBesideTheThumb) {
    const ClickCase& c = GetParam();
    Slider slider(1, 12);
    slider.bar.setValue(c.Start);
    slider.changes.clear();
    // Two columns right of the thumb's centre is still on the thumb, so that case must not page.
    const int x = c.ClickedValue < 0 ? slider.bar.ThumbCentre(c.Start) + 2
                                     : slider.bar.ThumbCentre(c.ClickedValue);
    Press(slider.bar, x);
    Release(slider.bar, x);
    EXPECT_EQ(slider.bar.value(), c.Expected);
    // A single press and release pages at most once, so exactly one change is expected, or none if
    // the value stays.
    const std::vector<int> expected =
        c.Expected == c.Start ? std::vector<int>{} : std::vector<int>{c.Expected};
    EXPECT_EQ(slider.changes, expected);
}

// FarRight and NextValueRight both go from 6 to 8, one page, even though value 7 is under the
// click. PastTheEnd clamps 11 + 2 to 12. AtTheEnd pages 12 down to 10. The name generator uses
// Name, which must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Clicks, TrackBarClick,
    testing::Values(ClickCase{"FarRight", 6, 11, 8}, ClickCase{"FarLeft", 6, 1, 4},
                    ClickCase{"NextValueRight", 6, 7, 8}, ClickCase{"PastTheEnd", 11, 12, 12},
                    ClickCase{"AtTheEnd", 12, 10, 10}, ClickCase{"OnTheThumb", 6, -1, 6}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.Name); });

TEST(TrackBar, HeldClickPagesUntilTheThumbReachesThePointer) {
    Slider slider(1, 12);
    // The slider starts at its minimum, 1, so the pointer is 8 values, four pages, to the right.
    const int x = slider.bar.ThumbCentre(9);
    Press(slider.bar, x);
    // The press pages once at once, from 1 to 3. Repeats come only from the event loop.
    EXPECT_EQ(slider.bar.value(), 3);
    EXPECT_TRUE(ProcessEventsUntil([&] { return slider.bar.value() == 9; }));
    // Further repeats would overshoot and come back; the thumb stays under the pointer.
    QElapsedTimer clock;
    clock.start();
    // Waiting another 250 ms gives further repeats time to fire, if any would.
    while (clock.elapsed() < 250) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    Release(slider.bar, x);
    EXPECT_EQ(slider.bar.value(), 9);
    // Each page is reported once, with no overshoot to 11 and no return.
    EXPECT_EQ(slider.changes, (std::vector<int>{3, 5, 7, 9}));
}

TEST(TrackBar, DraggingTheThumbFollowsThePointer) {
    Slider slider(1, 12);
    // The grab point is one column right of the thumb's centre. Moving to the same offset from
    // value 5's centre should give exactly 5.
    const int grip = slider.bar.ThumbCentre(1) + 1;
    Press(slider.bar, grip);
    EXPECT_TRUE(slider.bar.isSliderDown());
    Mouse(slider.bar, QEvent::MouseMove, slider.bar.ThumbCentre(5) + 1, Qt::LeftButton);
    EXPECT_EQ(slider.bar.value(), 5);
    // One more column still resolves to 5. No change is emitted, so it adds nothing to changes.
    Mouse(slider.bar, QEvent::MouseMove, slider.bar.ThumbCentre(5) + 2, Qt::LeftButton);
    // A pointer far past the right edge clamps the value to the maximum, 12.
    Mouse(slider.bar, QEvent::MouseMove, 500, Qt::LeftButton);
    Release(slider.bar, 500);
    EXPECT_FALSE(slider.bar.isSliderDown());
    EXPECT_EQ(slider.bar.value(), 12);
    EXPECT_EQ(slider.changes, (std::vector<int>{5, 12}));
}

TEST(TrackBar, ArrowKeysStepByOne) {
    Slider slider(1, 12);
    slider.bar.setValue(6);
    slider.changes.clear();
    // From 6, Right, Right and Left give 7, 8 and 7. End jumps to the maximum, 12.
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_End}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&slider.bar, &press);
    }
    // The value is already 12, so this emits nothing and changes ends with a single 12.
    slider.bar.setValue(12);
    EXPECT_EQ(slider.changes, (std::vector<int>{7, 8, 7, 12}));
}

}  // namespace
