// The rows of a page's report list together with what each row stands for. The list shows
// texts; the page writes its stored value anew from the records, which keep what a text cannot
// be read back into: the days of a switch time whatever their translated names, the number of
// a rule's mode however the modes are named. Every change of the rows goes through here, so
// record n is always the list's row n.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/PanelWindow.h"

namespace editor {

template <typename Record>
class ReportRows {
  public:
    // At the top of the list, where the pages add their rows, or below the last one.
    void InsertAtTop(ui::PanelWindow& window, QWidget* list, const std::vector<std::wstring>& texts,
                     Record record) {
        window.InsertRow(list, 0, texts);
        records_.insert(records_.begin(), std::move(record));
    }

    void InsertAtBottom(ui::PanelWindow& window, QWidget* list,
                        const std::vector<std::wstring>& texts, Record record) {
        window.InsertRow(list, static_cast<int>(records_.size()), texts);
        records_.push_back(std::move(record));
    }

    // The row at the list's selection mark; none when no row is chosen.
    void DeleteMarked(ui::PanelWindow& window, QWidget* list) {
        const int mark = window.SelectionMark(list);
        if (mark < 0 || mark >= static_cast<int>(records_.size()))
            return;
        window.DeleteRow(list, mark);
        records_.erase(records_.begin() + mark);
    }

    void DeleteAll(ui::PanelWindow& window, QWidget* list) {
        window.DeleteAllRows(list);
        records_.clear();
    }

    // From the top row down.
    const std::vector<Record>& Records() const { return records_; }

  private:
    std::vector<Record> records_;
};

}  // namespace editor
