// The settings form's Windows window: its class, its comctl32 and standard controls at their
// places, the messages passed on to TForm2's handlers, and the form's message loop.
#include "config_ui/unit2_win32.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>

#include "config_ui/form_look.h"
#include "config_ui/unit3_win32.h"
#include "engine/engine_state.h"
#include "engine/numeric.h"
#include "platform/dpi.h"
#include "platform/dpi_win32.h"
#include "platform/error_box.h"

namespace {

constexpr const char* FormClassName = "VennoraSettingsForm";

/// Control ids: one range per kind of control, clear of IDOK and IDCANCEL.
constexpr int TrackBarId = 100;
constexpr int CheckBoxId = 110;
constexpr int StaticTextId = 120;
constexpr int ButtonId = 130;

/// A fixed single border, a caption, the system menu and a minimise box.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
/// The form takes Tab among its controls like a dialog.
constexpr DWORD FormExStyle = WS_EX_CONTROLPARENT;

COLORREF ToColorRef(const ColourLook& colour) {
    return RGB(colour.Red, colour.Green, colour.Blue);
}

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = FormClassName;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered
}

/// A check box's box, and the gap between it and its caption, at 96 dpi.
constexpr int CheckGlyphSize = 13;
constexpr int CheckCaptionGap = 4;

/// The system's theme for a class of controls, closed with the owner; null without a theme
/// (the classic look), in which case the classic frame is drawn.
class ThemeData {
  public:
    ThemeData(HWND window, const wchar_t* classList) : theme_(OpenThemeData(window, classList)) {}
    ~ThemeData() {
        if (theme_ != nullptr) {
            CloseThemeData(theme_);
        }
    }
    ThemeData(const ThemeData&) = delete;
    ThemeData& operator=(const ThemeData&) = delete;
    HTHEME Get() const { return theme_; }

  private:
    HTHEME theme_;
};

/// The window's text width in pixels in the font it draws with.
int TextWidth(HWND window, const std::string& text) {
    const HDC dc = GetDC(window);
    if (dc == nullptr) {
        return 0;
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    const HGDIOBJ before = font != nullptr ? SelectObject(dc, font) : nullptr;
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    if (before != nullptr) {
        SelectObject(dc, before);
    }
    ReleaseDC(window, dc);
    return extent.cx;
}

}  // namespace

int RunSettingsForm(HWND owner) {
    // The engine's steps run in this thread's timer handling.
    UseExtendedPrecision();
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The engine record's buffers are zero pages until the engine touches them.
    auto engine = std::make_unique<EngineState>();
    TForm2Window form(*engine, owner != nullptr && IsWindow(owner) ? owner : nullptr);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!form.PreTranslateMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

TForm2Window::TForm2Window(EngineState& engine, HWND owner)
    : owner_(owner), background_(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterFormClass(instance, WindowProc);
    // Made on the monitor of the window that opened it (else the primary one), then laid out
    // for that monitor's scale and centred on it.
    const RECT monitor = MonitorRectOf(owner_);
    window_.reset(CreateWindowExA(FormExStyle, FormClassName, SettingsFormCaption, FormStyle,
                                  monitor.left, monitor.top, SettingsFormWidth, SettingsFormHeight,
                                  owner_, nullptr, instance, this));
    dpi_ = WindowDpi(window_.get());
    BuildControls();
    LayOut();
    CentreOnMonitor(window_.get(), FormSize());
    if (WindowDpi(window_.get()) != dpi_) {
        // Centring took it to a monitor of another scale.
        dpi_ = WindowDpi(window_.get());
        LayOut();
        CentreOnMonitor(window_.get(), FormSize());
    }
    dxDraw_ = std::make_unique<TDXDraw>(surfaceWindow_.get());
    ShowSurfaceIn(surfaceWindow_.get(), dxDraw_.get());
    dxTimer_ = std::make_unique<TDXTimer>(window_.get());
    form_ = std::make_unique<TForm2>(engine, *this);
    form_->FormCreate();
    if (owner_ != nullptr) {
        // As a modal dialog: the window that opened the form waits for it.
        EnableWindow(owner_, FALSE);
    }
    ShowWindow(window_.get(), SW_SHOW);
    UpdateWindow(window_.get());
    // Without a window manager the new window is not made the foreground one by itself.
    SetForegroundWindow(window_.get());
    SetFocus(window_.get());
    dxTimer_->Begin();
}

TForm2Window::~TForm2Window() {
    form_.reset();
    dxTimer_.reset();
    if (surfaceWindow_) {
        ShowSurfaceIn(surfaceWindow_.get(), nullptr);
    }
    dxDraw_.reset();
    if (window_) {
        // The window outlives its components no longer: its messages find nothing to call.
        ForgetWindowObject(window_.get());
    }
    if (owner_ != nullptr) {
        // Enabled before the form goes, so that the system activates it in the form's place.
        EnableWindow(owner_, TRUE);
        SetForegroundWindow(owner_);
    }
    // The controls go with the window, before the font they use.
    surfaceWindow_.reset();
    window_.reset();
}

HWND TForm2Window::MakeControl(const char* className, const char* caption, DWORD style, int id) {
    // Placed, sized and given their font by LayOut.
    return CreateWindowExA(0, className, caption, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           window_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

void TForm2Window::BuildControls() {
    surfaceWindow_ = CreateSurfaceWindow(window_.get(), DXDrawPlace.Left, DXDrawPlace.Top,
                                         DXDrawPlace.Width, DXDrawPlace.Height);
    for (int i = 0; i < CheckBoxCount; ++i) {
        checkBoxes_[i] = MakeControl("BUTTON", CheckBoxLayouts[i].Caption,
                                     BS_AUTOCHECKBOX | WS_TABSTOP, CheckBoxId + i);
    }
    for (size_t i = 0; i < staticTexts_.size(); ++i) {
        staticTexts_[i] = MakeControl("STATIC", StaticTextLayouts[i].Caption, SS_LEFT | SS_NOPREFIX,
                                      StaticTextId + static_cast<int>(i));
    }
    // Horizontal, one tick per step below, one step per arrow key and two per page; the thumb
    // as long as the bar is high at any scale.
    for (int i = 0; i < TrackBarCount; ++i) {
        const TrackBarLayout& layout = TrackBarLayouts[i];
        const HWND bar = MakeControl(
            TRACKBAR_CLASSA, "",
            TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | TBS_FIXEDLENGTH | WS_TABSTOP, TrackBarId + i);
        SendMessageA(bar, TBM_SETRANGEMIN, FALSE, layout.Minimum);
        SendMessageA(bar, TBM_SETRANGEMAX, FALSE, layout.Maximum);
        SendMessageA(bar, TBM_SETTICFREQ, 1, 0);
        SendMessageA(bar, TBM_SETLINESIZE, 0, 1);
        SendMessageA(bar, TBM_SETPAGESIZE, 0, 2);
        SendMessageA(bar, TBM_SETPOS, TRUE, layout.Minimum);
        trackBars_[i] = bar;
    }
    // Drawn here, to keep the dark 3D shadow colour for the captions.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i] = MakeControl("BUTTON", ButtonLayouts[i].Caption, BS_OWNERDRAW | WS_TABSTOP,
                                  ButtonId + static_cast<int>(i));
    }
}

ControlPlace TForm2Window::Scaled(const ControlPlace& place) const {
    const int dpi = static_cast<int>(dpi_);
    return {ScaleToDpi(place.Left, dpi), ScaleToDpi(place.Top, dpi), ScaleToDpi(place.Width, dpi),
            ScaleToDpi(place.Height, dpi)};
}

SIZE TForm2Window::FormSize() const {
    const int dpi = static_cast<int>(dpi_);
    return WindowSizeForClient(window_.get(), ScaleToDpi(SettingsFormWidth, dpi),
                               ScaleToDpi(SettingsFormHeight, dpi));
}

void TForm2Window::LayOut() {
    // The controls take the new font before the old one goes.
    OwnedFont font =
        MakeFont(ControlFontLook.Family,
                 ScaleToDpi(ControlFontLook.PixelHeight, static_cast<int>(dpi_)), FW_BOLD);
    const auto place = [this, &font](HWND control, const ControlPlace& at) {
        const ControlPlace p = Scaled(at);
        SetWindowPos(control, nullptr, p.Left, p.Top, p.Width, p.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    };
    place(surfaceWindow_.get(), DXDrawPlace);
    for (int i = 0; i < CheckBoxCount; ++i) {
        place(checkBoxes_[i], CheckBoxLayouts[i].Place);
    }
    for (size_t i = 0; i < staticTexts_.size(); ++i) {
        place(staticTexts_[i], StaticTextLayouts[i].Place);
    }
    for (int i = 0; i < TrackBarCount; ++i) {
        place(trackBars_[i], TrackBarLayouts[i].Place);
        SendMessageA(trackBars_[i], TBM_SETTHUMBLENGTH, Scaled(TrackBarLayouts[i].Place).Height, 0);
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        place(buttons_[i], ButtonLayouts[i].Place);
    }
    controlFont_ = std::move(font);
    FitSizeStatus();
}

LRESULT CALLBACK TForm2Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowObject<TForm2Window>(window, message, lParam);
    if (self == nullptr || !self->form_) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TForm2Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_HSCROLL:
            OnScroll(reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CTLCOLORSTATIC:
            return OnControlColour(reinterpret_cast<HDC>(wParam));
        case WM_DRAWITEM:
            OnDrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), lParam);
            return 0;
        case WM_TIMER:
        case TDXTimer::WakeUpMessage:
        case WM_ACTIVATEAPP:
            dxTimer_->HandleMessage(message, wParam);
            return 0;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_CLOSE:
            form_->FormClose();
            return 0;
        default:
            return DefWindowProcA(window_.get(), message, wParam, lParam);
    }
}

bool TForm2Window::PreTranslateMessage(MSG& message) {
    if (message.hwnd == nullptr) {
        return false;
    }
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (root == window_.get()) {
        // Key preview: the form sees a key pressed in any of its controls first.
        if (message.message == WM_KEYDOWN && form_->FormKeyDown(static_cast<int>(message.wParam))) {
            return true;
        }
        return IsDialogMessageA(root, &message) != FALSE;
    }
    if (root != nullptr && GetWindow(root, GW_OWNER) == window_.get()) {
        return IsDialogMessageA(root, &message) != FALSE;
    }
    return false;
}

void TForm2Window::OnScroll(HWND control) {
    const auto found = std::find(trackBars_.begin(), trackBars_.end(), control);
    if (control == nullptr || found == trackBars_.end()) {
        return;
    }
    const auto index = static_cast<TrackBarIndex>(found - trackBars_.begin());
    form_->TrackBarMoved(index, static_cast<int32_t>(SendMessageA(control, TBM_GETPOS, 0, 0)));
}

void TForm2Window::OnCommand(int id, int code) {
    if (code != BN_CLICKED) {
        return;
    }
    if (id >= CheckBoxId && id < CheckBoxId + CheckBoxCount) {
        const auto index = static_cast<CheckBoxIndex>(id - CheckBoxId);
        form_->CheckBoxClicked(index,
                               SendMessageA(checkBoxes_[index], BM_GETCHECK, 0, 0) == BST_CHECKED);
    } else if (id == ButtonId) {
        form_->Button1Click();
    } else if (id == ButtonId + 1) {
        form_->Button2Click();
    }
}

LRESULT TForm2Window::OnControlColour(HDC dc) {
    // Static texts, check boxes and track bars: gold lettering on the form's black.
    SetTextColor(dc, ToColorRef(SettingsTextColour));
    SetBkColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(background_);
}

void TForm2Window::OnDrawButton(const DRAWITEMSTRUCT& item) {
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    RECT area = item.rcItem;
    // The push button of the system's theme, else the classic one.
    const ThemeData theme(item.hwndItem, L"BUTTON");
    if (theme.Get() != nullptr) {
        const bool focused = (item.itemState & ODS_FOCUS) != 0;
        const int state = pushed ? PBS_PRESSED : focused ? PBS_DEFAULTED : PBS_NORMAL;
        FillRect(item.hDC, &area, background_);
        DrawThemeBackground(theme.Get(), item.hDC, BP_PUSHBUTTON, state, &area, nullptr);
    } else {
        DrawFrameControl(item.hDC, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    }
    char caption[64] = {};
    GetWindowTextA(item.hwndItem, caption, sizeof caption);
    if (pushed) {
        OffsetRect(&area, 1, 1);
    }
    const HGDIOBJ before = SelectObject(item.hDC, controlFont_.get());
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, ToColorRef(ButtonTextColour));
    DrawTextA(item.hDC, caption, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item.hDC, before);
    if ((item.itemState & ODS_FOCUS) != 0) {
        RECT focus = item.rcItem;
        const int inset = ScaleToDpi(3, static_cast<int>(dpi_));
        InflateRect(&focus, -inset, -inset);
        DrawFocusRect(item.hDC, &focus);
    }
}

LRESULT TForm2Window::OnNotify(NMHDR& header) {
    const auto found = std::find(checkBoxes_.begin(), checkBoxes_.end(), header.hwndFrom);
    if (header.code != NM_CUSTOMDRAW || found == checkBoxes_.end()) {
        return 0;
    }
    // A themed check box writes its caption in the theme's colour, whatever the form asks; the
    // whole check box is drawn here instead: the box as the theme (or the classic look) draws
    // it, the caption in the form's gold on its black.
    auto& draw = reinterpret_cast<NMCUSTOMDRAW&>(header);
    if (draw.dwDrawStage != CDDS_PREPAINT) {
        return CDRF_DODEFAULT;
    }
    const HWND box = header.hwndFrom;
    const bool checked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool pushed = (draw.uItemState & CDIS_SELECTED) != 0;
    const bool hot = (draw.uItemState & CDIS_HOT) != 0;
    RECT area{};
    GetClientRect(box, &area);
    FillRect(draw.hdc, &area, background_);
    const int dpi = static_cast<int>(dpi_);
    int glyph = ScaleToDpi(CheckGlyphSize, dpi);
    RECT mark{0, (area.bottom - glyph) / 2, glyph, (area.bottom - glyph) / 2 + glyph};
    const ThemeData theme(box, L"BUTTON");
    if (theme.Get() != nullptr) {
        const int state = (checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL) +
                          (pushed ? 2
                           : hot  ? 1
                                  : 0);  // normal, hot, pressed in that order
        SIZE size{};
        if (SUCCEEDED(GetThemePartSize(theme.Get(), draw.hdc, BP_CHECKBOX, state, nullptr, TS_DRAW,
                                       &size))) {
            glyph = size.cx;
            mark = RECT{0, (area.bottom - size.cy) / 2, size.cx,
                        (area.bottom - size.cy) / 2 + size.cy};
        }
        DrawThemeBackground(theme.Get(), draw.hdc, BP_CHECKBOX, state, &mark, nullptr);
    } else {
        DrawFrameControl(
            draw.hdc, &mark, DFC_BUTTON,
            DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0) | (pushed ? DFCS_PUSHED : 0));
    }
    char caption[64] = {};
    GetWindowTextA(box, caption, sizeof caption);
    RECT text{glyph + ScaleToDpi(CheckCaptionGap, dpi), 0, area.right, area.bottom};
    const HGDIOBJ before = SelectObject(draw.hdc, controlFont_.get());
    SetBkMode(draw.hdc, TRANSPARENT);
    SetTextColor(draw.hdc, ToColorRef(SettingsTextColour));
    DrawTextA(draw.hdc, caption, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if ((draw.uItemState & CDIS_FOCUS) != 0) {
        RECT focus = text;
        DrawTextA(draw.hdc, caption, -1, &focus,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        const int height = focus.bottom - focus.top;
        OffsetRect(&focus, 0, (area.bottom - height) / 2 - focus.top);
        InflateRect(&focus, 1, 1);
        DrawFocusRect(draw.hdc, &focus);
    }
    SelectObject(draw.hdc, before);
    return CDRF_SKIPDEFAULT;
}

void TForm2Window::OnDpiChanged(UINT dpi, LPARAM suggested) {
    // The system's rectangle gives the place; the size is the form's own at the new scale.
    dpi_ = dpi;
    MoveToSuggestedPlace(window_.get(), suggested);
    const SIZE size = FormSize();
    SetWindowPos(window_.get(), nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    InvalidateRect(window_.get(), nullptr, TRUE);
}

void TForm2Window::OnActivate(bool active) {
    // The control that had the focus gets it back with the form, as in a dialog.
    if (!active) {
        const HWND focus = GetFocus();
        focusBeforeDeactivation_ = IsChild(window_.get(), focus) ? focus : nullptr;
    } else if (focusBeforeDeactivation_ != nullptr && IsWindow(focusBeforeDeactivation_)) {
        SetFocus(focusBeforeDeactivation_);
    } else {
        SetFocus(window_.get());
    }
}

void TForm2Window::ShowTrackBarPosition(TrackBarIndex index, int32_t position) {
    // A position set by a message is not reported back as a move.
    SendMessageA(trackBars_[index], TBM_SETPOS, TRUE, position);
}

void TForm2Window::ShowCheckBoxChecked(CheckBoxIndex index, bool checked) {
    // Nor is a check set by a message reported as a click.
    SendMessageA(checkBoxes_[index], BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TForm2Window::ShowSizeStatus(const std::string& text) {
    SetWindowTextA(staticTexts_[SizeStatusText], text.c_str());
    FitSizeStatus();
}

void TForm2Window::FitSizeStatus() {
    // Like a self-sizing static text: the status may be wider than its first place.
    const HWND status = staticTexts_[SizeStatusText];
    char text[128] = {};
    GetWindowTextA(status, text, sizeof text);
    const ControlPlace place = Scaled(StaticTextLayouts[SizeStatusText].Place);
    SetWindowPos(status, nullptr, 0, 0, std::max(place.Width, TextWidth(status, text)),
                 place.Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(status, nullptr, TRUE);
}

void TForm2Window::ShowError(const std::exception& error) {
    dxTimer_->DuringModalLoop([&error] { ShowErrorBox(error); });
}

void TForm2Window::ShowBusy(bool busy) {
    if (busy) {
        cursorBeforeBusy_ = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    } else {
        SetCursor(cursorBeforeBusy_);
    }
}

void TForm2Window::OpenSaveDialog(const WallpaperSaveLink& link) {
    OpenSaveDialogWindow(window_.get(), link);
}

void TForm2Window::EndApplication() {
    PostQuitMessage(0);
}

TCustomDXDraw& TForm2Window::DXDraw() {
    return *dxDraw_;
}

TCustomDXTimer& TForm2Window::DXTimer() {
    return *dxTimer_;
}
