// The report list kind ("SysListView32" with LVS_REPORT): rows of texts under left-aligned
// column headers that do not sort (LVS_NOSORTHEADER), the selection mark (the row the person
// chose last, which rows inserted above it move down with it), and, with LVS_EDITLABELS, the
// in-place edit of a row's first column: a tap on the chosen row's first text opens it, and when
// the person ends it the window decides whether the row takes the new text (LVN_ENDLABELEDIT);
// a window that does not say yes leaves the row as it was.
#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "platform/base/Types.h"

namespace ui {

// The list view's own style bits.
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

class ReportList final : public QTreeWidget {
  public:
    ReportList(DWORD style, int scale, QWidget* parent);

    // LVM_INSERTCOLUMN after the last column: its header and its width in layout units.
    void AddColumn(const QString& header, int width);
    QStringList Headers() const;
    // In layout units.
    std::vector<int> ColumnWidths() const;

    // LVM_INSERTITEM with the first column's text, then LVM_SETITEMTEXT for the others; a
    // position past the last row adds the row at the end.
    void InsertRow(int position, const QStringList& texts);
    // LVM_DELETEITEM (a row that does not exist: nothing), LVM_DELETEALLITEMS.
    void DeleteRow(int position);
    void DeleteAllRows();
    int RowCount() const;
    // LVM_GETITEMTEXT; an empty text for a row or column that does not exist.
    QString RowText(int row, int column) const;
    // LVM_GETSELECTIONMARK: the chosen row, -1 when none is.
    int SelectionMark() const;

    // A person's finger: a tap on a row, which chooses it; an in-place edit of a row's first
    // column, its text typed and the edit ended with Enter. False when there is no such row or
    // the list takes no edits.
    bool TapRow(int row);
    bool EditLabel(int row, const QString& text);

    // LVN_ENDLABELEDIT: whether the row takes the text the person typed. Unset: it does not.
    std::function<bool(int row, const QString& text)> acceptLabelEdit;

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

  private:
    int scale_;
    bool editLabels_;
};

}  // namespace ui
