// Drive box, directory list and file list of the wallpaper save dialog, on the mounted file
// systems and the process's current directory.
#include "config_ui/file_lists_qt.h"

#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/error_box.h"

namespace {

namespace fs = std::filesystem;

constexpr int PathRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;
constexpr int IndentPerLevel = 8;

/// Fixed item height and an indent by the item's level.
class ListItemDelegate : public QStyledItemDelegate {
  public:
    ListItemDelegate(int itemHeight, QObject* parent)
        : QStyledItemDelegate(parent), itemHeight_(itemHeight) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted = option;
        shifted.rect.setLeft(option.rect.left() + index.data(LevelRole).toInt() * IndentPerLevel);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width() + index.data(LevelRole).toInt() * IndentPerLevel, itemHeight_};
    }

  private:
    int itemHeight_;
};

std::string CurrentDirectory() {
    std::error_code error;
    fs::path path = fs::current_path(error);
    return error ? std::string("/") : path.string();
}

}  // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent), mountPoints_(ListDrives()) {
    for (const std::string& mountPoint : mountPoints_) {
        addItem(QString::fromStdString(mountPoint));
    }
    FollowDirectory(CurrentDirectory());
    connect(this, &QComboBox::activated, this, &TDriveComboBox::DriveChosen);
}

void TDriveComboBox::FollowDirectory(const std::string& directory) {
    auto it = std::find(mountPoints_.begin(), mountPoints_.end(), DriveOf(mountPoints_, directory));
    setCurrentIndex(it == mountPoints_.end() ? -1 : static_cast<int>(it - mountPoints_.begin()));
}

void TDriveComboBox::DriveChosen(int index) {
    if (dirList_ == nullptr || index < 0 || index >= static_cast<int>(mountPoints_.size())) {
        return;
    }
    const std::string mountPoint = mountPoints_[static_cast<size_t>(index)];
    const std::string previous = dirList_->Directory();
    Guarded([&] { dirList_->SetDirectory(mountPoint); });
    if (dirList_->Directory() == previous) {
        FollowDirectory(previous);
    }
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : QListWidget(parent), directory_(CurrentDirectory()) {
    setItemDelegate(new ListItemDelegate(16, this));
    setUniformItemSizes(true);
    ReadDirectory();
    connect(this, &QListWidget::itemDoubleClicked, this, &TDirectoryListBox::OpenItem);
}

void TDirectoryListBox::SetDirectory(const std::string& path) {
    if (chdir(path.c_str()) != 0) {
        throw CannotOpenFolder(path, std::strerror(errno));
    }
    directory_ = CurrentDirectory();
    ReadDirectory();
    if (fileList_ != nullptr) {
        fileList_->SetDirectory(directory_);
    }
    if (driveBox_ != nullptr) {
        driveBox_->FollowDirectory(directory_);
    }
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenItem(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::OpenItem(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const std::string path = item->data(PathRole).toString().toStdString();
    Guarded([&] { SetDirectory(path); });
}

void TDirectoryListBox::ReadDirectory() {
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const std::vector<DirectoryListItem> items =
        DirectoryListItems(directory_, ListSubdirectories(directory_));
    for (const DirectoryListItem& line : items) {
        auto* item = new QListWidgetItem(line.OnPath ? openIcon : closedIcon,
                                         QString::fromStdString(line.Label), this);
        item->setData(PathRole, QString::fromStdString(line.Path));
        item->setData(LevelRole, line.Level);
    }
    setCurrentRow(static_cast<int>(CurrentDirectoryItem(items)));
}

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ListItemDelegate(13, this));
    setUniformItemSizes(true);
    SetDirectory(CurrentDirectory());
    connect(this, &QListWidget::itemSelectionChanged, this, &TFileListBox::SelectionChanged);
}

void TFileListBox::SetDirectory(const std::string& directory) {
    directory_ = directory;
    const QSignalBlocker blocker(this);
    clear();
    for (const std::string& name : ListMatchingFiles(directory_, mask_)) {
        addItem(QString::fromStdString(name));
    }
    if (fileEdit_ != nullptr) {
        fileEdit_->setText(QString::fromStdString(mask_));
    }
}

void TFileListBox::SelectionChanged() {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (fileEdit_ != nullptr && !selected.isEmpty()) {
        fileEdit_->setText(selected.first()->text());
    }
}
