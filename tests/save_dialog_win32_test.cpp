// The wallpaper save dialog's Windows window, driven through its controls' own messages: the
// controls at their places with their captions and fonts, the lists on the stored folder, a
// click on a file, a double-click on a folder, a drive chosen by key, Save with the written
// bitmap, the stored folder and the counter, the replace question, Enter and Escape through the
// message loop's hook, and the dialog's end with its owner.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config_ui/file_lists.h"
#include "config_ui/unit3_win32.h"
#include "platform/dpi.h"
#include "tests/dpi_change_win32.h"
#include "tests/form_test_support.h"
#include "tests/registry_sandbox.h"
#include "tests/window_captions_win32.h"

namespace {

namespace fs = std::filesystem;

/// A question or error box on the screen: its text, and the button pressed to close it.
struct BoxAnswer {
    // The default is No, so an unexpected question never confirms anything.
    int Button = IDNO;
    // The static texts of every box answered while this answer was current, in the order found.
    std::vector<std::string> Texts;
};

/// The answer the thread's timer gives to boxes while a ScopedBoxAnswer lives.
BoxAnswer* currentAnswer = nullptr;

// Child-enumeration callback. LPARAM carries the vector to fill, and only non-empty texts of
// Static controls are kept, which in a message box is where the message text sits. Returning TRUE
// visits every child.
BOOL CALLBACK CollectStaticText(HWND child, LPARAM texts) {
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    char text[512] = {};
    GetWindowTextA(child, text, sizeof text);
    if (lstrcmpiA(className, "Static") == 0 && text[0] != '\0') {
        reinterpret_cast<std::vector<std::string>*>(texts)->push_back(text);
    }
    return TRUE;
}

BOOL CALLBACK AnswerIfBox(HWND window, LPARAM) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the system's dialog class, used by message boxes. Hidden ones are skipped, and
    // so is the save dialog, whose class is different.
    if (std::string(className) != "#32770" || !IsWindowVisible(window)) {
        return TRUE;
    }
    std::vector<std::string> texts;
    EnumChildWindows(window, CollectStaticText, reinterpret_cast<LPARAM>(&texts));
    for (const std::string& text : texts) {
        currentAnswer->Texts.push_back(text);
    }
    const int button = currentAnswer->Button;
    // Sends the click as a WM_COMMAND from the chosen button, as the button itself would, which
    // ends the box's modal loop.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, button)));
    // FALSE stops the enumeration, so each tick answers at most one box.
    return FALSE;
}

// Thread-timer callback. It runs whenever a loop dispatches the thread's WM_TIMER, which includes
// the modal loop a message box runs. It does nothing when no ScopedBoxAnswer is alive.
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
    if (currentAnswer != nullptr) {
        EnumThreadWindows(GetCurrentThreadId(), AnswerIfBox, 0);
    }
}

/// Answers every message box the thread shows with `button`, keeping the boxes' texts.
class ScopedBoxAnswer {
  public:
    // A thread timer (no window) firing every 50 ms. Its id is kept for KillTimer.
    explicit ScopedBoxAnswer(int button) : timer_(SetTimer(nullptr, 0, 50, AnswerBoxes)) {
        answer_.Button = button;
        currentAnswer = &answer_;
    }
    // Stopping the timer and clearing the global together means no callback can reach a destroyed
    // `answer_`.
    ~ScopedBoxAnswer() {
        KillTimer(nullptr, timer_);
        currentAnswer = nullptr;
    }
    // Not copyable: a copy's destructor would stop the timer and clear the global while the
    // original still lived.
    ScopedBoxAnswer(const ScopedBoxAnswer&) = delete;
    ScopedBoxAnswer& operator=(const ScopedBoxAnswer&) = delete;

    const std::vector<std::string>& Texts() const { return answer_.Texts; }

  private:
    BoxAnswer answer_;
    UINT_PTR timer_;
};

/// Runs the thread's messages as the settings form's message loop does for the windows it owns:
/// a message for a dialog or its controls goes to the dialog's keyboard handling first.
void Pump() {
    MSG message;
    // Three passes with a short sleep between give messages posted while others are handled, and
    // timer messages, a chance to run before returning.
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            const HWND root =
                message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
            // Messages are routed to the top-level window's dialog handling first, so Enter,
            // Escape and Tab turn into dialog commands. Anything it handled must not be dispatched
            // again.
            if (root == nullptr || !IsDialogMessageA(root, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        Sleep(20);
    }
}

BOOL CALLBACK FindShownDialog(HWND window, LPARAM found) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    // Only a visible window of the save dialog's class counts. A dialog that was closed but still
    // exists is hidden, so Open finds the new one.
    if (std::string(className) == SaveDialogName && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

/// The save dialog the thread shows now; null when none is shown.
HWND ShownDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShownDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<std::string> Items(HWND list) {
    std::vector<std::string> items;
    const auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // Each string is sized from the item's own length before its text is read in.
        std::string item(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        items.push_back(item);
    }
    return items;
}

/// Presses and releases the left button over item `index` of a list box, twice for a
/// double-click.
void ClickItem(HWND list, const std::string& item, bool twice) {
    // A start index of -1 searches the whole list. The match ignores case but must cover the whole
    // item.
    const auto index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(item.c_str()));
    ASSERT_GE(index, 0) << item;
    RECT place{};
    SendMessageA(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place));
    // A point 30 pixels into the item's row, at its vertical middle, so the click lands on that
    // item.
    const LPARAM at = MAKELPARAM(place.left + 30, (place.top + place.bottom) / 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list, WM_LBUTTONUP, 0, at);
    if (twice) {
        // The second press arrives as WM_LBUTTONDBLCLK, the sequence the system sends for a
        // double-click.
        SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageA(list, WM_LBUTTONUP, 0, at);
    }
    // Pumping lets the notifications the clicks caused be handled before the caller checks the
    // result.
    Pump();
}

/// Types `text` into an edit over what it holds, one character message per key.
void Type(HWND edit, const std::string& text) {
    SetFocus(edit);
    // Selecting all text first makes the first typed character replace what the edit held.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (char c : text) {
        // The cast to unsigned char keeps bytes above 127 from turning negative, which matters for
        // the code-page test's non-ASCII name.
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
    }
}

std::string CurrentDirectory() {
    char path[MAX_PATH] = {};
    // The dialog moves the process's current directory as its lists move, so tests read it back
    // here.
    GetCurrentDirectoryA(MAX_PATH, path);
    return path;
}

/// A 24-bit bitmap file of `image` as the format lays it out, built field by field.
std::string ExpectedBmp(const TDIB& image) {
    const uint32_t width = static_cast<uint32_t>(image.Width());
    const uint32_t height = static_cast<uint32_t>(image.Height());
    // Rows are padded to a multiple of 4 bytes. For width 5: (120 + 31) / 32 × 4 = 16 bytes, of
    // which 15 hold pixels.
    const uint32_t stride = (24 * width + 31) / 32 * 4;
    std::string file;
    auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            file += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    // A 14-byte file header (tag, file size, reserved, offset 54) followed by a 40-byte info
    // header. For the 5×3 image the size field is 54 + 16 × 3 = 102.
    file += "BM";
    put(54 + stride * height, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(width, 4);
    // A positive height means bottom-up rows, which is why the loop below writes the last row
    // first.
    put(height, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(stride * height, 4);
    // The remaining sixteen header bytes (compression-related sizes and palette counts) are
    // expected to be zero.
    put(0, 16);
    for (int32_t row = image.Height() - 1; row >= 0; --row) {
        file.append(reinterpret_cast<const char*>(image.RowData(row)), 3 * width);
        // Pads each 15-byte row of the 5×3 image to the 16-byte stride.
        file.append(stride - 3 * width, '\0');
    }
    return file;
}

class SaveDialogWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        previousDirectory_ = CurrentDirectory();
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        // One folder per process id. Removing it first clears anything left by an earlier run.
        folder_ = fs::path(base) / ("vennora-dialog-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "walls");
        fs::create_directories(folder_ / "Alpha");
        // Two bitmaps differ only in case of the ending and a .txt file should not be listed.
        // Vennora1.bmp is taken so the next free name is Vennora2.
        for (const char* name : {"b.BMP", "a.bmp", "notes.txt", "Vennora1.bmp", "old.bmp"}) {
            std::ofstream(folder_ / name) << "keep";
        }
        std::ofstream(folder_ / "walls" / "inner.bmp") << "x";
        // A plain window standing in for the settings form as the dialog's owner.
        owner_ = CreateWindowExA(0, "STATIC", "Settings", WS_OVERLAPPED, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        image_.SetWidth(5);
        image_.SetHeight(3);
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t byte = 0; byte < 15; ++byte) {
                // Each byte of the 5×3 image gets a distinct value, so a swapped row or misplaced
                // padding changes the written file.
                image_.RowData(row)[byte] = static_cast<uint8_t>(row * 40 + byte * 7 + 1);
            }
        }
        timer_.SetEnabled(false);
    }

    void TearDown() override {
        // The owner goes first so the dialog it owns goes with it. The old directory is restored
        // before removal, since Windows will not delete a folder that is the process's current
        // directory.
        DestroyWindow(owner_);
        SetCurrentDirectoryA(previousDirectory_.c_str());
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    /// Stores a full set of options with `path` as "Path_Wall".
    void StorePath(const std::string& path) {
        // Only the path matters to these tests; the other values just complete a stored set.
        sandbox_.PutAll({10, 100, 1, 10, 5, 7, 0, 1}, path, "");
    }

    std::string StoredPath() {
        Settings stored;
        // Reads back through the same loader, so the check sees what the dialog stored, not the
        // fixture's copy.
        LoadWallpaperPath(stored);
        return stored.WallpaperPath;
    }

    /// Opens a dialog as "Render Wallpaper" does, with the preview stopped; answers it.
    HWND Open() {
        timer_.SetEnabled(false);
        OpenSaveDialogWindow(
            owner_, WallpaperSaveLink{settings_, counter_, rebuild_, open_, timer_, image_});
        Pump();
        const HWND dialog = ShownDialog();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    std::string Folder() const { return folder_.string(); }

    RegistrySandbox sandbox_;
    fs::path folder_;
    std::string previousDirectory_;
    HWND owner_ = nullptr;
    TDIB image_;
    Settings settings_{};
    // Starts at 1; a successful save raises it.
    int32_t counter_ = 1;
    // Observed as 1 after the dialog is left by Save or Escape.
    int32_t rebuild_ = 0;
    // Observed as 1 while a dialog is shown and 0 once it is left.
    int32_t open_ = 0;
    FakeTimer timer_;
};

// Opened at its monitor's scale, then moved (as the system tells it) to monitors at 125 %,
// 150 %, 200 % and 100 % and back to its own: it goes where the system proposes, at the size of
// its own layout, and every length of the tables scales with it.
TEST_F(SaveDialogWindows, ControlsSitAtTheirPlacesWithCaptionsAndFontsAtEachScale) {
    const PerMonitorAware aware;
    StorePath(Folder());
    const HWND dialog = Open();
    EXPECT_EQ(Text(dialog), "Save Wallpaper");
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner_);
    EXPECT_TRUE(IsWindowVisible(dialog));
    RECT made{};
    GetWindowRect(dialog, &made);
    // The dialog is centred on the screen, within a pixel of rounding.
    EXPECT_NEAR((made.left + made.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((made.top + made.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

    struct Expected {
        int id;
        RECT place;
        const char* caption;
    };
    // Places are given in the dialog's unscaled layout and scaled per DPI below.
    const Expected controls[] = {
        {SaveDialogStaticText1Id, {8, 8, 56, 31}, "Name"},
        {SaveDialogEditId, {64, 9, 305, 30}, nullptr},
        {SaveDialogOKBtnId, {332, 9, 407, 34}, "Save"},
        {SaveDialogCancelBtnId, {332, 38, 407, 63}, "Cancel"},
        {SaveDialogDriveComboBox1Id, {8, 48, 153, 67}, nullptr},
        {SaveDialogDirectoryListBox1Id, {8, 72, 153, 225}, nullptr},
        {SaveDialogFileListBox1Id, {160, 48, 305, 225}, nullptr},
    };
    const auto expectLayout = [&](int dpi) {
        const auto scaled = [dpi](int pixels) { return ScaleToDpi(pixels, dpi); };
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, scaled(415)) << dpi;
        EXPECT_EQ(client.bottom, scaled(262)) << dpi;
        for (const Expected& c : controls) {
            const HWND control = GetDlgItem(dialog, c.id);
            ASSERT_NE(control, nullptr) << c.id;
            RECT place{};
            GetWindowRect(control, &place);
            // Converts the control's screen rectangle into the dialog's client coordinates.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
            EXPECT_EQ(place.left, scaled(c.place.left)) << c.id << " at " << dpi;
            EXPECT_EQ(place.top, scaled(c.place.top)) << c.id << " at " << dpi;
            // Left and top must scale exactly; right and bottom may be off by one from rounding of
            // the scaled width.
            EXPECT_NEAR(place.right, scaled(c.place.right), 1) << c.id << " at " << dpi;
            EXPECT_NEAR(place.bottom, scaled(c.place.bottom), 1) << c.id << " at " << dpi;
            if (c.caption != nullptr) {
                EXPECT_EQ(Text(control), c.caption);
            }
        }
        for (int id : {SaveDialogStaticText1Id, SaveDialogOKBtnId, SaveDialogCancelBtnId}) {
            const auto font =
                reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(dialog, id), WM_GETFONT, 0, 0));
            LOGFONTA look{};
            ASSERT_NE(GetObjectA(font, sizeof look, &look), 0) << id;
            EXPECT_STREQ(look.lfFaceName, "Arial") << id;
            // A negative height asks for that character height, so the scaled 16 must appear with
            // its sign.
            EXPECT_EQ(look.lfHeight, -scaled(16)) << id << " at " << dpi;
            EXPECT_EQ(look.lfWeight, FW_BOLD) << id;
        }
        for (int id : {SaveDialogStaticText1Id, SaveDialogOKBtnId, SaveDialogCancelBtnId}) {
            ExpectCaptionFits(GetDlgItem(dialog, id), 0, dpi);
        }
        // Save is the default button, which is what Enter uses through dialog handling.
        EXPECT_NE(
            GetWindowLongA(GetDlgItem(dialog, SaveDialogOKBtnId), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);
        EXPECT_EQ(
            SendMessageA(GetDlgItem(dialog, SaveDialogDirectoryListBox1Id), LB_GETITEMHEIGHT, 0, 0),
            scaled(16))
            << dpi;
        EXPECT_EQ(
            SendMessageA(GetDlgItem(dialog, SaveDialogFileListBox1Id), LB_GETITEMHEIGHT, 0, 0),
            scaled(13))
            << dpi;
    };

    const int own = static_cast<int>(GetDpiForWindow(dialog));
    ASSERT_EQ(own, PrefixDpi()) << "the window is not made at the prefix's DPI";
    expectLayout(own);
    int previous = own;
    size_t step = 0;
    for (const int dpi : ScalesEndingAt(own)) {
        // Each step sends the system's DPI change with a proposed rectangle. The frame must move
        // to the proposed corner, and the layout must then match the new DPI.
        const RECT suggested = SendDpiChanged(dialog, previous, dpi, ProposedPlaces[step++]);
        RECT frame{};
        GetWindowRect(dialog, &frame);
        EXPECT_EQ(frame.left, suggested.left) << dpi;
        EXPECT_EQ(frame.top, suggested.top) << dpi;
        expectLayout(dpi);
        previous = dpi;
    }
    // Back at the scale it was made for, it has the size it was made with.
    RECT frame{};
    GetWindowRect(dialog, &frame);
    // Back at its first DPI, the frame's size must equal the size it was made with, so repeated
    // scaling leaves no rounding drift.
    EXPECT_EQ(frame.right - frame.left, made.right - made.left);
    EXPECT_EQ(frame.bottom - frame.top, made.bottom - made.top);
}

TEST_F(SaveDialogWindows, OpensOnTheStoredFolderWithItsListsAndTheNextFreeName) {
    StorePath(Folder());
    const HWND dialog = Open();
    EXPECT_EQ(CurrentDirectory(), Folder());
    // Vennora1.bmp already exists, so the name proposed is Vennora2.
    EXPECT_EQ(Text(GetDlgItem(dialog, SaveDialogEditId)), "Vennora2");
    EXPECT_EQ(Items(GetDlgItem(dialog, SaveDialogFileListBox1Id)),
              (std::vector<std::string>{"a.bmp", "b.BMP", "old.bmp", "Vennora1.bmp"}));
    const std::vector<std::string> folders =
        Items(GetDlgItem(dialog, SaveDialogDirectoryListBox1Id));
    ASSERT_GE(folders.size(), 4u);
    // The folder list runs from the drive root to the current folder and then its subfolders,
    // Alpha before walls.
    EXPECT_EQ(folders[0], "C:\\");
    EXPECT_EQ(folders[folders.size() - 3], folder_.filename().string());
    EXPECT_EQ(folders[folders.size() - 2], "Alpha");
    EXPECT_EQ(folders.back(), "walls");
    EXPECT_EQ(Text(GetDlgItem(dialog, SaveDialogDriveComboBox1Id)), "C:\\");
    EXPECT_EQ(open_, 1);
    // The preview stays stopped for as long as the dialog is open.
    EXPECT_FALSE(timer_.Enabled());
}

TEST_F(SaveDialogWindows, AFileClickFillsTheNameAndAFolderDoubleClickEntersIt) {
    StorePath(Folder());
    const HWND dialog = Open();
    const HWND edit = GetDlgItem(dialog, SaveDialogEditId);
    ClickItem(GetDlgItem(dialog, SaveDialogFileListBox1Id), "old.bmp", false);
    // A single click on a file copies its name, ending included, into the edit.
    EXPECT_EQ(Text(edit), "old.bmp");

    ClickItem(GetDlgItem(dialog, SaveDialogDirectoryListBox1Id), "walls", true);
    EXPECT_EQ(CurrentDirectory(), (folder_ / "walls").string());
    EXPECT_EQ(Items(GetDlgItem(dialog, SaveDialogFileListBox1Id)),
              std::vector<std::string>{"inner.bmp"});
    EXPECT_EQ(Items(GetDlgItem(dialog, SaveDialogDirectoryListBox1Id)).back(), "walls");
    // Entering a folder resets the name to the mask.
    EXPECT_EQ(Text(edit), "*.bmp");

    // The folder line above goes back up.
    ClickItem(GetDlgItem(dialog, SaveDialogDirectoryListBox1Id), folder_.filename().string(), true);
    EXPECT_EQ(CurrentDirectory(), Folder());
    // The four bitmaps of the folder are listed again.
    EXPECT_EQ(Items(GetDlgItem(dialog, SaveDialogFileListBox1Id)).size(), 4u);
}

TEST_F(SaveDialogWindows, ChoosingADriveByKeyMovesTheLists) {
    StorePath(Folder());
    const HWND dialog = Open();
    const std::vector<std::string> drives = ListDrives();
    // The test needs a second drive to move to.
    ASSERT_GE(drives.size(), 2u) << "a second drive to move to";
    const HWND driveBox = GetDlgItem(dialog, SaveDialogDriveComboBox1Id);
    SetFocus(driveBox);
    // End in the drive box selects the last drive, and the lists follow it to that drive's root.
    SendMessageA(driveBox, WM_KEYDOWN, VK_END, 0);
    Pump();
    EXPECT_EQ(CurrentDirectory(), drives.back());
    EXPECT_EQ(Text(driveBox), drives.back());
    EXPECT_EQ(Items(GetDlgItem(dialog, SaveDialogDirectoryListBox1Id)).front(), drives.back());
    EXPECT_EQ(Text(GetDlgItem(dialog, SaveDialogEditId)), "*.bmp");
}

TEST_F(SaveDialogWindows, SaveWritesTheStillIntoTheListedFolderAndStoresIt) {
    StorePath(Folder());
    const HWND dialog = Open();
    ClickItem(GetDlgItem(dialog, SaveDialogDirectoryListBox1Id), "walls", true);
    Type(GetDlgItem(dialog, SaveDialogEditId), "garden");
    // BM_CLICK presses Save as a user would, including the command it sends to the dialog.
    SendMessageA(GetDlgItem(dialog, SaveDialogOKBtnId), BM_CLICK, 0, 0);
    Pump();
    // The typed name gets the .bmp ending, and the file holds exactly the expected bitmap of the
    // preview image.
    EXPECT_EQ(ReadFile((folder_ / "walls" / "garden.bmp").string()), ExpectedBmp(image_));
    // Saving into a different folder than the stored one stores the new folder.
    EXPECT_EQ(StoredPath(), (folder_ / "walls").string());
    EXPECT_EQ(counter_, 2);
    EXPECT_EQ(rebuild_, 1);
    EXPECT_EQ(open_, 0);
    // Leaving the dialog restarts the preview and hides the dialog.
    EXPECT_TRUE(timer_.Enabled());
    EXPECT_FALSE(IsWindowVisible(dialog));

    // The next still's dialog opens there and proposes the next number.
    const HWND next = Open();
    EXPECT_NE(next, dialog);
    EXPECT_EQ(CurrentDirectory(), (folder_ / "walls").string());
    EXPECT_EQ(Text(GetDlgItem(next, SaveDialogEditId)), "Vennora2");
}

TEST_F(SaveDialogWindows, ReplacingAFileAsksFirstAndNoWritesNothing) {
    StorePath(Folder());
    const HWND dialog = Open();
    const HWND edit = GetDlgItem(dialog, SaveDialogEditId);
    {
        ScopedBoxAnswer no(IDNO);
        // Typing "old" names old.bmp, which exists, so Save asks before writing.
        Type(edit, "old");
        SendMessageA(GetDlgItem(dialog, SaveDialogOKBtnId), BM_CLICK, 0, 0);
        Pump();
        ASSERT_EQ(no.Texts().size(), 1u);
        EXPECT_EQ(no.Texts()[0], "old.bmp already exists. Do you want to replace it?");
    }
    // Answering No leaves the file untouched and the dialog open with the preview still stopped.
    EXPECT_EQ(ReadFile((folder_ / "old.bmp").string()), "keep");
    EXPECT_EQ(counter_, 1);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(timer_.Enabled());
    {
        ScopedBoxAnswer yes(IDYES);
        // The edit still holds "old", so the same Save now asks again and is answered Yes.
        SendMessageA(GetDlgItem(dialog, SaveDialogOKBtnId), BM_CLICK, 0, 0);
        Pump();
        EXPECT_EQ(yes.Texts().size(), 1u);
    }
    EXPECT_EQ(ReadFile((folder_ / "old.bmp").string()), ExpectedBmp(image_));
    EXPECT_EQ(counter_, 2);
    EXPECT_FALSE(IsWindowVisible(dialog));
}

TEST_F(SaveDialogWindows, ANameBeyondAsciiAsksBeforeReplacingTheFileOfThatName) {
    // Made with the wide calls; the dialog's name box and file calls use the ANSI code page.
    const std::wstring wideName = L"\u20ACuro";
    const HANDLE file = CreateFileW((folder_ / (wideName + L".bmp")).wstring().c_str(),
                                    GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "keep", 4, &written, nullptr);
    CloseHandle(file);
    char typed[16] = {};
    BOOL lost = FALSE;
    // No best-fit mapping: if the character has no exact form in this code page, `lost` is set and
    // the test stops rather than testing a substituted name.
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wideName.c_str(), -1, typed, sizeof typed,
                        nullptr, &lost);
    ASSERT_FALSE(lost) << "code page " << GetACP();

    StorePath(Folder());
    const HWND dialog = Open();
    ScopedBoxAnswer no(IDNO);
    Type(GetDlgItem(dialog, SaveDialogEditId), typed);
    SendMessageA(GetDlgItem(dialog, SaveDialogOKBtnId), BM_CLICK, 0, 0);
    Pump();
    ASSERT_EQ(no.Texts().size(), 1u);
    EXPECT_EQ(no.Texts()[0],
              std::string(typed) + ".bmp already exists. Do you want to replace it?");
    // The file is found under its ANSI name; answering No leaves its contents as they were.
    EXPECT_EQ(ReadFile(Folder() + "\\" + typed + ".bmp"), "keep");
    EXPECT_EQ(counter_, 1);
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(SaveDialogWindows, TheMaskLeftInTheNameCannotBeAFile) {
    StorePath(Folder());
    const HWND dialog = Open();
    ScopedBoxAnswer ok(IDOK);
    // "*" becomes "*.bmp", which cannot be created, so an error box appears and nothing is saved.
    Type(GetDlgItem(dialog, SaveDialogEditId), "*");
    SendMessageA(GetDlgItem(dialog, SaveDialogOKBtnId), BM_CLICK, 0, 0);
    Pump();
    ASSERT_EQ(ok.Texts().size(), 1u);
    EXPECT_EQ(ok.Texts()[0], "Cannot create file " + (folder_ / "*.bmp").string());
    EXPECT_EQ(counter_, 1);
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(SaveDialogWindows, EnterSavesAndEscapeCancelsThroughTheLoopsHook) {
    StorePath(Folder());
    const HWND first = Open();
    const HWND edit = GetDlgItem(first, SaveDialogEditId);
    // Posted rather than sent, so Escape reaches the dialog through Pump's dialog handling, as the
    // form's loop would route it.
    PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_EQ(counter_, 1);
    EXPECT_EQ(rebuild_, 1);
    EXPECT_EQ(open_, 0);
    EXPECT_TRUE(timer_.Enabled());
    // Cancelling writes no file under the proposed name.
    EXPECT_FALSE(fs::exists(folder_ / "Vennora2.bmp"));

    const HWND second = Open();
    Type(GetDlgItem(second, SaveDialogEditId), "entered");
    // Enter on the edit goes through the same routing to the default Save button.
    PostMessageA(GetDlgItem(second, SaveDialogEditId), WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(ReadFile((folder_ / "entered.bmp").string()), ExpectedBmp(image_));
    EXPECT_EQ(counter_, 2);
    EXPECT_FALSE(IsWindowVisible(second));
    // Saving into the stored folder writes no folder again.
    EXPECT_EQ(StoredPath(), Folder());
}

TEST_F(SaveDialogWindows, ClosingLeavesWithoutSavingAndTheOwnerTakesTheDialogAlong) {
    StorePath(Folder());
    const HWND dialog = Open();
    // Closing from the system menu hides the dialog but keeps the window; the owner's destruction
    // then removes it.
    SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(open_, 0);
    EXPECT_TRUE(timer_.Enabled());
    EXPECT_EQ(counter_, 1);
    DestroyWindow(owner_);
    owner_ = nullptr;
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
