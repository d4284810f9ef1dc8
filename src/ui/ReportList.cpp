/*
 * Shows a flat table of text rows on top of a Qt tree widget, with the behaviour chosen by list
 * view style bits. Columns come first, because a row takes its cells from the columns present when
 * it is inserted; after that, rows are addressed by position. An in-place edit, begun by a person
 * or by EditLabel, passes through the delegate, which asks the acceptLabelEdit callback before the
 * row changes.
 */
#include "ui/ReportList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <algorithm>

namespace ui {

namespace {

// Ends an in-place edit the way the list view does: the window is asked, and only its yes puts
// the typed text into the row.
class LabelDelegate final : public QStyledItemDelegate {
  public:
    explicit LabelDelegate(ReportList* list) : QStyledItemDelegate(list), list_(list) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // With no callback set, or when it answers no, the row keeps its old text.
        auto* field = qobject_cast<QLineEdit*>(editor);
        if (!field || !list_->acceptLabelEdit ||
            !list_->acceptLabelEdit(index.row(), field->text()))
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

  private:
    ReportList* list_;
};

}  // namespace

ReportList::ReportList(DWORD style, int scale, QWidget* parent)
    : QTreeWidget(parent), scale_(scale), editLabels_((style & LVS_EDITLABELS) != 0) {
    // A new tree widget already has one column; dropping it lets the first AddColumn create column
    // 0.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    // Sorting would move rows away from the positions callers use to address them.
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable((style & LVS_NOSORTHEADER) == 0);
    // The view does not own its delegate; the list, as its parent, deletes it.
    setItemDelegate(new LabelDelegate(this));
    setEditTriggers(editLabels_
                        ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                        : QAbstractItemView::NoEditTriggers);
}

void ReportList::AddColumn(const QString& header, int width) {
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, header);
    headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    this->header()->resizeSection(column, width * scale_);
}

QStringList ReportList::Headers() const {
    QStringList headers;
    for (int column = 0; column < columnCount(); ++column)
        headers.push_back(headerItem()->text(column));
    return headers;
}

std::vector<int> ReportList::ColumnWidths() const {
    std::vector<int> widths;
    // Undoes AddColumn's scaling: width 50 at scale 2 is 100 pixels and reads back as 50. A column
    // dragged to 101 pixels also gives 50.
    for (int column = 0; column < columnCount(); ++column)
        widths.push_back(header()->sectionSize(column) / scale_);
    return widths;
}

void ReportList::InsertRow(int position, const QStringList& texts) {
    auto* row = new QTreeWidgetItem;
    for (int column = 0; column < columnCount(); ++column)
        row->setText(column, column < texts.size() ? texts[column] : QString());
    // Items are not editable by default, so without this flag the edit triggers would have no
    // effect.
    if (editLabels_)
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    // With three rows, position 99 appends at 3 and -5 inserts at 0.
    insertTopLevelItem(std::clamp(position, 0, topLevelItemCount()), row);
}

void ReportList::DeleteRow(int position) {
    // Taking the item out hands over its ownership, so it must be deleted here.
    if (position >= 0 && position < topLevelItemCount())
        delete takeTopLevelItem(position);
}

void ReportList::DeleteAllRows() {
    clear();
}

int ReportList::RowCount() const {
    return topLevelItemCount();
}

QString ReportList::RowText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

int ReportList::SelectionMark() const {
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : indexOfTopLevelItem(chosen.front());
}

bool ReportList::TapRow(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    scrollToItem(item);
    setCurrentItem(item);
    return true;
}

// Types the text through the real editor, so the delegate's question is asked as for a person.
// True means the text and Return were delivered, not that the edit was accepted: Qt queues the
// commit until the event loop runs.
bool ReportList::EditLabel(int row, const QString& text) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || !editLabels_)
        return false;
    TapRow(row);
    editItem(item, 0);
    auto* field = qobject_cast<QLineEdit*>(indexWidget(indexFromItem(item, 0)));
    if (!field)
        return false;
    field->selectAll();
    field->insert(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    return true;
}

// Only the first column's text is a label that can be edited.
bool ReportList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The editable flag covers a whole row, so the other columns have to be refused here.
    if (index.column() != 0)
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

}  // namespace ui
