// The mode editor at work, in this process (offscreen): the editor opened as "Configure" opens
// it, then, round after round, a person's choice of another category or another mode in its
// selector, timed until the window has handled it and drawn itself again. Each must take less
// than a frame (16 ms).
//
//   mxb_bench_editor [Google Benchmark flags]
//
// Runs on a device of its own in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QTimer>

#include "BenchDevice.h"
#include "core/WindowLookup.h"
#include "editor/ModeEditor.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/PanelWindow.h"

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
// On the Volumes page, the Phone page and the Communication page.
BENCHMARK(BM_ShowAnotherMode)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    BenchDevice device;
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
