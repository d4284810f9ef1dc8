// The mode editor at work, in this process (offscreen): the editor opened as "Configure" opens
// it, then, round after round, a person's choice of another category or another mode in its
// selector, or of another notification on the Notifications page, or a tap on "+" or "-" of
// the Time and Calendar pages with a hundred rows in their list, timed until the window has
// handled it and drawn itself again. Each must take less than a frame (16 ms). Every mode holds
// 30 notification sections: the phone's seven kinds and 23 more.
//
//   mxb_bench_editor [Google Benchmark flags]
//
// Runs on a device of its own in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "BenchDevice.h"
#include "core/ModeFiles.h"
#include "core/NotificationSections.h"
#include "core/WindowTitles.h"
#include "editor/ModeEditor.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/PanelWindow.h"
#include "ui/ReportList.h"

using namespace core;

namespace {

ui::PanelWindow* editorWindow = nullptr;

ui::DropDownList* Selector(const char* name) {
    return static_cast<ui::DropDownList*>(editorWindow->ControlNamed(name));
}

// A person's choice of an entry, then whatever it left for the loop, then the window drawn.
void Choose(ui::DropDownList* selector, int position) {
    selector->Choose(position);
    QCoreApplication::processEvents();
    editorWindow->repaint();
}

void BM_ShowAnotherCategory(benchmark::State& state) {
    ui::DropDownList* categories = Selector("category-selector");
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % categories->count();
        Choose(categories, next);
    }
    Choose(categories, 0);
}
BENCHMARK(BM_ShowAnotherCategory)->Unit(benchmark::kMillisecond);

// Unedited modes: the change loads and shows the other mode without asking anything.
void BM_ShowAnotherMode(benchmark::State& state) {
    ui::DropDownList* modes = Selector("mode-selector");
    ui::DropDownList* categories = Selector("category-selector");
    Choose(categories, static_cast<int>(state.range(0)));
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % modes->count();
        Choose(modes, next);
    }
    Choose(categories, 0);
}
// On the Volumes page, the Phone page, the Notifications page (which fills its list from the
// new mode's sections after capturing the phone's kinds into it) and the Communication page.
BENCHMARK(BM_ShowAnotherMode)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Choosing a notification stores nothing but counts as a change; the save at the end clears the
// flag again, so that a later change of mode asks nothing.
void BM_ShowAnotherNotification(benchmark::State& state) {
    ui::DropDownList* categories = Selector("category-selector");
    ui::DropDownList* notifications = Selector("notification");
    Choose(categories, 2);
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % notifications->count();
        Choose(notifications, next);
    }
    state.counters["sections"] = notifications->count();
    static_cast<QAbstractButton*>(editorWindow->ControlNamed("save"))->click();
    Choose(categories, 0);
}
BENCHMARK(BM_ShowAnotherNotification)->Unit(benchmark::kMillisecond);

constexpr int kSections = 30;
constexpr int kPhoneKinds = 7;

// The sections beyond the phone's own kinds, before them, as a capture would place them.
void AddSections() {
    for (int mode = 1; mode <= 5; ++mode) {
        SettingsFile file;
        file.Load(ModeFilePath(mode));
        for (int n = 1; n <= kSections - kPhoneKinds; ++n)
            WriteNotificationSection(file, L"Bench kind " + std::to_wstring(10 + n),
                                     kNewSectionOptions, kNewSectionDuration, L"beep");
        if (!file.Save())
            std::fprintf(stderr, "cannot write mode %d\n", mode);
    }
}

// The "+" and "-" buttons of a page and its list, kept at a hundred rows.
struct RowsPage {
    int category;
    const char* add;
    const char* remove;
    const char* list;
};
constexpr RowsPage kTimePage{9, "add-switch-time", "remove-switch-time", "switch-times"};
constexpr RowsPage kCalendarPage{10, "add-calendar-rule", "remove-calendar-rule", "calendar-rules"};
constexpr int kRows = 100;

QAbstractButton* Button(const char* name) {
    return static_cast<QAbstractButton*>(editorWindow->ControlNamed(name));
}

// A person's tap, then whatever it left for the loop, then the window drawn.
void Tap(QAbstractButton* button) {
    button->click();
    QCoreApplication::processEvents();
    editorWindow->repaint();
}

ui::ReportList* ShowWithRows(const RowsPage& page) {
    Choose(Selector("category-selector"), page.category);
    auto* list = static_cast<ui::ReportList*>(editorWindow->ControlNamed(page.list));
    while (list->RowCount() < kRows)
        Button(page.add)->click();
    return list;
}

// "+" on a list of a hundred rows: the row added, the whole value written anew from 101 rows.
void BM_PlusOnAHundredRows(benchmark::State& state, const RowsPage& page) {
    ui::ReportList* list = ShowWithRows(page);
    for (auto _ : state) {
        Tap(Button(page.add));
        state.PauseTiming();
        list->TapRow(0);
        Button(page.remove)->click();
        state.ResumeTiming();
    }
    Choose(Selector("category-selector"), 0);
}
BENCHMARK_CAPTURE(BM_PlusOnAHundredRows, TimePage, kTimePage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlusOnAHundredRows, CalendarPage, kCalendarPage)
    ->Unit(benchmark::kMillisecond);

// "-" at the chosen row of a hundred and one: the value written anew from the hundred left.
void BM_MinusOnAHundredRows(benchmark::State& state, const RowsPage& page) {
    ui::ReportList* list = ShowWithRows(page);
    for (auto _ : state) {
        state.PauseTiming();
        Button(page.add)->click();
        list->TapRow(kRows / 2);
        state.ResumeTiming();
        Tap(Button(page.remove));
    }
    Choose(Selector("category-selector"), 0);
}
BENCHMARK_CAPTURE(BM_MinusOnAHundredRows, TimePage, kTimePage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MinusOnAHundredRows, CalendarPage, kCalendarPage)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    BenchDevice device;
    AddSections();
    ui::EnsureApplication();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        HWND window = FindWindowByTitle(L"MXBTools");
        if (!window || !IsWindowVisible(window))
            return;
        poll.stop();
        editorWindow = ui::PanelWindow::FromHandle(window);
        benchmark::RunSpecifiedBenchmarks();
        SendMessageW(window, WM_CLOSE, 0, 0);
    });
    poll.start(5);
    editor::OpenModeEditor();
    benchmark::Shutdown();
    return 0;
}
