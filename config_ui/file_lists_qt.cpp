// Drive box, directory list and file list of the wallpaper save dialog: fixed item heights, the
// folders indented by level, and the user's choices passed on.
#include "config_ui/file_lists_qt.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>

#include "config_ui/unit3.h"

namespace {

// Each item keeps the folder its line opens and its depth under these roles; the delegate reads
// LevelRole for the indent.
constexpr int PathRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;

/// Fixed item height and an indent by the item's level.
class ListItemDelegate : public QStyledItemDelegate {
  public:
    ListItemDelegate(int itemHeight, QObject* parent)
        : QStyledItemDelegate(parent), itemHeight_(itemHeight) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Moving the left edge of the drawing rectangle right indents the icon and text together.
        QStyleOptionViewItem shifted = option;
        shifted.rect.setLeft(option.rect.left() + Indent(index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width grows by the indent so scrolling reaches deep names; the height is fixed
        // whatever the font.
        return {QStyledItemDelegate::sizeHint(option, index).width() + Indent(index), itemHeight_};
    }

  private:
    static int Indent(const QModelIndex& index) {
        // Items without a level, such as the file list's, give an invalid value whose toInt is 0,
        // so they are not indented.
        return index.data(LevelRole).toInt() * DirectoryIndentPerLevel;
    }

    int itemHeight_;
};

}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ListItemDelegate(DirectoryItemHeight, this));
    // Every item has the same fixed height, so the view can size all items from one.
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit Opened(row(item)); });
}

void TDirectoryListBox::Show(const std::string& directory,
                             const std::vector<DirectoryListItem>& items, size_t current) {
    directory_ = directory;
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const DirectoryListItem& line : items) {
        // Giving the view as parent appends the item in order, so row numbers match the indexes in
        // items.
        auto* item = new QListWidgetItem(line.OnPath ? openIcon : closedIcon,
                                         QString::fromStdString(line.Label), this);
        item->setData(PathRole, QString::fromStdString(line.Path));
        item->setData(LevelRole, line.Level);
    }
    // Selects the given line after all rows exist.
    setCurrentRow(static_cast<int>(current));
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // currentRow is -1 when no row is current. The event is accepted and not passed on, so the
        // base class does not also act on Enter.
        emit Opened(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ListItemDelegate(FileItemHeight, this));
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, &TFileListBox::SelectionChanged);
}

void TFileListBox::Show(const std::vector<std::string>& names, const std::string& mask) {
    mask_ = mask;
    {
        // Signals are blocked while clearing and filling, since the selection change on clear
        // would call SelectionChanged; the edit is set to the mask afterward.
        const QSignalBlocker blocker(this);
        clear();
        for (const std::string& name : names) {
            addItem(QString::fromStdString(name));
        }
    }
    if (fileEdit_ != nullptr) {
        fileEdit_->setText(QString::fromStdString(mask_));
    }
}

void TFileListBox::SelectionChanged() {
    const QList<QListWidgetItem*> selected = selectedItems();
    // When the selection empties, the edit keeps the last name it showed.
    if (fileEdit_ != nullptr && !selected.isEmpty()) {
        fileEdit_->setText(selected.first()->text());
    }
}
