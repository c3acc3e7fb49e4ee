// The wallpaper save dialog TOKRightDlg: its controls, creation steps, Save, Cancel and close.
#include "config_ui/unit3_qt.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "app/error_box.h"
#include "config_ui/file_lists_qt.h"
#include "config_ui/form_look_qt.h"
#include "config_ui/wallpaper_names.h"
#include "present/dxtimer.h"
#include "present/frame_image.h"

TOKRightDlg::TOKRightDlg(const WallpaperSaveLink& link, QWidget* parent)
    : QDialog(parent), link_(link) {
    BuildControls();
    FormCreate();
}

void TOKRightDlg::BuildControls() {
    setObjectName(QStringLiteral("OKRightDlg"));
    setWindowTitle(QStringLiteral("Save Wallpaper"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(415, 262);
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    setPalette(look);
    setAutoFillBackground(true);

    const QFont labelFont = BoldFont("Arial", 16);
    StaticText1 = new QLabel(QStringLiteral("Name"), this);
    StaticText1->setGeometry(8, 8, 48, 23);
    StaticText1->setFont(labelFont);
    Edit = new QLineEdit(QStringLiteral("*.bmp"), this);
    Edit->setGeometry(64, 9, 241, 21);
    OKBtn = new QPushButton(QStringLiteral("Save"), this);
    OKBtn->setGeometry(332, 9, 75, 25);
    OKBtn->setFont(labelFont);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(332, 38, 75, 25);
    CancelBtn->setFont(labelFont);
    DriveComboBox1 = new TDriveComboBox(this);
    DriveComboBox1->setGeometry(8, 48, 145, 19);
    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->setGeometry(8, 72, 145, 153);
    FileListBox1 = new TFileListBox(this);
    FileListBox1->setGeometry(160, 48, 145, 177);

    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    DirectoryListBox1->SetDriveBox(DriveComboBox1);
    FileListBox1->SetFileEdit(Edit);

    connect(OKBtn, &QPushButton::clicked, this, &TOKRightDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOKRightDlg::CancelBtnClick);
}

void TOKRightDlg::FormCreate() {
    // A malformed "Path_Wall" is reported, and the dialog still opens: without it the preview,
    // stopped for the still, would never be started again.
    Guarded([this] { LoadWallpaperPath(link_.Settings); });
    if (link_.Settings.WallpaperPath.empty()) {
        link_.Settings.WallpaperPath = DefaultWallpaperDirectory();
    }
    move(QGuiApplication::primaryScreen()->geometry().center() - rect().center());
    show();
    activateWindow();
    open_ = true;
    ++link_.OpenSaveDialogs;
    // A folder that no longer exists leaves the dialog on the current directory, with the
    // mask in Edit: the proposed name is only set once the folder has been entered. The
    // proposal passes over names that wallpapers of earlier runs already took there.
    Guarded([this] {
        DirectoryListBox1->SetDirectory(link_.Settings.WallpaperPath);
        Edit->setText(QString::fromStdString(
            ProposedWallpaperName(DirectoryListBox1->Directory(), link_.WallpaperCounter)));
    });
}

void TOKRightDlg::OKBtnClick() {
    Guarded([this] {
        const std::string typedName = Edit->text().toStdString();
        const std::string fileName = WallpaperFileName(DirectoryListBox1->Directory(), typedName);
        RequireValidWallpaperName(typedName, fileName);
        if (WouldReplaceFile(fileName) && !ConfirmReplace(typedName + WallpaperExtension)) {
            return;
        }
        SaveWallpaperPath(link_.Settings, DirectoryListBox1->Directory());
        link_.FrameImage.SaveAsBmp(fileName);
        ++link_.WallpaperCounter;
        LeaveDialog();
    });
}

bool TOKRightDlg::ConfirmReplace(const std::string& shownName) {
    QMessageBox question(QMessageBox::Question, windowTitle(),
                         QString::fromStdString(shownName) +
                             QStringLiteral(" already exists. Do you want to replace it?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    return question.exec() == QMessageBox::Yes;
}

void TOKRightDlg::CancelBtnClick() {
    LeaveDialog();
}

void TOKRightDlg::reject() {
    CancelBtnClick();
}

void TOKRightDlg::closeEvent(QCloseEvent* event) {
    LeaveDialog();
    event->accept();
}

void TOKRightDlg::LeaveDialog() {
    hide();
    link_.RebuildRequested = 1;
    if (open_) {
        open_ = false;
        --link_.OpenSaveDialogs;
    }
    if (link_.OpenSaveDialogs == 0) {
        link_.DXTimer.SetEnabled(true);
    }
}
