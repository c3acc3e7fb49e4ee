// The settings form's Qt window: its controls at the places the form's tables give, the
// signals passed on to TForm2's handlers, the key preview and closing.
#include "config_ui/unit2_qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "config_ui/form_look_qt.h"
#include "config_ui/unit3_qt.h"
#include "engine/engine_state.h"
#include "platform/error_box.h"
#include "present/dxdraw_qt.h"
#include "present/dxtimer_qt.h"

namespace {

void Place(QWidget* widget, const ControlPlace& place) {
    widget->setGeometry(place.Left, place.Top, place.Width, place.Height);
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette look = widget->palette();
    look.setColor(QPalette::WindowText, color);
    widget->setPalette(look);
}

/// A label or check box in the form's bold gold lettering.
void GiveTextLook(QWidget* widget) {
    widget->setFont(BoldFont(ControlFontLook));
    SetTextColor(widget, SettingsTextColor());
}

/// A horizontal slider, one tick per step below it, at its lowest position. A click beside
/// the thumb moves it 2 steps toward the click, the page size form track bars have by
/// default; holding the button repeats that until the thumb reaches the pointer.
TTrackBar* MakeSlider(QWidget* parent, const TrackBarLayout& layout) {
    auto* slider = new TTrackBar(parent);
    Place(slider, layout.Place);
    slider->setRange(layout.Minimum, layout.Maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(2);
    return slider;
}

/// The virtual key code of a pressed key, as the form's key preview takes it; 0 for a key
/// without one here. Letters and digits have the same codes in both.
int VirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
        key == Qt::Key_Space) {
        return key;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return 0x70 + (key - Qt::Key_F1);
    }
    if (key >= Qt::Key_Left && key <= Qt::Key_Down) {
        return 0x25 + (key - Qt::Key_Left);  // left, up, right, down in both
    }
    switch (key) {
        case Qt::Key_Escape:
            return TForm2::EscapeKey;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 0x09;
        case Qt::Key_Backspace:
            return 0x08;
        default:
            return 0;
    }
}

}  // namespace

int RunSettingsForm() {
    // The engine record's buffers are zero pages until the engine touches them.
    auto engine = std::make_unique<EngineState>();
    TForm2Window form(*engine);
    return QApplication::exec();
}

TForm2Window::TForm2Window(EngineState& engine, QWidget* parent) : QWidget(parent) {
    BuildControls();
    form_ = std::make_unique<TForm2>(engine, *this);
    ConnectHandlers();
    qApp->installEventFilter(this);
    form_->FormCreate();
    move(QGuiApplication::primaryScreen()->geometry().center() - rect().center());
    show();
    // The preview only runs while the application is active; a window manager would give the
    // new main window the focus, without one the form takes it itself.
    activateWindow();
}

TForm2Window::~TForm2Window() {
    qApp->removeEventFilter(this);
}

void TForm2Window::BuildControls() {
    setWindowTitle(QString::fromLatin1(SettingsFormCaption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::black);
    setPalette(look);
    setAutoFillBackground(true);
    setFont(BoldFont(FormFontLook));
    setFixedSize(SettingsFormWidth, SettingsFormHeight);

    Surface = new TDXDraw(this);
    Place(Surface, DXDrawPlace);
    for (int i = 0; i < CheckBoxCount; ++i) {
        CheckBoxes[i] = new QCheckBox(QString::fromLatin1(CheckBoxLayouts[i].Caption), this);
        Place(CheckBoxes[i], CheckBoxLayouts[i].Place);
        GiveTextLook(CheckBoxes[i]);
    }
    for (size_t i = 0; i < StaticTexts.size(); ++i) {
        StaticTexts[i] = new QLabel(QString::fromLatin1(StaticTextLayouts[i].Caption), this);
        Place(StaticTexts[i], StaticTextLayouts[i].Place);
        GiveTextLook(StaticTexts[i]);
    }
    for (int i = 0; i < TrackBarCount; ++i) {
        TrackBars[i] = MakeSlider(this, TrackBarLayouts[i]);
    }
    QPushButton** buttons[] = {&Button1, &Button2};
    for (size_t i = 0; i < ButtonLayouts.size(); ++i) {
        auto* button = new QPushButton(QString::fromLatin1(ButtonLayouts[i].Caption), this);
        Place(button, ButtonLayouts[i].Place);
        button->setFont(BoldFont(ControlFontLook));
        // Buttons keep the dark 3D shadow colour for their captions.
        QPalette buttonLook = button->palette();
        buttonLook.setColor(QPalette::ButtonText, ButtonTextColor());
        button->setPalette(buttonLook);
        *buttons[i] = button;
    }
    Timer = new TDXTimer(this);
}

void TForm2Window::ConnectHandlers() {
    // Only a user's move or click reaches the form this way: the positions the form sets are
    // shown with the signals blocked.
    for (int i = 0; i < TrackBarCount; ++i) {
        const auto index = static_cast<TrackBarIndex>(i);
        connect(TrackBars[i], &QSlider::valueChanged, this,
                [this, index](int position) { form_->TrackBarMoved(index, position); });
    }
    for (int i = 0; i < CheckBoxCount; ++i) {
        const auto index = static_cast<CheckBoxIndex>(i);
        connect(CheckBoxes[i], &QCheckBox::toggled, this,
                [this, index](bool checked) { form_->CheckBoxClicked(index, checked); });
    }
    connect(Button1, &QPushButton::clicked, this, [this] { form_->Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { form_->Button2Click(); });
}

void TForm2Window::ShowTrackBarPosition(TrackBarIndex index, int32_t position) {
    const QSignalBlocker quiet(TrackBars[index]);
    TrackBars[index]->setValue(position);
}

void TForm2Window::ShowCheckBoxChecked(CheckBoxIndex index, bool checked) {
    const QSignalBlocker quiet(CheckBoxes[index]);
    CheckBoxes[index]->setChecked(checked);
}

void TForm2Window::ShowSizeStatus(const std::string& text) {
    QLabel* status = StaticTexts[SizeStatusText];
    status->setText(QString::fromStdString(text));
    // Like a self-sizing static text: the status may be wider than its first place.
    status->resize(
        std::max(StaticTextLayouts[SizeStatusText].Place.Width, status->sizeHint().width()),
        status->height());
}

void TForm2Window::ShowError(const std::exception& error) {
    ShowErrorBox(error);
}

void TForm2Window::ShowBusy(bool busy) {
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void TForm2Window::OpenSaveDialog(const WallpaperSaveLink& link) {
    // Owned by the window, so every dialog opened in the run lives as long as the form.
    new TOKRightDlgWindow(link, this);
}

void TForm2Window::EndApplication() {
    QCoreApplication::exit(0);
}

TCustomDXDraw& TForm2Window::DXDraw() {
    return *Surface;
}

TCustomDXTimer& TForm2Window::DXTimer() {
    return *Timer;
}

bool TForm2Window::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: a key pressed in any control of this form reaches FormKeyDown before the
    // control. A key passed on to the form as the control's parent is not handled twice.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool focusHere = focus != nullptr && focus->window() == this;
        if (widget->window() == this && (!focusHere || widget == focus) &&
            form_->FormKeyDown(VirtualKey(*static_cast<QKeyEvent*>(event)))) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2Window::closeEvent(QCloseEvent* event) {
    form_->FormClose();
    event->accept();
}
