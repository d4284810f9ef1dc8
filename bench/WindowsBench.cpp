// What window messages and window look-ups cost: within the process, and a round trip to
// another process of the device (this program started again as a peer with --peer).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Require.h"
#include "platform/storage/Device.h"
#include "platform/windows/Windows.h"

// Handed to posix_spawn below, so the peer inherits MXB_DEVICE and joins the same device.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The window procedure of both processes. Message 0x500 returns the sum of its parameters, so 1
// and 2 give 3, a reply that depends on what was sent; other messages return 0.
LRESULT Answer(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE)
        PostQuitMessage(0);
    return message == 0x500 ? static_cast<LRESULT>(wParam) + lParam : 0;
}

HWND MakeWindow(const wchar_t* title) {
    // A window class is registered once per process, while the set-up calls this eight times.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW c{};
        c.lpfnWndProc = Answer;
        c.lpszClassName = L"BenchWindow";
        RegisterClassW(&c);
        registered = true;
    }
    return CreateWindowExW(0, L"BenchWindow", title, WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
}

int RunPeer() {
    MakeWindow(L"Bench peer");
    MSG m;
    // WM_QUIT makes GetMessageW return 0 and an error gives -1; both end the loop, and with it the
    // peer.
    while (GetMessageW(&m, nullptr, 0, 0) > 0)
        DispatchMessageW(&m);
    return 0;
}

// A device of its own in a temporary folder, with a peer process and a few windows, for the
// whole run.
struct Setup {
    fs::path base;
    pid_t peer = -1;
    HWND peerWindow = nullptr;

    Setup() {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/mxbbench-XXXXXX";
        base = mkdtemp(pattern);
        fs::path device = base / "device";
        Require(platform::Device::Create(device, {}, false));
        // Has to come before the spawn, since the peer learns its device from the environment it
        // is given.
        setenv("MXB_DEVICE", device.c_str(), 1);
        platform::Device::Select(device);
        for (int i = 0; i < 8; ++i)
            MakeWindow((L"Bench window " + std::to_wstring(i)).c_str());
        std::string self = fs::read_symlink("/proc/self/exe").string();
        char* argv[] = {self.data(), const_cast<char*>("--peer"), nullptr};
        posix_spawn(&peer, self.c_str(), nullptr, nullptr, argv, environ);
        // posix_spawn returns before the peer has made its window, so this polls every millisecond
        // until the title can be found.
        while (!(peerWindow = FindWindowW(nullptr, L"Bench peer")))
            usleep(1000);
    }
    ~Setup() {
        // WM_CLOSE makes the peer leave its message loop. Waiting for its exit comes before the
        // removal, so the folder isn't deleted under a running process.
        SendMessageW(peerWindow, WM_CLOSE, 0, 0);
        waitpid(peer, nullptr, 0);
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

// Built by the first benchmark that runs. The peer never gets here, so it starts no peer of its
// own.
Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void BM_FindWindowByTitle(benchmark::State& state) {
    TheSetup();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindWindowW(nullptr, L"Bench window 0"));
}
BENCHMARK(BM_FindWindowByTitle);

void BM_WalkTheWindowTree(benchmark::State& state) {
    TheSetup();
    for (auto _ : state) {
        // The count is handed to DoNotOptimize so that the walk has a result that is used.
        int seen = 0;
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            wchar_t title[50];
            GetWindowTextW(w, title, 50);
            ++seen;
        }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_WalkTheWindowTree);

void BM_SendMessageToOwnWindow(benchmark::State& state) {
    TheSetup();
    // Looked up before the loop, so the search isn't part of the message's cost.
    HWND own = FindWindowW(nullptr, L"Bench window 3");
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageW(own, 0x500, 1, 2));
}
BENCHMARK(BM_SendMessageToOwnWindow);

void BM_SendMessageToAnotherProcess(benchmark::State& state) {
    HWND peer = TheSetup().peerWindow;
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageW(peer, 0x500, 1, 2));
}
BENCHMARK(BM_SendMessageToAnotherProcess);

void BM_PostMessageToAnotherProcess(benchmark::State& state) {
    HWND peer = TheSetup().peerWindow;
    // Times only the posting: PostMessageW doesn't wait for the peer to handle 0x501.
    for (auto _ : state)
        benchmark::DoNotOptimize(PostMessageW(peer, 0x501, 0, 0));
    // The posts are handed over; one sent message waits until the peer has taken them all.
    SendMessageW(peer, 0x500, 0, 0);
}
BENCHMARK(BM_PostMessageToAnotherProcess);

}  // namespace

int main(int argc, char** argv) {
    // Checked before the benchmark library sees the arguments, because the set-up starts this same
    // binary with --peer and that copy must only serve messages.
    if (argc > 1 && std::string(argv[1]) == "--peer")
        return RunPeer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
