// The preview window on Windows: its class and creation, the forwarding of its messages to the
// shared preview session, its drawing, the ticker thread and the watch for the host's window.
#include "preview/preview_window_win32.h"

#include <windows.h>

#include <memory>
#include <thread>

#include "engine/numeric.h"
#include "platform/password.h"
#include "platform/window_win32.h"
#include "preview/preview_session.h"

namespace {

constexpr const char* PreviewClassName = "PointsClass";

/// Posted by the ticker as it starts: the main thread then records the size and shows the
/// window.
constexpr UINT PreviewTickerStarted = WM_APP + 1;
/// Posted to the main thread by the ticker when the host's window has gone.
constexpr UINT PreviewHostGone = WM_APP + 2;
/// Posted by the ticker when the preview ends (a key in the popup): the message loop ends. Only
/// DestroyWindow sends WM_DESTROY, so the preview's own end has a message of its own.
constexpr UINT PreviewEnded = WM_APP + 3;

/// The one preview of the process: its session and windows, for the window procedure.
PreviewSession* activeSession = nullptr;
HWND previewWindow = nullptr;
HWND hostWindow = nullptr;
DWORD mainThread = 0;

/// The window's client size in pixels.
void ClientSize(HWND window, int32_t& width, int32_t& height) {
    RECT client{};
    GetClientRect(window, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
}

/// One frame: the shared picture at the top left corner of the client area, black around it.
void PaintPreview(HWND window) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    PreviewFrame(*activeSession);
    const PreviewDrawing& drawing = activeSession->Drawing;
    if (drawing.Width > 0 && drawing.Height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = drawing.Width;
        info.bmiHeader.biHeight =
            drawing.Order == RowOrder::BottomUp ? drawing.Height : -drawing.Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(
            dc, 0, 0, static_cast<DWORD>(drawing.Width), static_cast<DWORD>(drawing.Height), 0, 0,
            0, static_cast<UINT>(drawing.Height), drawing.Bytes.data(), &info, DIB_RGB_COLORS);
    }
    int32_t width = 0;
    int32_t height = 0;
    ClientSize(window, width, height);
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const PreviewArea& area : UncoveredAreas(width, height, drawing.Width, drawing.Height)) {
        const RECT rect{area.Left, area.Top, area.Left + area.Width, area.Top + area.Height};
        FillRect(dc, &rect, black);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case PreviewTickerStarted: {
            int32_t width = 0;
            int32_t height = 0;
            ClientSize(window, width, height);
            StartPreviewPicture(*activeSession, width, height);
            ShowWindow(window, SW_SHOW);
            UpdateWindow(window);
            return 0;
        }
        case WM_PAINT:
            PaintPreview(window);
            return 0;
        case WM_KEYDOWN:
            // Only the popup gets keys; the password library, when required, decides.
            PreviewKeyDown(*activeSession, [window] { return VerifyPassword(window); });
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            return 0;
        case PreviewEnded:
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

/// The ticker's repaint request. A host that has gone without its window's end reaching ours (a
/// host process that was killed, under Wine) ends the preview at the next request instead; the
/// preview window may be gone with it, so the main thread itself is told.
void RepaintWhileHostLives(HWND window) {
    if (hostWindow != nullptr && !IsWindow(hostWindow)) {
        PostThreadMessageA(mainThread, PreviewHostGone, 0, 0);
        return;
    }
    InvalidateRect(window, nullptr, FALSE);
}

/// Makes the preview window: a disabled child named "Dorivir_Vennora" covering `parent`'s
/// client area, or with no parent the topmost popup "Vorarodav" of the popup's size.
HWND CreatePreviewWindow(PreviewSession& session, int32_t width, int32_t height, HWND parent) {
    PreviewWindowCreated(session);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_PARENTDC;
    windowClass.lpfnWndProc = PreviewWndProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_SCROLLBAR + 1);
    windowClass.lpszClassName = PreviewClassName;
    RegisterClassA(&windowClass);
    HWND window = nullptr;
    if (parent != nullptr) {
        window = CreateWindowExA(0, PreviewClassName, "Dorivir_Vennora",
                                 WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, width, height, parent,
                                 nullptr, instance, nullptr);
    } else {
        window = CreateWindowExA(0, PreviewClassName, "Vorarodav", WS_POPUP | WS_VISIBLE, 0, 0,
                                 width, height, nullptr, nullptr, instance, nullptr);
        if (window != nullptr) {
            SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);
        }
    }
    previewWindow = window;
    return window;
}

}  // namespace

int RunPreview(uint32_t windowHandle) {
    // The steps run in this thread's paint handling.
    UseExtendedPrecision();
    const HWND parent = WindowFromNumber(windowHandle);
    int32_t width = PopupWidth;
    int32_t height = PopupHeight;
    if (parent != nullptr) {
        if (!IsWindow(parent)) {
            return 1;
        }
        ClientSize(parent, width, height);
    }
    // The engine record of this mode: only its phases, drifts and generator are used.
    auto engine = std::make_unique<EngineState>();
    PreviewSession session(*engine, RowOrder::BottomUp);
    activeSession = &session;
    hostWindow = parent;
    mainThread = GetCurrentThreadId();
    const HWND window = CreatePreviewWindow(session, width, height, parent);
    if (window == nullptr) {
        activeSession = nullptr;
        return 1;
    }
    const PreviewTickerRequests requests{
        [window] { PostMessageA(window, PreviewTickerStarted, 0, 0); },
        [window] { RepaintWhileHostLives(window); },
        [window] { PostMessageA(window, PreviewEnded, 0, 0); },
    };
    std::thread ticker([&session, &requests] { PreviewTicker(session, requests); });
    // The window goes with the process: destroying a focused popup here makes Wine wait for
    // seconds.
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == PreviewHostGone) {
            PostQuitMessage(0);
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    session.StopFlag = true;
    ticker.join();
    activeSession = nullptr;
    previewWindow = nullptr;
    return static_cast<int>(message.wParam);
}
