// The wallpaper save dialog's Qt window: its controls, the buttons, Escape and close passed on
// to TOKRightDlg, the drive and folder choices to the FolderBrowser, the question box.
#include "config_ui/unit3_qt.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "config_ui/file_lists_qt.h"
#include "config_ui/form_look_qt.h"
#include "platform/error_box.h"

namespace {

// Sets a widget's geometry straight from its table entry, in the dialog's own unscaled pixels;
// nothing in this window scales by the screen's dpi.
void Place(QWidget* widget, const DialogControlLayout& layout) {
    widget->setGeometry(layout.Left, layout.Top, layout.Width, layout.Height);
}

}  // namespace

// The controls are made first and the browser started on them. The dialog object comes next,
// because reject and closeEvent reach through dialog_. FormCreate runs last, after every signal is
// connected, so the dialog it shows already answers its buttons and lists.
TOKRightDlgWindow::TOKRightDlgWindow(const WallpaperSaveLink& link, QWidget* parent)
    : QDialog(parent), browser_(*this, SaveDialogEdit.Caption, ListDrives()) {
    BuildControls();
    browser_.Start();
    dialog_ = std::make_unique<TOKRightDlg>(link, *this);
    connect(OKBtn, &QPushButton::clicked, this, [this] { dialog_->OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { dialog_->CancelBtnClick(); });
    // activated is emitted only for a user's choice, so ShowDrive's setCurrentIndex does not come
    // back here as a new drive choice.
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this](int index) { browser_.DriveChosen(index); });
    connect(DirectoryListBox1, &TDirectoryListBox::Opened, this,
            [this](int row) { browser_.FolderOpened(row); });
    // Shows the dialog, enters the stored wallpaper folder and proposes a name; errors there are
    // shown in a box and the dialog stays open.
    dialog_->FormCreate();
}

TOKRightDlgWindow::~TOKRightDlgWindow() = default;

void TOKRightDlgWindow::BuildControls() {
    setObjectName(QString::fromLatin1(SaveDialogName));
    setWindowTitle(QString::fromLatin1(SaveDialogCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(SaveDialogWidth, SaveDialogHeight);
    // The window is filled with the button colour of the current palette, so the dialog's
    // background matches its buttons.
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    setPalette(look);
    setAutoFillBackground(true);

    const QFont labelFont = BoldFont(FormFontLook);
    StaticText1 = new QLabel(QString::fromLatin1(SaveDialogStaticText1.Caption), this);
    Place(StaticText1, SaveDialogStaticText1);
    StaticText1->setFont(labelFont);
    Edit = new QLineEdit(QString::fromLatin1(SaveDialogEdit.Caption), this);
    Place(Edit, SaveDialogEdit);
    OKBtn = new QPushButton(QString::fromLatin1(SaveDialogOKBtn.Caption), this);
    Place(OKBtn, SaveDialogOKBtn);
    OKBtn->setFont(labelFont);
    // Enter in the dialog clicks Save, which reaches OKBtnClick through the clicked connection.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QString::fromLatin1(SaveDialogCancelBtn.Caption), this);
    Place(CancelBtn, SaveDialogCancelBtn);
    CancelBtn->setFont(labelFont);
    DriveComboBox1 = new TDriveComboBox(this);
    Place(DriveComboBox1, SaveDialogDriveComboBox1);
    DirectoryListBox1 = new TDirectoryListBox(this);
    Place(DirectoryListBox1, SaveDialogDirectoryListBox1);
    FileListBox1 = new TFileListBox(this);
    Place(FileListBox1, SaveDialogFileListBox1);
    FileListBox1->SetFileEdit(Edit);
}

void TOKRightDlgWindow::ShowDialog() {
    // Centres the frame on the primary screen. For a 1920×1080 screen the centre is (960, 540);
    // rect() of the 415×262 dialog has centre (207, 130), so the top-left lands at (753, 410).
    move(QGuiApplication::primaryScreen()->geometry().center() - rect().center());
    show();
    activateWindow();
}

void TOKRightDlgWindow::HideDialog() {
    hide();
}

std::string TOKRightDlgWindow::EditText() {
    return Edit->text().toStdString();
}

void TOKRightDlgWindow::SetEditText(const std::string& text) {
    Edit->setText(QString::fromStdString(text));
}

std::string TOKRightDlgWindow::Directory() {
    return browser_.Directory();
}

void TOKRightDlgWindow::ChangeDirectory(const std::string& path) {
    browser_.ChangeDirectory(path);
}

void TOKRightDlgWindow::ShowDrives(const std::vector<std::string>& drives) {
    DriveComboBox1->clear();
    for (const std::string& drive : drives) {
        DriveComboBox1->addItem(QString::fromStdString(drive));
    }
}

void TOKRightDlgWindow::ShowDrive(int index) {
    DriveComboBox1->setCurrentIndex(index);
}

void TOKRightDlgWindow::ShowFolders(const std::string& directory,
                                    const std::vector<DirectoryListItem>& items, size_t current) {
    DirectoryListBox1->Show(directory, items, current);
}

void TOKRightDlgWindow::ShowFiles(const std::vector<std::string>& names, const std::string& mask) {
    FileListBox1->Show(names, mask);
}

// Modal to this dialog: exec runs its own event loop until the user answers. No is the default, so
// Enter alone never replaces a file.
bool TOKRightDlgWindow::AskYesNo(const std::string& question) {
    QMessageBox box(QMessageBox::Question, windowTitle(), QString::fromStdString(question),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TOKRightDlgWindow::ShowError(const std::exception& error) {
    ShowErrorBox(error);
}

// QDialog calls reject for Escape. Passing it to CancelBtnClick only hides the dialog and restarts
// the preview; the dialog is never ended with a result.
void TOKRightDlgWindow::reject() {
    dialog_->CancelBtnClick();
}

// FormClose hides the dialog and the event is accepted, so the close box behaves like Cancel.
void TOKRightDlgWindow::closeEvent(QCloseEvent* event) {
    dialog_->FormClose();
    event->accept();
}
