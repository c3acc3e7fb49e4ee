// Settings form: creation steps on different screens, slider positioning, handlers and the
// rebuild requests they make, saving, Escape and closing, the preview frame.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "config_ui/unit2_qt.h"
#include "engine/frame_image.h"
#include "present/dxdraw_qt.h"
#include "present/dxtimer_qt.h"
#include "tests/control_changes.h"
#include "tests/ui/settings_form_fixture.h"

namespace {

// Screen metrics are set before the engine and form are made, so the form sees the screen given
// here.
struct FormRun {
    explicit FormRun(int32_t screenWidth, int32_t screenHeight) {
        SetScreenMetrics(screenWidth, screenHeight, 24);
        engine = std::make_unique<EngineState>();
        form = std::make_unique<TForm2Window>(*engine);
    }
    // Declared first, so it is made before the engine and form and destroyed after both.
    PrivateHome home;
    std::unique_ptr<EngineState> engine;
    std::unique_ptr<TForm2Window> form;
};

/// Ends the event loop with 3 if nothing else ends it first.
void ExitLoopAfterAWhile() {
    // Exit code 3 tells this guard's timeout apart from a run that the form ended itself, with 0.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
}

void PressKey(QWidget* target, int key) {
    // Sends only a key press, delivered at once.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// The status the form composes reaches StaticText7, which widens to hold it.
TEST(SettingsForm, ShowsTheSizeStatusInFull) {
    FormRun run(1920, 1200);
    // On a 1920 x 1200 screen TrackBar2 rests at 1, and the status names the desktop's own size.
    EXPECT_EQ(run.form->StaticTexts[6]->text().toStdString(), "1920x1200-Your Desktop");
    EXPECT_GE(run.form->StaticTexts[6]->width(), run.form->StaticTexts[6]->sizeHint().width());
    EXPECT_EQ(run.form->TrackBars[TrackBar2]->value(), 1);
}

TEST(SettingsForm, WallpaperSizeSliderShowsTableSizes) {
    FormRun run(1366, 768);
    run.form->TrackBars[TrackBar2]->setValue(2);
    EXPECT_EQ(run.form->StaticTexts[6]->text().toStdString(), "800x600");
}

// The positions the form gives the sliders are shown; an empty preview is drawn black, and
// the figure again once the slider is moved.
TEST(SettingsForm, StoredValuesOutsideTheRangesShowTheSliderPositions) {
    PrivateHome home;
    // The stored values lie outside the sliders' ranges. The asserted positions are the ones the
    // form picks, for example 100 on TrackBar1 and 6 on TrackBar2, which shows 1600x1200.
    StoreSettings(150, 100, 1, 10, 5, 0, 0, 0);
    SetScreenMetrics(1024, 768, 24);
    EngineState engine;
    TForm2Window form(engine);
    EXPECT_EQ(form.TrackBars[TrackBar1]->value(), 100);
    EXPECT_EQ(form.TrackBars[TrackBar2]->value(), 6);
    EXPECT_EQ(form.TrackBars[TrackBar4]->value(), 10);
    EXPECT_EQ(form.TrackBars[TrackBar6]->value(), 1);
    EXPECT_EQ(form.StaticTexts[6]->text().toStdString(), "1600x1200");
    // One preview frame is driven directly, without waiting for the timer.
    form.Form().DXTimerTimer(form.Timer, 1);
    EXPECT_TRUE(form.Surface->CanPresent()) << "an empty preview is shown black";
    // Moving TrackBar6 away and back requests a rebuild, so the next frame draws the 40 x 30
    // figure.
    form.TrackBars[TrackBar6]->setValue(2);
    form.TrackBars[TrackBar6]->setValue(1);
    form.Form().DXTimerTimer(form.Timer, 1);
    EXPECT_EQ(form.Surface->BackSurface().size(), QSize(40, 30)) << "the figure is shown again";
}

TEST(SettingsForm, RandomChoiceIsShownAndSaved) {
    PrivateHome home;
    SetScreenMetrics(1024, 768, 24);
    StoreSettings(10, 3, 12, 10, 12, 1, 1, 0);
    EngineState engine;
    TForm2Window form(engine);
    EXPECT_TRUE(form.CheckBoxes[CheckBox1]->isChecked());
    // With CheckBox1 set, the sliders show the values the engine drew, not the stored ones, and
    // saving stores the drawn Vennora.
    EXPECT_EQ(form.TrackBars[TrackBar3]->value(), engine.Settings.Vennora);
    EXPECT_EQ(form.TrackBars[TrackBar5]->value(), engine.Settings.Segment);
    form.Button1->click();
    EXPECT_EQ(StoredSettings().Vennora, engine.Settings.Vennora);
}

TEST(SettingsForm, CreationShowsTheFormWithItsPreview) {
    FormRun run(1024, 768);
    EXPECT_TRUE(run.form->CheckBoxes[CheckBox2]->isChecked());
    EXPECT_TRUE(run.form->Surface->Initialized());
    EXPECT_TRUE(run.form->isVisible());
    // Showing the form's own positions does not count as a user's move.
    EXPECT_EQ(run.engine->RebuildRequested, 0);
}

QRect RectOf(const ControlPlace& place) {
    return {place.Left, place.Top, place.Width, place.Height};
}

/// Checks that a label, check box or button stands at its place with its caption.
void ExpectPlaced(QWidget* control, const CaptionedPlace& layout) {
    EXPECT_EQ(control->geometry(), RectOf(layout.Place)) << layout.Caption;
    QString caption;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        caption = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        caption = button->text();
    }
    EXPECT_EQ(caption.toStdString(), layout.Caption);
}

TEST(SettingsForm, ControlsSitAtTheirPlaces) {
    FormRun run(1024, 768);
    TForm2Window& f = *run.form;
    EXPECT_EQ(f.windowTitle().toStdString(), SettingsFormCaption);
    EXPECT_EQ(f.size(), QSize(SettingsFormWidth, SettingsFormHeight));
    // Equal minimum and maximum sizes keep the form from being resized.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(f.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(f.Surface->geometry(), RectOf(DXDrawPlace));
    for (int i = 0; i < CheckBoxCount; ++i) {
        ExpectPlaced(f.CheckBoxes[i], CheckBoxLayouts[i]);
    }
    // The seventh text, the size status, is widened to fit the status from its place's corner.
    for (size_t i = 0; i + 1 < StaticTextLayouts.size(); ++i) {
        ExpectPlaced(f.StaticTexts[i], StaticTextLayouts[i]);
    }
    const ControlPlace& status = StaticTextLayouts.back().Place;
    EXPECT_EQ(f.StaticTexts.back()->pos(), QPoint(status.Left, status.Top));
    ExpectPlaced(f.Button1, ButtonLayouts[0]);
    ExpectPlaced(f.Button2, ButtonLayouts[1]);
    for (int i = 0; i < TrackBarCount; ++i) {
        const TrackBarLayout& layout = TrackBarLayouts[i];
        const QSlider* slider = f.TrackBars[i];
        SCOPED_TRACE(testing::Message() << "TrackBar" << i + 1);
        EXPECT_EQ(slider->geometry(), RectOf(layout.Place));
        EXPECT_EQ(slider->minimum(), layout.Minimum);
        EXPECT_EQ(slider->maximum(), layout.Maximum);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
        EXPECT_EQ(slider->tickInterval(), 1);
    }
    const QColor gold(225, 190, 0);
    for (QWidget* text :
         {static_cast<QWidget*>(f.StaticTexts[0]), static_cast<QWidget*>(f.StaticTexts[6]),
          static_cast<QWidget*>(f.CheckBoxes[CheckBox1]),
          static_cast<QWidget*>(f.CheckBoxes[CheckBox2])}) {
        EXPECT_EQ(text->palette().color(QPalette::WindowText), gold);
        EXPECT_TRUE(text->font().bold());
        EXPECT_EQ(text->font().pixelSize(), 13);
    }
    EXPECT_EQ(f.Button1->palette().color(QPalette::ButtonText), QColor(64, 64, 64));
    EXPECT_EQ(f.font().family().toStdString(), "Arial");
    EXPECT_EQ(f.font().pixelSize(), 16);
    EXPECT_TRUE(f.Surface->Options.Contains(doStretch));
    EXPECT_FALSE(f.Surface->Options.Contains(doFullScreen));
    EXPECT_FALSE(f.Surface->AutoSize);
    EXPECT_EQ(f.Timer->Interval, SettingsFormTimerInterval);
    EXPECT_TRUE(f.Timer->ActiveOnly);
    EXPECT_TRUE(f.Timer->Enabled());
}

class ControlChange : public testing::TestWithParam<ControlChangeCase> {};

TEST_P(ControlChange, SetsItsFieldAndRebuildsOnlyForGeometry) {
    const ControlChangeCase& c = GetParam();
    FormRun run(1024, 768);
    ASSERT_EQ(run.engine->RebuildRequested, 0);
    if (c.CheckBox) {
        QCheckBox* box = run.form->CheckBoxes[c.Index];
        // Checked first, because a click that left the box as it was would prove nothing.
        ASSERT_NE(box->isChecked(), c.Value != 0) << "a click would not change it";
        box->click();
    } else {
        run.form->TrackBars[c.Index]->setValue(c.Value);
    }
    EXPECT_EQ(c.Field(run.engine->Settings), c.Value);
    // A rebuild is requested only by cases marked Rebuilds. The others must leave the flag at 0.
    EXPECT_EQ(run.engine->RebuildRequested, c.Rebuilds ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlChange, testing::ValuesIn(ControlChangeCases),
                         ControlChangeName);

TEST(SettingsForm, SaveSettingsButtonStoresTheOptions) {
    FormRun run(1024, 768);
    run.form->TrackBars[TrackBar1]->setValue(42);
    run.form->Button1->click();
    EXPECT_EQ(StoredSettings().Speed, 42);
}

TEST(SettingsForm, EscapeEndsTheRunWithoutSaving) {
    FormRun run(1024, 768);
    const std::string storedBefore = ReadFile(RegistryFilePath());
    // Form creation has already written stored settings, so the comparison below has real content
    // to compare.
    ASSERT_FALSE(storedBefore.empty());
    run.form->TrackBars[TrackBar1]->setValue(77);
    run.form->TrackBars[TrackBar4]->setValue(2);
    ASSERT_EQ(run.engine->Settings.Speed, 77) << "the moves did not reach the settings";
    ASSERT_EQ(run.engine->Settings.Size, 2) << "the moves did not reach the settings";
    run.form->activateWindow();
    run.form->TrackBars[TrackBar1]->setFocus();
    // Queued so that the key arrives inside the running event loop. It goes to the focused widget
    // when there is one, so it takes the path of a real key press.
    QTimer::singleShot(0, [&] {
        QWidget* focus = QApplication::focusWidget();
        PressKey(focus != nullptr ? focus : run.form->TrackBars[TrackBar1], Qt::Key_Escape);
    });
    ExitLoopAfterAWhile();
    // Escape ended the loop with 0 before the guard could end it with 3. The slider keeps 77, so
    // Escape did not move it.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(run.form->TrackBars[TrackBar1]->value(), 77);
    EXPECT_EQ(ReadFile(RegistryFilePath()), storedBefore);
}

TEST(SettingsForm, OtherKeysDoNotEndTheRun) {
    FormRun run(1024, 768);
    // Right moves TrackBar3 one step, to 2. Exit code 5 from the 50 ms timer shows that the loop
    // was still running, since the key did not end it.
    QTimer::singleShot(0, [&] { PressKey(run.form->TrackBars[TrackBar3], Qt::Key_Right); });
    QTimer::singleShot(50, [] { QCoreApplication::exit(5); });
    EXPECT_EQ(QApplication::exec(), 5);
    EXPECT_EQ(run.form->TrackBars[TrackBar3]->value(), 2);
    EXPECT_EQ(run.engine->Settings.Vennora, 2);
}

TEST(SettingsForm, ClosingEndsTheRunWithoutSaving) {
    FormRun run(1024, 768);
    const std::string storedBefore = ReadFile(RegistryFilePath());
    run.form->TrackBars[TrackBar5]->setValue(9);
    // Closing ends the loop with 0, and the moved slider is not saved.
    QTimer::singleShot(0, [&] { run.form->close(); });
    ExitLoopAfterAWhile();
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(ReadFile(RegistryFilePath()), storedBefore);
}

TEST(SettingsForm, PreviewFrameRebuildsAndShowsTheImageSize) {
    FormRun run(1024, 768);
    run.form->TrackBars[TrackBar6]->setValue(1);
    run.form->CheckBoxes[CheckBox2]->click();
    // The CheckBox2 click requests a rebuild. One frame carries it out, clears the flag and makes
    // a 40 x 30 image.
    ASSERT_EQ(run.engine->RebuildRequested, 1);
    run.form->Form().DXTimerTimer(run.form->Timer, 1);
    EXPECT_EQ(run.engine->RebuildRequested, 0);
    EXPECT_EQ(run.form->Form().FrameImage().Width(), 40);
    EXPECT_EQ(run.form->Form().FrameImage().Height(), 30);
    EXPECT_EQ(run.form->Surface->BackSurface().size(), QSize(40, 30));
    // Clicking CheckBox2 back and drawing one more frame changes the back surface to 30 x 30.
    run.form->CheckBoxes[CheckBox2]->click();
    run.form->Form().DXTimerTimer(run.form->Timer, 1);
    EXPECT_EQ(run.form->Surface->BackSurface().size(), QSize(30, 30));
}

}  // namespace
