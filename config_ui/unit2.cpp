// The settings form TForm2: its controls in their fixed places, the creation steps and the
// handlers of the sliders, check boxes, buttons, keys and the preview's frame timer.
#include "config_ui/unit2.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <stdexcept>

#include "app/error_box.h"
#include "config_ui/form_look.h"
#include "engine/animation.h"
#include "engine/engine_state.h"
#include "engine/geometry.h"
#include "engine/numeric.h"
#include "engine/random.h"
#include "engine/wallpaper.h"
#include "platform/screen_metrics.h"
#include "present/dxdraw_qt.h"
#include "present/dxtimer_qt.h"
#include "present/frame_handler.h"
#include "present/frame_image.h"
#include "settings/settings.h"

namespace {

constexpr int StatusMinimumWidth = 82;

QLabel* MakeLabel(QWidget* parent, const char* caption, int left, int top, int width) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setGeometry(left, top, width, 20);
    label->setFont(BoldFont("MS Sans Serif", 13));
    return label;
}

/// A horizontal slider, 120 x 10, one tick per step below it, at its lowest position. A click
/// beside the thumb moves it 2 steps toward the click, the page size form track bars have by
/// default; holding the button repeats that until the thumb reaches the pointer.
TTrackBar* MakeSlider(QWidget* parent, int left, int top, int minimum, int maximum) {
    auto* slider = new TTrackBar(parent);
    slider->setGeometry(left, top, 120, 10);
    slider->setRange(minimum, maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(2);
    return slider;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* caption, int left, int width) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setGeometry(left, 302, width, 17);
    box->setFont(BoldFont("MS Sans Serif", 13));
    return box;
}

/// Buttons keep the dark 3D shadow colour for their captions.
QPushButton* MakeButton(QWidget* parent, const char* caption, int left, int width) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setGeometry(left, 405, width, 17);
    button->setFont(BoldFont("MS Sans Serif", 13));
    QPalette look = button->palette();
    look.setColor(QPalette::ButtonText, ButtonTextColor());
    button->setPalette(look);
    return button;
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette look = widget->palette();
    look.setColor(QPalette::WindowText, color);
    widget->setPalette(look);
}

}  // namespace

std::string ComposeSizeStatus(int32_t width, int32_t height, int32_t screenWidth) {
    std::string status = std::to_string(width) + "x" + std::to_string(height);
    if (width == screenWidth) {
        status += "-Your Desktop";
    }
    return status;
}

int RunSettingsForm() {
    // The engine record's buffers are zero pages until the engine touches them.
    auto engine = std::make_unique<EngineState>();
    TForm2 form(*engine);
    return QApplication::exec();
}

TForm2::TForm2(EngineState& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
    BuildControls();
    ConnectHandlers();
    qApp->installEventFilter(this);
    FormCreate();
    move(QGuiApplication::primaryScreen()->geometry().center() - rect().center());
    show();
    // The preview only runs while the application is active; a window manager would give the
    // new main window the focus, without one the form takes it itself.
    activateWindow();
}

TForm2::~TForm2() {
    qApp->removeEventFilter(this);
}

void TForm2::BuildControls() {
    setWindowTitle(QStringLiteral("Settings, Wallpaper Tools"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::black);
    setPalette(look);
    setAutoFillBackground(true);
    setFont(BoldFont("Arial", 16));

    DXDraw = new TDXDraw(this);
    DXDraw->setGeometry(0, 0, 400, 300);
    DXDraw->Options.Include(doStretch);
    DXDraw->AutoSize = false;
    CheckBox1 = MakeCheckBox(this, "Random", 10, 97);
    CheckBox2 = MakeCheckBox(this, "Ellipse/Circle", 143, 120);
    StaticText1 = MakeLabel(this, "Speed", 10, 320, 51);
    TrackBar1 = MakeSlider(this, 3, 337, 0, 100);
    StaticText3 = MakeLabel(this, "Vennora", 143, 320, 65);
    TrackBar3 = MakeSlider(this, 136, 337, 1, 12);
    StaticText5 = MakeLabel(this, "Segment", 277, 320, 66);
    TrackBar5 = MakeSlider(this, 272, 337, 1, 12);
    StaticText2 = MakeLabel(this, "Wallpaper Size", 10, 352, 111);
    TrackBar2 = MakeSlider(this, 3, 370, 1, 6);
    StaticText4 = MakeLabel(this, "Size", 143, 352, 35);
    TrackBar4 = MakeSlider(this, 136, 370, 1, 17);
    StaticText6 = MakeLabel(this, "Detailed", 277, 352, 64);
    TrackBar6 = MakeSlider(this, 272, 370, 1, 10);
    StaticText7 = MakeLabel(this, "", 10, 384, StatusMinimumWidth);
    Button1 = MakeButton(this, " Save Settings", 11, 115);
    Button2 = MakeButton(this, "Render Wallpaper", 132, 132);

    DXTimer = new TDXTimer(this);
    DXTimer->Interval = 40;
    DXTimer->ActiveOnly = true;
    DXTimer->SetEnabled(true);
}

void TForm2::ConnectHandlers() {
    // Connected before creation positions the sliders, so that a position that changes runs
    // the handler exactly as a user's move would.
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm2::TrackBar1Change);
    connect(TrackBar2, &QSlider::valueChanged, this, &TForm2::TrackBar2Change);
    connect(TrackBar3, &QSlider::valueChanged, this, &TForm2::TrackBar3Change);
    connect(TrackBar4, &QSlider::valueChanged, this, &TForm2::TrackBar4Change);
    connect(TrackBar5, &QSlider::valueChanged, this, &TForm2::TrackBar5Change);
    connect(TrackBar6, &QSlider::valueChanged, this, &TForm2::TrackBar6Change);
    // toggled fires once per change, whether a user click or code made it.
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm2::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TForm2::CheckBox2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    DXTimer->OnTimer = [this](TCustomDXTimer* sender, int32_t lagCount) {
        DXTimerTimer(sender, lagCount);
    };
}

void TForm2::FormCreate() {
    ::Settings& settings = engine_.Settings;
    for (const std::string& message : LoadSettings(settings, SettingsMode::SettingsForm)) {
        ShowErrorBox(std::runtime_error(message));
    }
    Randomize(engine_.Rng);
    if (settings.Rands == 1) {
        CheckBox1->setChecked(true);
        ApplyRandomChoice(settings, engine_.Rng);
    }
    TrackBar1->setValue(settings.Speed);
    TrackBar2->setValue(settings.Bright);
    TrackBar3->setValue(settings.Vennora);
    TrackBar4->setValue(settings.Size);
    TrackBar5->setValue(settings.Segment);
    TrackBar6->setValue(settings.Blur);
    if (settings.Circle == 1) {
        CheckBox2->setChecked(true);
    }
    engine_.ScreenBitCount = GetDesktopBitsPerPixel();
    state_.WallpaperWidth = GetSystemMetrics(SM_CXSCREEN);
    state_.WallpaperHeight = GetSystemMetrics(SM_CYSCREEN);
    WallpaperSizeFor(settings.Bright, state_.WallpaperWidth, state_.WallpaperHeight);
    ShowSizeStatus();
    // The status names the screen's own size; the still is limited to what the planes hold.
    state_.WallpaperWidth = std::min(state_.WallpaperWidth, DialogWallpaperWidthLimit);
    state_.WallpaperHeight = std::min(state_.WallpaperHeight, DialogWallpaperHeightLimit);
    setFixedSize(400, 425);
    frameImage_ = std::make_unique<TDIB>();
    frameImage_->SetBitCount(24);
    DrawStartPhases(engine_);
    Seg(engine_, *frameImage_, SettingsFormBase);
    engine_.DisplayWidth = SettingsFormBase.Width;
    engine_.DisplayHeight = SettingsFormBase.Height;
    // A surface that cannot be had is reported; the form still gets its colours and counter,
    // so that it stays readable and usable without a preview.
    Guarded([this] { InitializeSurface(); });
    for (QWidget* text : {static_cast<QWidget*>(StaticText1), static_cast<QWidget*>(StaticText2),
                          static_cast<QWidget*>(StaticText3), static_cast<QWidget*>(StaticText4),
                          static_cast<QWidget*>(StaticText5), static_cast<QWidget*>(StaticText6),
                          static_cast<QWidget*>(StaticText7), static_cast<QWidget*>(CheckBox1),
                          static_cast<QWidget*>(CheckBox2)}) {
        SetTextColor(text, SettingsTextColor());
    }
    engine_.RebuildRequested = 0;
    state_.WallpaperCounter = 1;
}

void TForm2::InitializeSurface() {
    ::InitializeSurface(*DXDraw, engine_, false);
}

void TForm2::ShowSizeStatus() {
    state_.SizeStatus = ComposeSizeStatus(state_.WallpaperWidth, state_.WallpaperHeight,
                                          GetSystemMetrics(SM_CXSCREEN));
    StaticText7->setText(QString::fromStdString(state_.SizeStatus));
    // Like a self-sizing static text: the status may be wider than its first place.
    StaticText7->resize(std::max(StatusMinimumWidth, StaticText7->sizeHint().width()),
                        StaticText7->height());
}

bool TForm2::FormKeyDown(int key) {
    if (key == Qt::Key_Escape) {
        QCoreApplication::exit(0);
        return true;
    }
    return false;
}

void TForm2::TrackBar1Change(int position) {
    engine_.Settings.Speed = position;
}

void TForm2::TrackBar2Change(int position) {
    engine_.Settings.Bright = position;
    WallpaperSizeFor(position, state_.WallpaperWidth, state_.WallpaperHeight);
    ShowSizeStatus();
}

void TForm2::TrackBar3Change(int position) {
    engine_.Settings.Vennora = position;
}

void TForm2::TrackBar4Change(int position) {
    engine_.Settings.Size = position;
    engine_.RebuildRequested = 1;
}

void TForm2::TrackBar5Change(int position) {
    engine_.Settings.Segment = position;
    engine_.RebuildRequested = 1;
}

void TForm2::TrackBar6Change(int position) {
    engine_.Settings.Blur = position;
    engine_.RebuildRequested = 1;
}

void TForm2::CheckBox1Click(bool checked) {
    engine_.Settings.Rands = checked ? 1 : 0;
}

void TForm2::CheckBox2Click(bool checked) {
    engine_.Settings.Circle = checked ? 1 : 0;
    engine_.RebuildRequested = 1;
}

void TForm2::Button1Click() {
    Guarded([this] { SaveSettings(engine_.Settings); });
}

void TForm2::DXTimerTimer(TCustomDXTimer* /*sender*/, int32_t /*lagCount*/) {
    if (frameImage_ == nullptr) {
        return;
    }
    Guarded([this] { ::DXTimerTimer(engine_, *frameImage_, SettingsFormBase, *DXDraw); });
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: a key pressed in any control of this form reaches FormKeyDown before the
    // control. A key passed on to the form as the control's parent is not handled twice.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool focusHere = focus != nullptr && focus->window() == this;
        if (widget->window() == this && (!focusHere || widget == focus) &&
            FormKeyDown(static_cast<QKeyEvent*>(event)->key())) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    QCoreApplication::exit(0);
    event->accept();
}
