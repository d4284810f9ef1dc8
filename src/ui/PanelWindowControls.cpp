// What a window asks of its controls by kind, as the phone's control messages do: check boxes,
// drop-down lists, edit boxes, report lists and time pickers. None of it changes what the
// device's window list shows of a control, and none of it reaches the window as a command.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTimeEdit>

#include "ui/Controls.h"
#include "ui/PanelWindow.h"
#include "ui/ReportList.h"

namespace ui {

bool PanelWindow::IsChecked(const QWidget* box) const {
    auto* button = qobject_cast<const QAbstractButton*>(box);
    return button && button->isChecked();
}

void PanelWindow::SetChecked(QWidget* box, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(box))
        button->setChecked(checked);
}

void PanelWindow::ResetEntries(QWidget* list) {
    if (auto* box = qobject_cast<QComboBox*>(list))
        box->clear();
}

int PanelWindow::AddEntry(QWidget* list, const std::wstring& text, int number) {
    auto* box = dynamic_cast<DropDownList*>(list);
    return box ? box->AddEntry(QString::fromStdWString(text), number) : -1;
}

void PanelWindow::Fill(QWidget* list, const std::vector<std::wstring>& entries) {
    ResetEntries(list);
    for (const std::wstring& entry : entries)
        AddEntry(list, entry);
}

void PanelWindow::SelectEntry(QWidget* list, int position) {
    if (auto* box = qobject_cast<QComboBox*>(list))
        box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1);
}

int PanelWindow::SelectedEntry(const QWidget* list) const {
    auto* box = qobject_cast<const QComboBox*>(list);
    return box ? box->currentIndex() : -1;
}

std::wstring PanelWindow::EntryText(const QWidget* list, int position) const {
    auto* box = qobject_cast<const QComboBox*>(list);
    return box ? box->itemText(position).toStdWString() : std::wstring();
}

int PanelWindow::EntryData(const QWidget* list, int position) const {
    auto* box = qobject_cast<const QComboBox*>(list);
    return box ? box->itemData(position).toInt() : 0;
}

int PanelWindow::EntryCount(const QWidget* list) const {
    auto* box = qobject_cast<const QComboBox*>(list);
    return box ? box->count() : 0;
}

int PanelWindow::FindEntryStartingWith(const QWidget* list, std::wstring_view prefix,
                                       int start) const {
    auto* box = qobject_cast<const QComboBox*>(list);
    if (!box)
        return -1;
    const QString wanted = QString::fromWCharArray(prefix.data(), static_cast<int>(prefix.size()));
    const int count = box->count();
    for (int step = 1; step <= count; ++step) {
        const int position = ((start < 0 ? -1 : start) + step) % count;
        if (box->itemText(position).startsWith(wanted, Qt::CaseInsensitive))
            return position;
    }
    return -1;
}

void PanelWindow::LimitText(QWidget* edit, int characters) {
    if (auto* box = qobject_cast<QLineEdit*>(edit))
        box->setMaxLength(characters > 0 ? characters : 32767);
}

void PanelWindow::SetPasswordChar(QWidget* edit, wchar_t mask) {
    if (auto* box = qobject_cast<QLineEdit*>(edit))
        SetPasswordCharacter(box, mask);
}

bool PanelWindow::IsModifiedByUser(const QWidget* edit) const {
    auto* box = qobject_cast<const QLineEdit*>(edit);
    return box && box->isModified();
}

void PanelWindow::AddColumn(QWidget* list, const std::wstring& header, int width) {
    if (auto* report = dynamic_cast<ReportList*>(list))
        report->AddColumn(QString::fromStdWString(header), width);
}

void PanelWindow::InsertRow(QWidget* list, int position, const std::vector<std::wstring>& texts) {
    auto* report = dynamic_cast<ReportList*>(list);
    if (!report)
        return;
    QStringList columns;
    for (const std::wstring& text : texts)
        columns.push_back(QString::fromStdWString(text));
    report->InsertRow(position, columns);
}

void PanelWindow::DeleteRow(QWidget* list, int position) {
    if (auto* report = dynamic_cast<ReportList*>(list))
        report->DeleteRow(position);
}

void PanelWindow::DeleteAllRows(QWidget* list) {
    if (auto* report = dynamic_cast<ReportList*>(list))
        report->DeleteAllRows();
}

int PanelWindow::RowCount(const QWidget* list) const {
    auto* report = dynamic_cast<const ReportList*>(list);
    return report ? report->RowCount() : 0;
}

std::wstring PanelWindow::RowText(const QWidget* list, int row, int column) const {
    auto* report = dynamic_cast<const ReportList*>(list);
    return report ? report->RowText(row, column).toStdWString() : std::wstring();
}

int PanelWindow::SelectionMark(const QWidget* list) const {
    auto* report = dynamic_cast<const ReportList*>(list);
    return report ? report->SelectionMark() : -1;
}

void PanelWindow::SetTime(QWidget* picker, const SYSTEMTIME& time) {
    if (auto* edit = qobject_cast<QTimeEdit*>(picker))
        edit->setTime(QTime(time.wHour, time.wMinute));
}

SYSTEMTIME PanelWindow::TimeOf(const QWidget* picker) const {
    SYSTEMTIME time{};
    if (auto* edit = qobject_cast<const QTimeEdit*>(picker)) {
        time.wHour = static_cast<WORD>(edit->time().hour());
        time.wMinute = static_cast<WORD>(edit->time().minute());
    }
    return time;
}

TreeControl* PanelWindow::Tree(QWidget* control) {
    return dynamic_cast<TreeControl*>(control);
}

}  // namespace ui
