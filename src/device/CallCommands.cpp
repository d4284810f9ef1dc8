// call incoming|dial|hangup: the network's side of a phone call, which the phone's line
// monitors (the program's watcher among them) hear about through their event loops.
#include <cstdio>

#include "device/Commands.h"
#include "platform/base/Text.h"
#include "platform/telephony/Calls.h"

namespace mxbdevice {

namespace {

int Report(const platform::Result<int>& told, const char* what) {
    if (!told)
        return Fail(told.message());
    std::printf("%s; told %d line monitor%s\n", what, told.value(), told.value() == 1 ? "" : "s");
    return kExitOk;
}

}  // namespace

int RunCallIncoming(const Invocation& in) {
    if (!OpenDevice())
        return kExitFailed;
    return Report(platform::RaiseIncomingCall(platform::FromUtf8(in.words[0])), "incoming call");
}

int RunCallDial(const Invocation& in) {
    if (!OpenDevice())
        return kExitFailed;
    return Report(platform::RaiseDialingCall(platform::FromUtf8(in.words[0])), "dialing");
}

int RunCallHangUp(const Invocation&) {
    if (!OpenDevice())
        return kExitFailed;
    return Report(platform::HangUpCalls(), "hung up");
}

}  // namespace mxbdevice
