// Endpoints: the sockets through which the device's processes reach each other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/windows/Endpoint.h"
#include "platform/windows/Windows.h"
#include "support/PeerProcess.h"
#include "support/TempDevice.h"

namespace {

namespace fs = std::filesystem;
using mxbtest::PeerProcess;
using mxbtest::TempDevice;

// The path is built from the pid alone, so a test can ask about the socket of a process that has
// already ended. For pid 1234 the answer is run/1234.sock below the device folder.
fs::path SocketOf(TempDevice& device, long pid) {
    return device.Folder() / "run" / (std::to_string(pid) + ".sock");
}

// Messages in the order CountPosted saw them. It is a global because a window procedure is a plain
// function and cannot capture a local.
std::vector<UINT> queued;

// The sum shows that both arguments crossed between the processes: 20 and 22 come back as 42.
// Other messages are answered with 0.
LRESULT Plain(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == 0x500 ? static_cast<LRESULT>(wParam) + lParam : 0;
}

HWND MakeWindow(const wchar_t* title) {
    return CreateWindowExW(0, L"Plain", title, WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
}

// The frame of a posted window message as another process writes it.
std::string PostFrame(HWND window, UINT message) {
    // The handle takes bytes 0 to 7 and the message 8 to 11. The remaining 16 bytes stay zero.
    std::string payload(28, '\0');
    auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    std::memcpy(payload.data(), &handle, 8);
    std::memcpy(payload.data() + 8, &message, 4);
    // The header holds the kind at byte 0 and the length at byte 8; bytes 4 to 7 stay zero. The
    // length counts the payload without the header, so it says 28 while the whole frame has 44
    // bytes.
    std::string frame(16, '\0');
    std::uint32_t kind = 2;
    std::uint64_t length = payload.size();
    std::memcpy(frame.data(), &kind, 4);
    std::memcpy(frame.data() + 8, &length, 8);
    return frame + payload;
}

TEST(EndpointTest, AProcessListensFromItsFirstWindowUntilItEnds) {
    TempDevice device;
    // What every run of the program does, window or not: look for the watcher's window.
    EXPECT_EQ(FindWindowW(nullptr, L"MXBWnd"), nullptr);
    // This has to be checked before MakeWindow below, since that call gives this process its
    // endpoint.
    EXPECT_FALSE(fs::exists(SocketOf(device, getpid()))) << "a run without windows has no endpoint";
    // The peer posts a message to its own window and then runs its loop. It ends by itself,
    // without a Kill(), so its clean-up gets to run.
    PeerProcess peer({"window", "Peer", "post", "Peer", "0x503", "0", "0", "loop"});
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_FALSE(fs::exists(SocketOf(device, peer.Pid()))) << "removed at the end";
    EXPECT_EQ(FindWindowW(nullptr, L"Peer"), nullptr) << "its windows too";

    ASSERT_TRUE(MakeWindow(L"Mine"));
    EXPECT_TRUE(fs::is_socket(SocketOf(device, getpid())));
    // The mask drops the set-id and sticky bits, so the comparison is about access alone: 0700,
    // with nothing for group or others.
    EXPECT_EQ(fs::status(device.Folder() / "run").permissions() & fs::perms::all,
              fs::perms::owner_all);
}

TEST(EndpointTest, TheSocketOfAKilledProcessIsRemovedByWhoeverFindsIt) {
    TempDevice device;
    PeerProcess peer({"window", "Peer", "loop"});
    // Killed any earlier, the peer might not have made its socket yet, and there would be no
    // leftover to find.
    peer.WaitFor("ready");
    long pid = peer.Pid();
    peer.Kill();
    ASSERT_TRUE(fs::exists(SocketOf(device, pid))) << "a killed process cannot clean up";
    // The payload has the size of a window message, but its content does not matter because no
    // process is left to read it.
    auto sent =
        platform::SendFrame(pid, platform::FrameKind::SendMessage, std::string(28, '\0'), true);
    EXPECT_FALSE(sent);
    EXPECT_FALSE(fs::exists(SocketOf(device, pid)));

    // Making an endpoint also sweeps the ones of ended processes.
    PeerProcess second({"window", "Second", "loop"});
    second.WaitFor("ready");
    long secondPid = second.Pid();
    second.Kill();
    // No frame is sent to the second pid, so its socket can only have gone through the sweep made
    // here.
    ASSERT_TRUE(platform::EnsureEndpoint());
    EXPECT_FALSE(fs::exists(SocketOf(device, secondPid)));
}

TEST(EndpointTest, AProcessWithoutAnEndpointIsRefusedAtOnce) {
    TempDevice device;
    // A live process of the device that never made a window: nothing listens for it.
    PeerProcess idle({"await", (device.Folder() / "never").string()});
    auto sent = platform::SendFrame(idle.Pid(), platform::FrameKind::Automation, "list", true);
    ASSERT_FALSE(sent);
    // The text tells this refusal from other failures, such as an answer that did not come in
    // time.
    EXPECT_NE(sent.message().find("does not listen"), std::string::npos) << sent.message();
}

TEST(EndpointTest, TelephonyFramesReachTheHandlerInOrder) {
    TempDevice device;
    PeerProcess peer({"lines", "loop"});
    peer.WaitFor("ready");
    // No answer is asked for, so several frames may be under way before the peer handles the first
    // one.
    for (const char* text : {"2 16", "2 16384", "23 0"})
        ASSERT_TRUE(platform::SendFrame(peer.Pid(), platform::FrameKind::LineEvent, text, false));
    // WaitFor() goes on from the line it returned last, so three calls with the same prefix read
    // three successive lines and check their order.
    EXPECT_EQ(peer.WaitFor("line"), "line 2 16");
    EXPECT_EQ(peer.WaitFor("line"), "line 2 16384");
    EXPECT_EQ(peer.WaitFor("line"), "line 23 0");
}

// It has to be set before the SendMessageW that leads to the callback, because the callback runs
// inside that call.
long peerPid = 0;

// While the peer waits for this answer, a telephony frame reaches it.
LRESULT SendsALineEventMeanwhile(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 0x500)
        return 0;
    // This must not ask for an answer: the peer is itself waiting for the value this procedure
    // returns.
    EXPECT_TRUE(platform::SendFrame(peerPid, platform::FrameKind::LineEvent, "during", false).ok());
    return static_cast<LRESULT>(wParam) + lParam;
}

TEST(EndpointTest, FramesThatArriveDuringAWaitAreHandledAfterIt) {
    TempDevice device;
    WNDCLASSW c{};
    c.lpfnWndProc = SendsALineEventMeanwhile;
    c.lpszClassName = L"Meanwhile";
    RegisterClassW(&c);
    HWND mine = CreateWindowExW(0, L"Meanwhile", L"Mine", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                nullptr);
    PeerProcess peer({"lines", "window", "Caller", "loop"});
    peer.WaitFor("ready");
    peerPid = peer.Pid();
    // The peer gets this window's handle and sends 0x500 back to it before it answers.
    // SendMessageW therefore has to serve the incoming call while it waits for its own result.
    EXPECT_EQ(SendMessageW(peer.Window("Caller"), 0x501, reinterpret_cast<WPARAM>(mine), 0), 1042);
    // The line must have arrived before the list is searched, or its place could not be compared.
    peer.WaitFor("line during");
    const auto& lines = peer.Lines();
    // A text that is not found yields the size of the list, so a missing answer line fails the
    // comparison below instead of passing it.
    auto at = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    EXPECT_LT(at("answer Caller 0x501 1042"), at("line during"))
        << "the callback did not run inside the wait";
}

TEST(EndpointTest, ALongDeviceFolderStillHasEndpoints) {
    TempDevice base;
    // The part below the temporary folder alone comes to 146 characters with the socket name
    // checked below, so the path is too long for a socket address wherever the base lies.
    fs::path deep =
        base.Folder().parent_path() / std::string(60, 'd') / std::string(60, 'e') / "device";
    ASSERT_TRUE(platform::Device::Create(deep, {}, false));
    platform::Device::Select(deep);
    // Select() switches this process, while the variable is inherited by the peer started below.
    // Both have to name the same folder for the two to meet.
    setenv("MXB_DEVICE", deep.c_str(), 1);
    ASSERT_GT((deep / "run" / "1234567.sock").string().size(), sizeof(sockaddr_un{}.sun_path));

    WNDCLASSW c{};
    c.lpfnWndProc = Plain;
    c.lpszClassName = L"Plain";
    RegisterClassW(&c);
    HWND mine = MakeWindow(L"Deep mine");
    ASSERT_TRUE(mine);
    EXPECT_TRUE(fs::is_socket(deep / "run" / (std::to_string(getpid()) + ".sock")));
    PeerProcess peer({"window", "Deep peer", "send", "Deep mine", "0x500", "1", "2", "loop"});
    // This covers the way from the peer to this process, 1 + 2 = 3; the next call covers the way
    // back.
    EXPECT_EQ(peer.WaitFor("result", 10000, true), "result 3") << "the peer reached this process";
    EXPECT_EQ(SendMessageW(peer.Window("Deep peer"), 0x500, 20, 22), 42);
    peer.Kill();
    // The selection and the environment belong to the whole process, so they are put back before
    // the base device goes and the next test starts.
    platform::Device::Select(base.Folder());
    setenv("MXB_DEVICE", base.Folder().c_str(), 1);
}

// Messages other than the posted one may land here too, which is why the test counts one number
// and not the size of the list.
LRESULT CountPosted(HWND, UINT message, WPARAM, LPARAM) {
    queued.push_back(message);
    return 0;
}

TEST(EndpointTest, OnlyProcessesOfTheSameUserGetThrough) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    TempDevice device;
    WNDCLASSW c{};
    c.lpfnWndProc = CountPosted;
    c.lpszClassName = L"Counting";
    RegisterClassW(&c);
    HWND mine =
        CreateWindowExW(0, L"Counting", L"Mine", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(mine);
    fs::path endpoint = SocketOf(device, getpid());
    // Open the way to the socket, so that only the endpoint's own check stands in between.
    for (fs::path p = endpoint.parent_path(); p != device.Folder().parent_path().parent_path();
         p = p.parent_path())
        chmod(p.c_str(), 0755);
    // Connecting needs write permission on the socket file. Without it the other user would fail
    // in connect and exit with 11, before the endpoint's own check.
    chmod(endpoint.c_str(), 0777);

    struct Case {
        uid_t uid;
        bool delivered;
        const char* why;
    };
    const Case cases[] = {
        {0, true, "the same user"},
        {65534, false, "another user is turned away"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        queued.clear();
        pid_t child = fork();
        if (child == 0) {
            // Only system calls here: the child shares nothing of the parent's device state.
            if (k.uid != 0 && setuid(k.uid) != 0)
                _exit(10);
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            // One byte less than the field is copied, so the zero from the initialiser still ends
            // the string.
            std::strncpy(a.sun_path, endpoint.c_str(), sizeof a.sun_path - 1);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                _exit(11);
            std::string frame = PostFrame(mine, 0x4AB);
            // A turned-away connection may already be closed: the write may fail.
            send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
            // The endpoint sees the end of the data, while this side can still read and so notice
            // when the connection is closed.
            shutdown(fd, SHUT_WR);
            char b;
            _exit(read(fd, &b, 1) <= 0 ? 0 : 13);  // the endpoint closed the connection
        }
        int status = 0;
        MSG m;
        // A blocking wait would hang: the child waits for its connection to be closed, and this
        // process does that while it reads its queue.
        while (waitpid(child, &status, WNOHANG) == 0)
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&m);
        // The last message may have been queued between the final look at the queue and the
        // child's end.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the child connected and saw the connection end";
        EXPECT_EQ(std::count(queued.begin(), queued.end(), 0x4ABu), k.delivered ? 1 : 0);
    }

    int pair[2];
    // Both ends belong to this process, so the check can be asked directly, without an endpoint or
    // a second user.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(platform::PeerIsSameUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
}

TEST(EndpointTest, AFrameToItselfIsHandledInPlace) {
    TempDevice device;
    platform::SetFrameHandler(platform::FrameKind::LineEvent,
                              [](const std::string& p) { return "got " + p; });
    auto reply = platform::SendFrame(getpid(), platform::FrameKind::LineEvent, "x", true);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply.value(), "got x");
    // Handlers are kept per process, so removing this one also keeps it away from later tests.
    platform::SetFrameHandler(platform::FrameKind::LineEvent, nullptr);
    EXPECT_FALSE(platform::SendFrame(getpid(), platform::FrameKind::LineEvent, "x", true))
        << "no handler";
}

}  // namespace
