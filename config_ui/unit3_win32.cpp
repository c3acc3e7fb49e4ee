// The wallpaper save dialog's Windows window: its controls, the buttons, keys and close passed
// on to TOKRightDlg, the drive and folder choices to the FolderBrowser, the question box.
#include "config_ui/unit3_win32.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "config_ui/file_lists.h"
#include "config_ui/folder_browser.h"
#include "config_ui/form_look.h"
#include "platform/dpi.h"
#include "platform/dpi_win32.h"
#include "platform/error_box.h"
#include "platform/window_win32.h"

namespace {

/// Room for the drive box's list below its field, at 96 dpi.
constexpr int DriveListHeight = 160;

// The buffer has room for the terminating null and is then cut to the count actually copied: for
// "abc" it holds 4 chars and ends at 3. An empty control gives a 1-char buffer and an empty
// result.
std::string WindowText(HWND window) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(
        static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Serves both the dialog and its folder browser. Until Open, a unique_ptr in OpenSaveDialogWindow
// owns it; after Open, WM_NCDESTROY deletes it.
class TOKRightDlgWindow : public TOKRightDlgView, public FolderBrowserView {
  public:
    // browser_ and dialog_ are made before any window exists; nothing reaches the controls until
    // Create.
    TOKRightDlgWindow(HWND owner, const WallpaperSaveLink& link);
    TOKRightDlgWindow(const TOKRightDlgWindow&) = delete;
    TOKRightDlgWindow& operator=(const TOKRightDlgWindow&) = delete;

    /// Makes the window and its controls; the window owns this object from then on.
    void Create();
    /// Hands this object to its window, which deletes it when it is destroyed, and runs the
    /// dialog's creation, which shows it.
    void Open() {
        // Set before FormCreate, so an error box shown during creation finds the window already in
        // charge of deleting this object.
        ownedByWindow_ = true;
        dialog_->FormCreate();
    }

    void ShowDialog() override;
    void HideDialog() override;
    std::string EditText() override;
    void SetEditText(const std::string& text) override;
    std::string Directory() override;
    void ChangeDirectory(const std::string& path) override;
    bool AskYesNo(const std::string& question) override;
    void ShowError(const std::exception& error) override;
    void ShowDrives(const std::vector<std::string>& drives) override;
    void ShowDrive(int index) override;
    void ShowFolders(const std::string& directory, const std::vector<DirectoryListItem>& items,
                     size_t current) override;
    void ShowFiles(const std::vector<std::string>& names, const std::string& mask) override;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND AddControl(const char* className, DWORD style, DWORD exStyle,
                    const DialogControlLayout& layout, int id);
    void BuildControls();
    /// Places and sizes the dialog and its controls, and gives them their fonts, for the scale
    /// of the monitor it is on (its tables are at 96 dpi).
    void LayOut();
    void FitDriveBoxHeight();
    int Scaled(int pixels) const { return ScaleToDpi(pixels, static_cast<int>(dpi_)); }

    void OnCommand(int id, int code);
    void OnActivate(bool active);
    void OnMeasureItem(MEASUREITEMSTRUCT& item);
    void OnDrawItem(const DRAWITEMSTRUCT& item);

    void OpenChosenFolder();
    void FileChosen();

    HWND owner_;
    HWND window_ = nullptr;
    HWND edit_ = nullptr;
    HWND driveBox_ = nullptr;
    HWND directoryList_ = nullptr;
    HWND fileList_ = nullptr;
    /// The control that had the focus when the dialog was last left for another window.
    HWND focus_ = nullptr;
    // Replaced by the monitor's scale in Create and again on each WM_DPICHANGED.
    UINT dpi_ = StandardDpi;
    OwnedFont labelFont_;
    OwnedFont dialogFont_;
    FolderBrowser browser_;
    std::unique_ptr<TOKRightDlg> dialog_;
    // Tells WM_NCDESTROY whether this object is its to delete.
    bool ownedByWindow_ = false;
};

// The class is registered once per process. A later dialog finds it through GetClassInfoA and
// keeps the first registration's procedure. A system colour brush needs no freeing.
void RegisterDialogClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSA windowClass{};
    if (GetClassInfoA(instance, SaveDialogName, &windowClass)) {
        return;
    }
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = SaveDialogName;
    RegisterClassA(&windowClass);
}

// A popup with caption and close box but no sizing frame: its size only changes through LayOut.
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// WS_EX_CONTROLPARENT lets dialog key handling take the child controls as the dialog's own for
// Tab.
constexpr DWORD DialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

TOKRightDlgWindow::TOKRightDlgWindow(HWND owner, const WallpaperSaveLink& link)
    : owner_(owner),
      browser_(*this, SaveDialogEdit.Caption, ListDrives()),
      dialog_(std::make_unique<TOKRightDlg>(link, *this)) {}

void TOKRightDlgWindow::Create() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterDialogClass(instance, WindowProc);
    // this goes in as the creation parameter for WindowProc to find. The size given here is
    // unscaled; LayOut corrects it once the scale is known.
    window_ = CreateWindowExA(DialogExStyle, SaveDialogName, SaveDialogCaption, DialogStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, SaveDialogWidth, SaveDialogHeight,
                              owner_, nullptr, instance, this);
    // No window was made, so WM_NCDESTROY never comes; the caller's unique_ptr still owns this
    // object and frees it as the exception leaves.
    if (window_ == nullptr) {
        throw std::runtime_error("The save dialog cannot be made: " +
                                 SystemMessage(GetLastError()));
    }
    // Shown on the monitor of the form that opened it, at that monitor's scale.
    const RECT monitor = MonitorRectOf(owner_);
    // Moving onto the owner's monitor before reading the scale lets WindowDpi return that
    // monitor's value. ShowDialog centres it there later.
    SetWindowPos(window_, nullptr, monitor.left, monitor.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dpi_ = WindowDpi(window_);
    BuildControls();
}

// The id goes in the menu slot, which for a child window is its control id; LayOut and OnCommand
// find each control by that id.
HWND TOKRightDlgWindow::AddControl(const char* className, DWORD style, DWORD exStyle,
                                   const DialogControlLayout& layout, int id) {
    // Placed, sized and given their font by LayOut.
    return CreateWindowExA(exStyle, className, layout.Caption, WS_CHILD | WS_VISIBLE | style, 0, 0,
                           0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

void TOKRightDlgWindow::BuildControls() {
    // The label keeps no handle: LayOut reaches it through GetDlgItem and its id.
    AddControl("STATIC", SS_LEFT, 0, SaveDialogStaticText1, SaveDialogStaticText1Id);
    edit_ = AddControl("EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, SaveDialogEdit,
                       SaveDialogEditId);
    AddControl("BUTTON", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, SaveDialogOKBtn, SaveDialogOKBtnId);
    AddControl("BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, SaveDialogCancelBtn, SaveDialogCancelBtnId);
    driveBox_ = AddControl("COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                           SaveDialogDriveComboBox1, SaveDialogDriveComboBox1Id);
    // Owner-drawn with a fixed item height, so OnDrawItem can indent each folder by its level.
    // LBS_HASSTRINGS keeps the labels in the list. LBS_NOINTEGRALHEIGHT keeps the list at its
    // layout height instead of a whole number of items.
    directoryList_ =
        AddControl("LISTBOX",
                   WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                       LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                   WS_EX_CLIENTEDGE, SaveDialogDirectoryListBox1, SaveDialogDirectoryListBox1Id);
    fileList_ = AddControl("LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                           WS_EX_CLIENTEDGE, SaveDialogFileListBox1, SaveDialogFileListBox1Id);
    // Fonts and item heights are set before the browser fills the lists.
    LayOut();
    browser_.Start();
}

void TOKRightDlgWindow::LayOut() {
    // The outer size is worked out from the scaled client size, so the client area keeps the
    // table's 415×262 at 96 dpi.
    const SIZE size =
        WindowSizeForClient(window_, Scaled(SaveDialogWidth), Scaled(SaveDialogHeight));
    SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The controls take the new fonts before the old ones go: the label and the buttons write
    // in the form's own font, the others in the system's dialog font.
    OwnedFont labelFont = MakeFont(FormFontLook.Family, Scaled(FormFontLook.PixelHeight), FW_BOLD);
    OwnedFont dialogFont(MakeMessageFont(dpi_));
    const struct {
        int Id;
        const DialogControlLayout& Layout;
        HFONT Font;
        // A combo box's window height includes its dropped list, so the drive box gets 19 + 160 =
        // 179 table pixels. The height of its field is set by FitDriveBoxHeight.
        int ExtraHeight;
    } places[] = {
        {SaveDialogStaticText1Id, SaveDialogStaticText1, labelFont.get(), 0},
        {SaveDialogEditId, SaveDialogEdit, dialogFont.get(), 0},
        {SaveDialogOKBtnId, SaveDialogOKBtn, labelFont.get(), 0},
        {SaveDialogCancelBtnId, SaveDialogCancelBtn, labelFont.get(), 0},
        // Room for the drive box's list below its field.
        {SaveDialogDriveComboBox1Id, SaveDialogDriveComboBox1, dialogFont.get(), DriveListHeight},
        {SaveDialogDirectoryListBox1Id, SaveDialogDirectoryListBox1, dialogFont.get(), 0},
        {SaveDialogFileListBox1Id, SaveDialogFileListBox1, dialogFont.get(), 0},
    };
    for (const auto& place : places) {
        const HWND control = GetDlgItem(window_, place.Id);
        const DialogControlLayout& at = place.Layout;
        // TRUE makes each control redraw in its new font at once.
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(place.Font), TRUE);
        SetWindowPos(control, nullptr, Scaled(at.Left), Scaled(at.Top), Scaled(at.Width),
                     Scaled(at.Height + place.ExtraHeight), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Moving the new fonts in frees the previous ones only now, after every control has taken its
    // new font.
    labelFont_ = std::move(labelFont);
    dialogFont_ = std::move(dialogFont);
    // The folder list is owner-drawn with fixed items: WM_MEASUREITEM sets its height once, at
    // creation, so a later change of scale is applied here.
    SendMessageA(fileList_, LB_SETITEMHEIGHT, 0, Scaled(FileItemHeight));
    SendMessageA(directoryList_, LB_SETITEMHEIGHT, 0, Scaled(DirectoryItemHeight));
    // Comes after the fonts are set, because a new font changes the field's height.
    FitDriveBoxHeight();
    InvalidateRect(window_, nullptr, TRUE);
}

/// A drop-down list's field is as high as its font makes it: its item height is set so that the
/// whole field is the layout's height.
void TOKRightDlgWindow::FitDriveBoxHeight() {
    // The field's frame around the item is measured, and the item height corrected until the
    // field has the layout's height. The height asked for is kept here: Wine answers a field's
    // item height with the frame's two inner pixels added.
    auto itemHeight = static_cast<int>(SendMessageA(driveBox_, CB_GETITEMHEIGHT, -1, 0));
    // Each round measures the field and moves the item height by the difference. If the scaled
    // height is 19 and the field measures 24, missing is -5 and an item height of 18 becomes 13.
    // After three rounds the last height asked for stays, even if the field still differs.
    for (int round = 0; round < 3; ++round) {
        RECT field{};
        GetWindowRect(driveBox_, &field);
        const int missing = Scaled(SaveDialogDriveComboBox1.Height) - (field.bottom - field.top);
        // Stops when the field fits, or when the correction would give an item height of zero or
        // less.
        if (missing == 0 || itemHeight + missing <= 0) {
            return;
        }
        itemHeight += missing;
        SendMessageA(driveBox_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
    }
}

// WindowObject yields the object the window was created with.
LRESULT CALLBACK TOKRightDlgWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    auto* self = WindowObject<TOKRightDlgWindow>(window, message, lParam);
    // window_ is set here because CreateWindowExA has not returned yet, and HandleMessage passes
    // unhandled creation messages to DefWindowProcA with window_.
    if (message == WM_NCCREATE && self != nullptr) {
        self->window_ = window;
    }
    if (message == WM_NCDESTROY) {
        // The owner's window is gone, and with it this dialog.
        ForgetWindowObject(window);
        // The mapping is forgotten before the delete, so no later lookup for this window reaches
        // the freed object. Before Open the unique_ptr owns the object, so nothing is deleted
        // here.
        if (self != nullptr && self->ownedByWindow_) {
            delete self;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Messages that come before the object is known take the default handling.
    if (self == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TOKRightDlgWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        // Dialog key handling asks for the default button; Enter then sends WM_COMMAND with Save's
        // id.
        case DM_GETDEFID:
            return MAKELRESULT(SaveDialogOKBtnId, DC_HASDEFID);
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_MEASUREITEM:
            OnMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_DRAWITEM:
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        // The new scale is in HIWORD. The window moves to the suggested rectangle first; LayOut
        // then sets its size from the scaled client area, keeping the new place.
        case WM_DPICHANGED:
            dpi_ = HIWORD(wParam);
            MoveToSuggestedPlace(window_, lParam);
            LayOut();
            return 0;
        // Not passed on to DefWindowProcA, which would destroy the window: FormClose only hides
        // it, so the window and this object stay for the next time.
        case WM_CLOSE:
            dialog_->FormClose();
            return 0;
        default:
            return DefWindowProcA(window_, message, wParam, lParam);
    }
}

void TOKRightDlgWindow::OnCommand(int id, int code) {
    switch (id) {
        case SaveDialogOKBtnId:
            // Enter in the folder list opens the folder chosen there.
            if (GetFocus() == directoryList_) {
                OpenChosenFolder();
            } else {
                dialog_->OKBtnClick();
            }
            break;
        case SaveDialogCancelBtnId:
            dialog_->CancelBtnClick();
            break;
        case SaveDialogDriveComboBox1Id:
            // The index passed on is the current selection, CB_ERR (-1) when none is chosen.
            if (code == CBN_SELCHANGE) {
                browser_.DriveChosen(static_cast<int>(SendMessageA(driveBox_, CB_GETCURSEL, 0, 0)));
            }
            break;
        case SaveDialogDirectoryListBox1Id:
            // A single click only selects a folder; a double click or Enter opens it.
            if (code == LBN_DBLCLK) {
                OpenChosenFolder();
            }
            break;
        case SaveDialogFileListBox1Id:
            if (code == LBN_SELCHANGE) {
                FileChosen();
            }
            break;
        default:
            break;
    }
}

// WM_ACTIVATE is not passed to DefWindowProcA, so the focus is kept and restored here. Only a
// focus inside this dialog is remembered. The first activation puts the focus in Edit.
void TOKRightDlgWindow::OnActivate(bool active) {
    if (!active) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) {
            focus_ = focus;
        }
        return;
    }
    SetFocus(focus_ != nullptr ? focus_ : edit_);
}

void TOKRightDlgWindow::OnMeasureItem(MEASUREITEMSTRUCT& item) {
    // Only the folder list is owner-drawn; other items keep their default height.
    if (item.CtlID == SaveDialogDirectoryListBox1Id) {
        item.itemHeight = static_cast<UINT>(Scaled(DirectoryItemHeight));
    }
}

/// A folder line: its name indented by its level, marked when chosen.
void TOKRightDlgWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
    // Only the folder list is owner-drawn; any other control's item is left undrawn.
    if (item.CtlID != SaveDialogDirectoryListBox1Id) {
        return;
    }
    const bool chosen = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(chosen ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An empty list sends itemID -1, which as an unsigned value is past any size, so only the
    // background and focus frame are drawn.
    if (item.itemID < browser_.Folders().size()) {
        const DirectoryListItem& line = browser_.Folders()[item.itemID];
        RECT text = item.rcItem;
        // Level 2 starts the text at 2 + 2 × 8 = 18 table pixels, then scaled.
        text.left += Scaled(2 + line.Level * DirectoryIndentPerLevel);
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // DT_NOPREFIX shows an ampersand in a folder name as it is; DT_END_ELLIPSIS shortens a
        // name too long for the line.
        DrawTextA(item.hDC, line.Label.c_str(), static_cast<int>(line.Label.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item.hDC, &item.rcItem);
    }
}

void TOKRightDlgWindow::OpenChosenFolder() {
    // LB_ERR (-1) is passed on when no folder is selected.
    browser_.FolderOpened(static_cast<int>(SendMessageA(directoryList_, LB_GETCURSEL, 0, 0)));
}

void TOKRightDlgWindow::FileChosen() {
    const auto index = static_cast<int>(SendMessageA(fileList_, LB_GETCURSEL, 0, 0));
    if (index < 0) {
        return;
    }
    // One more char for the null that LB_GETTEXT writes; the string is then cut to the name's
    // length.
    const auto length = static_cast<int>(SendMessageA(fileList_, LB_GETTEXTLEN, index, 0));
    std::string name(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(fileList_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<size_t>(length));
    SetEditText(name);
}

void TOKRightDlgWindow::ShowDrives(const std::vector<std::string>& drives) {
    SendMessageA(driveBox_, CB_RESETCONTENT, 0, 0);
    for (const std::string& drive : drives) {
        SendMessageA(driveBox_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive.c_str()));
    }
}

void TOKRightDlgWindow::ShowDrive(int index) {
    SendMessageA(driveBox_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TOKRightDlgWindow::ShowFolders(const std::string& /*directory*/,
                                    const std::vector<DirectoryListItem>& items, size_t current) {
    // Redrawing is off while the list is refilled and turned back on afterwards. Drawing reads
    // each line from browser_.Folders(); these strings set the list's count and labels.
    SendMessageA(directoryList_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(directoryList_, LB_RESETCONTENT, 0, 0);
    for (const DirectoryListItem& line : items) {
        SendMessageA(directoryList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.Label.c_str()));
    }
    SendMessageA(directoryList_, LB_SETCURSEL, current, 0);
    SendMessageA(directoryList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(directoryList_, nullptr, TRUE);
}

void TOKRightDlgWindow::ShowFiles(const std::vector<std::string>& names, const std::string& mask) {
    SendMessageA(fileList_, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : names) {
        SendMessageA(fileList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    // Each refill of the file list puts the mask back into Edit, replacing whatever name was typed
    // there.
    SetEditText(mask);
}

void TOKRightDlgWindow::ShowDialog() {
    RECT frame{};
    GetWindowRect(window_, &frame);
    // Centred with its current outer size, which LayOut has already scaled.
    CentreOnMonitor(window_, SIZE{frame.right - frame.left, frame.bottom - frame.top});
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
    // SetForegroundWindow brings the dialog in front, so that Edit gets the keyboard focus.
    SetFocus(edit_);
}

void TOKRightDlgWindow::HideDialog() {
    ShowWindow(window_, SW_HIDE);
}

std::string TOKRightDlgWindow::EditText() {
    return WindowText(edit_);
}

void TOKRightDlgWindow::SetEditText(const std::string& text) {
    SetWindowTextA(edit_, text.c_str());
}

std::string TOKRightDlgWindow::Directory() {
    return browser_.Directory();
}

void TOKRightDlgWindow::ChangeDirectory(const std::string& path) {
    browser_.ChangeDirectory(path);
}

bool TOKRightDlgWindow::AskYesNo(const std::string& question) {
    // Owned by the dialog and modal to it. MB_DEFBUTTON2 makes No the default.
    return MessageBoxA(window_, question.c_str(), SaveDialogCaption,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TOKRightDlgWindow::ShowError(const std::exception& error) {
    ShowErrorBox(error);
}

}  // namespace

void OpenSaveDialogWindow(HWND owner, const WallpaperSaveLink& link) {
    // Held by the unique_ptr until Create succeeds; if Create throws, the object is freed and the
    // error goes to the caller. After release, the window owns the object.
    auto window = std::make_unique<TOKRightDlgWindow>(owner, link);
    window->Create();
    window.release()->Open();
}
