// The full-screen saver's Qt window: its look, its components, and the events and calls it
// passes between Qt and TForm1.
#include "run/unit1_qt.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/error_box.h"
#include "present/display_watch_qt.h"
#include "present/dxdraw_qt.h"
#include "present/dxtimer_qt.h"

// DXDraw and DXTimer are made before Form because TForm1's constructor configures Surface() and
// Timer(). FormCreate runs last, once the mouse and window hooks are wired. The widget parent owns
// both components.
TForm1Window::TForm1Window(EngineState& engine)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      DXDraw(new TDXDraw(this)),
      DXTimer(new TDXTimer(this)) {
    setWindowTitle("Full");
    setPalette(QPalette(Qt::black));
    setAutoFillBackground(true);
    Form = std::make_unique<TForm1>(engine, *this);
    DXDraw->OnMouseMove = [this](int x, int y) { Form->DXDrawMouseMove(x, y); };
    displayWatch_ = std::make_unique<DisplayWatchX11>(Form->Watch, nullptr);
    DXDraw->OnWindowsChanged = [this](const std::vector<QWidget*>& windows) {
        displayWatch_->Follow(windows);
    };
    Form->FormCreate();
}

// The hook is cleared first so a window-change notice during teardown cannot reach the watch being
// reset. The watch goes before Form because it refers to Form->Watch.
TForm1Window::~TForm1Window() {
    DXDraw->OnWindowsChanged = nullptr;
    displayWatch_.reset();
    Form.reset();
}

TCustomDXDraw& TForm1Window::Surface() {
    return *DXDraw;
}

TCustomDXTimer& TForm1Window::Timer() {
    return *DXTimer;
}

void TForm1Window::SetClientSize(int32_t width, int32_t height) {
    resize(width, height);
}

int32_t TForm1Window::ClientWidth() const {
    return width();
}

int32_t TForm1Window::ClientHeight() const {
    return height();
}

void TForm1Window::ShowSurface() {
    DXDraw->setVisible(true);
}

void TForm1Window::Hide() {
    hide();
}

void TForm1Window::Terminate() {
    QCoreApplication::exit(0);
}

HostWindow TForm1Window::WindowHandle() const {
    return static_cast<HostWindow>(winId());
}

void TForm1Window::ShowError(const std::exception& error) {
    ShowErrorBox(error);
}

void TForm1Window::ReleaseInput() {
    // The held object lives from ReleaseInput until TakeInput resets it.
    inputFree_.emplace();
}

void TForm1Window::TakeInput() {
    inputFree_.reset();
}

// Any key press counts; the event itself is not looked at.
void TForm1Window::keyPressEvent(QKeyEvent* /*event*/) {
    Form->FormKeyDown();
}

void TForm1Window::resizeEvent(QResizeEvent* event) {
    // The base handler runs before the surface is resized to the new client rectangle.
    QWidget::resizeEvent(event);
    // The surface fills the client area.
    DXDraw->setGeometry(rect());
}
