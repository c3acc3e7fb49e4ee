// The wallpaper save dialog's Windows window: its controls, the buttons, keys, lists and close
// passed on to TOKRightDlg, the question box. The drive box, folder list and file list follow
// the process's current directory.
#include "config_ui/unit3_win32.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "config_ui/file_lists.h"
#include "platform/error_box.h"
#include "platform/window_win32.h"

namespace {

/// The folder list's and the file list's item heights, and the indent per folder level.
constexpr int DirectoryItemHeight = 16;
constexpr int FileItemHeight = 13;
constexpr int IndentPerLevel = 8;
/// Room for the drive box's list below its field.
constexpr int DriveListHeight = 160;

/// The system's text for an error code, without the line end it comes with.
std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message;
}

std::string WindowText(HWND window) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(
        static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string ProcessDirectory() {
    std::string path(GetCurrentDirectoryA(0, nullptr), '\0');
    path.resize(GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data()));
    return path;
}

class TOKRightDlgWindow : public TOKRightDlgView {
  public:
    TOKRightDlgWindow(HWND owner, const WallpaperSaveLink& link);
    TOKRightDlgWindow(const TOKRightDlgWindow&) = delete;
    TOKRightDlgWindow& operator=(const TOKRightDlgWindow&) = delete;

    /// Makes the window and its controls; the window owns this object from then on.
    void Create();
    /// Hands this object to its window, which deletes it when it is destroyed, and runs the
    /// dialog's creation, which shows it.
    void Open() {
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

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND AddControl(const char* className, DWORD style, DWORD exStyle,
                    const DialogControlLayout& layout, int id, int height);
    void BuildControls();
    void FitDriveBoxHeight();

    void OnCommand(int id, int code);
    void OnActivate(bool active);
    void OnMeasureItem(MEASUREITEMSTRUCT& item);
    void OnDrawItem(const DRAWITEMSTRUCT& item);

    void DriveChosen();
    void OpenChosenFolder();
    void FileChosen();
    void ReadDirectoryList();
    void ReadFileList();
    void FollowDrive();

    HWND owner_;
    HWND window_ = nullptr;
    HWND edit_ = nullptr;
    HWND driveBox_ = nullptr;
    HWND directoryList_ = nullptr;
    HWND fileList_ = nullptr;
    /// The control that had the focus when the dialog was last left for another window.
    HWND focus_ = nullptr;
    OwnedFont labelFont_;
    std::string directory_;
    std::vector<std::string> drives_;
    std::vector<DirectoryListItem> directoryItems_;
    std::unique_ptr<TOKRightDlg> dialog_;
    bool ownedByWindow_ = false;
};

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

constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD DialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

TOKRightDlgWindow::TOKRightDlgWindow(HWND owner, const WallpaperSaveLink& link)
    : owner_(owner), dialog_(std::make_unique<TOKRightDlg>(link, *this)) {}

void TOKRightDlgWindow::Create() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterDialogClass(instance, WindowProc);
    RECT frame{0, 0, SaveDialogWidth, SaveDialogHeight};
    AdjustWindowRectEx(&frame, DialogStyle, FALSE, DialogExStyle);
    window_ = CreateWindowExA(DialogExStyle, SaveDialogName, SaveDialogCaption, DialogStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, owner_, nullptr, instance, this);
    if (window_ == nullptr) {
        throw std::runtime_error("The save dialog cannot be made: " +
                                 SystemMessage(GetLastError()));
    }
    BuildControls();
}

HWND TOKRightDlgWindow::AddControl(const char* className, DWORD style, DWORD exStyle,
                                   const DialogControlLayout& layout, int id, int height) {
    const HWND control = CreateWindowExA(
        exStyle, className, layout.Caption, WS_CHILD | WS_VISIBLE | style, layout.Left, layout.Top,
        layout.Width, height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        GetModuleHandleA(nullptr), nullptr);
    // The form's own font, the system's dialog font, unless the control is given another.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return control;
}

void TOKRightDlgWindow::BuildControls() {
    labelFont_ = MakeFont("Arial", 16, FW_BOLD);
    const auto labelFont = reinterpret_cast<WPARAM>(labelFont_.get());
    const HWND label = AddControl("STATIC", SS_LEFT, 0, SaveDialogStaticText1,
                                  SaveDialogStaticText1Id, SaveDialogStaticText1.Height);
    SendMessageA(label, WM_SETFONT, labelFont, FALSE);
    edit_ = AddControl("EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, SaveDialogEdit,
                       SaveDialogEditId, SaveDialogEdit.Height);
    const HWND okButton = AddControl("BUTTON", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, SaveDialogOKBtn,
                                     SaveDialogOKBtnId, SaveDialogOKBtn.Height);
    SendMessageA(okButton, WM_SETFONT, labelFont, FALSE);
    const HWND cancelButton =
        AddControl("BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, SaveDialogCancelBtn,
                   SaveDialogCancelBtnId, SaveDialogCancelBtn.Height);
    SendMessageA(cancelButton, WM_SETFONT, labelFont, FALSE);
    driveBox_ = AddControl("COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                           SaveDialogDriveComboBox1, SaveDialogDriveComboBox1Id,
                           SaveDialogDriveComboBox1.Height + DriveListHeight);
    directoryList_ = AddControl("LISTBOX",
                                WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                                    LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                                WS_EX_CLIENTEDGE, SaveDialogDirectoryListBox1,
                                SaveDialogDirectoryListBox1Id, SaveDialogDirectoryListBox1.Height);
    fileList_ = AddControl("LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                           WS_EX_CLIENTEDGE, SaveDialogFileListBox1, SaveDialogFileListBox1Id,
                           SaveDialogFileListBox1.Height);
    SendMessageA(fileList_, LB_SETITEMHEIGHT, 0, FileItemHeight);
    FitDriveBoxHeight();

    drives_ = ListDrives();
    for (const std::string& drive : drives_) {
        SendMessageA(driveBox_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive.c_str()));
    }
    // The lists start on the process's current directory.
    directory_ = ProcessDirectory();
    ReadDirectoryList();
    ReadFileList();
    FollowDrive();
}

/// A drop-down list's field is as high as its font makes it: its item height is set so that the
/// whole field is the layout's height.
void TOKRightDlgWindow::FitDriveBoxHeight() {
    // The field's frame around the item is measured, and the item height corrected until the
    // field has the layout's height. The height asked for is kept here: Wine answers a field's
    // item height with the frame's two inner pixels added.
    auto itemHeight = static_cast<int>(SendMessageA(driveBox_, CB_GETITEMHEIGHT, -1, 0));
    for (int round = 0; round < 3; ++round) {
        RECT field{};
        GetWindowRect(driveBox_, &field);
        const int missing = SaveDialogDriveComboBox1.Height - (field.bottom - field.top);
        if (missing == 0 || itemHeight + missing <= 0) {
            return;
        }
        itemHeight += missing;
        SendMessageA(driveBox_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
    }
}

LRESULT CALLBACK TOKRightDlgWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    auto* self = WindowObject<TOKRightDlgWindow>(window, message, lParam);
    if (message == WM_NCCREATE && self != nullptr) {
        self->window_ = window;
    }
    if (message == WM_NCDESTROY) {
        // The owner's window is gone, and with it this dialog.
        ForgetWindowObject(window);
        if (self != nullptr && self->ownedByWindow_) {
            delete self;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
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
            if (code == CBN_SELCHANGE) {
                DriveChosen();
            }
            break;
        case SaveDialogDirectoryListBox1Id:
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
    if (item.CtlID == SaveDialogDirectoryListBox1Id) {
        item.itemHeight = DirectoryItemHeight;
    }
}

/// A folder line: its name indented by its level, marked when chosen.
void TOKRightDlgWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlID != SaveDialogDirectoryListBox1Id) {
        return;
    }
    const bool chosen = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(chosen ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (item.itemID < directoryItems_.size()) {
        const DirectoryListItem& line = directoryItems_[item.itemID];
        RECT text = item.rcItem;
        text.left += 2 + line.Level * IndentPerLevel;
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextA(item.hDC, line.Label.c_str(), static_cast<int>(line.Label.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item.hDC, &item.rcItem);
    }
}

void TOKRightDlgWindow::DriveChosen() {
    const auto index = static_cast<int>(SendMessageA(driveBox_, CB_GETCURSEL, 0, 0));
    if (index < 0 || index >= static_cast<int>(drives_.size())) {
        return;
    }
    const std::string drive = drives_[static_cast<size_t>(index)];
    const std::string previous = directory_;
    Guarded([&] { ChangeDirectory(drive); });
    if (directory_ == previous) {
        FollowDrive();
    }
}

void TOKRightDlgWindow::OpenChosenFolder() {
    const auto index = static_cast<int>(SendMessageA(directoryList_, LB_GETCURSEL, 0, 0));
    if (index < 0 || index >= static_cast<int>(directoryItems_.size())) {
        return;
    }
    const std::string path = directoryItems_[static_cast<size_t>(index)].Path;
    Guarded([&] { ChangeDirectory(path); });
}

void TOKRightDlgWindow::FileChosen() {
    const auto index = static_cast<int>(SendMessageA(fileList_, LB_GETCURSEL, 0, 0));
    if (index < 0) {
        return;
    }
    const auto length = static_cast<int>(SendMessageA(fileList_, LB_GETTEXTLEN, index, 0));
    std::string name(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(fileList_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<size_t>(length));
    SetEditText(name);
}

void TOKRightDlgWindow::ReadDirectoryList() {
    directoryItems_ = DirectoryListItems(directory_, ListSubdirectories(directory_));
    SendMessageA(directoryList_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(directoryList_, LB_RESETCONTENT, 0, 0);
    for (const DirectoryListItem& line : directoryItems_) {
        SendMessageA(directoryList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.Label.c_str()));
    }
    SendMessageA(directoryList_, LB_SETCURSEL, CurrentDirectoryItem(directoryItems_), 0);
    SendMessageA(directoryList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(directoryList_, nullptr, TRUE);
}

/// The files of the folder that match the mask, none chosen; the edit shows the mask.
void TOKRightDlgWindow::ReadFileList() {
    SendMessageA(fileList_, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : ListMatchingFiles(directory_, SaveDialogEdit.Caption)) {
        SendMessageA(fileList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SetEditText(SaveDialogEdit.Caption);
}

void TOKRightDlgWindow::FollowDrive() {
    const std::string drive = DriveOf(drives_, directory_);
    const auto index = SendMessageA(driveBox_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(drive.c_str()));
    SendMessageA(driveBox_, CB_SETCURSEL, drive.empty() ? static_cast<WPARAM>(-1) : index, 0);
}

void TOKRightDlgWindow::ShowDialog() {
    RECT frame{};
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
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
    return directory_;
}

void TOKRightDlgWindow::ChangeDirectory(const std::string& path) {
    if (!SetCurrentDirectoryA(path.c_str())) {
        throw CannotOpenFolder(path, SystemMessage(GetLastError()));
    }
    directory_ = ProcessDirectory();
    ReadDirectoryList();
    ReadFileList();
    FollowDrive();
}

bool TOKRightDlgWindow::AskYesNo(const std::string& question) {
    return MessageBoxA(window_, question.c_str(), SaveDialogCaption,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TOKRightDlgWindow::ShowError(const std::exception& error) {
    ShowErrorBox(error);
}

}  // namespace

void OpenSaveDialogWindow(HWND owner, const WallpaperSaveLink& link) {
    auto window = std::make_unique<TOKRightDlgWindow>(owner, link);
    window->Create();
    window.release()->Open();
}
