// The full-screen saver's Windows window: its class, its components, and the messages and calls
// it passes between the system and TForm1.
#include "run/unit1_win32.h"

#include <windowsx.h>

#include "engine/engine_state.h"
#include "engine/numeric.h"
#include "platform/error_box.h"

namespace {

constexpr const char* FormClassName = "VennoraFullScreen";

// Only the procedure, instance, arrow cursor, black background and name are set; every other class
// field stays zero.
void RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = FormClassName;
    RegisterClassA(&windowClass);
}

}  // namespace

TForm1Window::TForm1Window(EngineState& engine) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterFormClass(instance, WindowProc);
    // A zero-sized popup at the origin; SetClientSize sizes it later. Passing this as the creation
    // parameter lets WindowObject find the object from the messages' lParam.
    window_.reset(CreateWindowExA(WS_EX_TOPMOST, FormClassName, "Full", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, this));
    dxDraw_ = std::make_unique<TDXDraw>(window_.get());
    dxTimer_ = std::make_unique<TDXTimer>(window_.get());
    // Until this line form_ is null, and WindowProc hands every message to DefWindowProcA, except
    // WM_DESTROY.
    form_ = std::make_unique<TForm1>(engine, *this);
    // Movements over the other monitors' windows count as movements over the surface.
    dxDraw_->OnMouseMove = [this](int x, int y) { form_->DXDrawMouseMove(x, y); };
    displayPower_ = std::make_unique<DisplayPowerNotification>(window_.get(), form_->Watch);
    dxTimer_->Begin();
    // The timer is begun before FormCreate, which enables it through the form.
    form_->FormCreate();
}

// Teardown runs in reverse dependency order. The power notification refers to form_->Watch. The
// form's destructor clears the timer's OnTimer, so the form must go while the timer still exists.
TForm1Window::~TForm1Window() {
    displayPower_.reset();
    form_.reset();
    dxTimer_.reset();
    dxDraw_.reset();
    if (window_) {
        // The window outlives its components no longer: its messages find nothing to call.
        ForgetWindowObject(window_.get());
    }
}

LRESULT CALLBACK TForm1Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowObject<TForm1Window>(window, message, lParam);
    // This covers messages that arrive while the window is created, before form_ exists, and
    // messages after ForgetWindowObject.
    if (self == nullptr || !self->form_) {
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        // WM_SYSKEYDOWN is included so keys pressed with Alt also count as a key press.
        case WM_SYSKEYDOWN:
            OnKeyDown();
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(lParam);
            return 0;
        case WM_TIMER:
        case TDXTimer::WakeUpMessage:
        case WM_ACTIVATEAPP:
            dxTimer_->HandleMessage(message, wParam);
            return 0;
        case WM_ERASEBKGND:
            // Returning non-zero tells the system the background is already erased, which avoids a
            // black flash under each paint.
            return 1;  // the paint covers the whole client area
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_SIZE:
            dxDraw_->Resized();
            return 0;
        case WM_DISPLAYCHANGE:
            dxDraw_->MonitorsChanged();
            return 0;
        case WM_POWERBROADCAST:
            if (displayPower_ && displayPower_->HandleMessage(wParam, lParam)) {
                // TRUE only when the power notification took the message; every other power
                // broadcast goes to the default procedure.
                return TRUE;
            }
            return DefWindowProcA(window_.get(), message, wParam, lParam);
        case WM_DESTROY:
            // Posting the quit message ends RunFullScreen's loop.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window_.get(), message, wParam, lParam);
    }
}

void TForm1Window::OnKeyDown() {
    form_->FormKeyDown();
}

void TForm1Window::OnMouseMove(LPARAM position) {
    // GET_X_LPARAM and GET_Y_LPARAM sign-extend, so positions left of or above the primary monitor
    // come out negative instead of near 65535.
    form_->DXDrawMouseMove(GET_X_LPARAM(position), GET_Y_LPARAM(position));
}

void TForm1Window::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window_.get(), &paint);
    dxDraw_->Paint(dc);
    EndPaint(window_.get(), &paint);
}

TCustomDXDraw& TForm1Window::Surface() {
    return *dxDraw_;
}

TCustomDXTimer& TForm1Window::Timer() {
    return *dxTimer_;
}

void TForm1Window::SetClientSize(int32_t width, int32_t height) {
    RECT frame{0, 0, width, height};
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(window_.get(), GWL_STYLE));
    // Converts the wanted client size into a window size for the current style. A plain WS_POPUP
    // has no frame, so 800x600 stays 800x600.
    AdjustWindowRect(&frame, style, FALSE);
    SetWindowPos(window_.get(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int32_t TForm1Window::ClientWidth() const {
    RECT client{};
    GetClientRect(window_.get(), &client);
    // GetClientRect's left and top are always 0, so right and bottom are the width and the height.
    return client.right;
}

int32_t TForm1Window::ClientHeight() const {
    RECT client{};
    GetClientRect(window_.get(), &client);
    return client.bottom;
}

void TForm1Window::ShowSurface() {
    ShowWindow(window_.get(), SW_SHOW);
}

void TForm1Window::Hide() {
    ShowWindow(window_.get(), SW_HIDE);
}

void TForm1Window::Terminate() {
    // GetMessageA then returns 0 and RunFullScreen returns this 0 from WM_QUIT's wParam.
    PostQuitMessage(0);
}

HostWindow TForm1Window::WindowHandle() const {
    return window_.get();
}

void TForm1Window::ShowError(const std::exception& error) {
    // The error box runs its own message loop, so it is shown inside the timer's modal-loop
    // bracket, as the password dialog is through ReleaseInput and TakeInput.
    dxTimer_->DuringModalLoop([&error] { ShowErrorBox(error); });
}

void TForm1Window::ReleaseInput() {
    // The host's password dialog runs its own message loop.
    dxTimer_->EnterModalLoop();
}

void TForm1Window::TakeInput() {
    dxTimer_->LeaveModalLoop();
}

int RunFullScreen() {
    // The engine's steps run in this thread's timer handling.
    UseExtendedPrecision();
    // The engine record's buffers are zero pages until the engine touches them.
    auto engine = std::make_unique<EngineState>();
    // The window lives on the stack and is torn down after the loop ends.
    TForm1Window form(*engine);
    MSG message{};
    // The loop ends when GetMessageA returns 0 for WM_QUIT, or -1 on failure.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
