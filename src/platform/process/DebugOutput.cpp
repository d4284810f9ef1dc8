#include "platform/process/DebugOutput.h"

#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"

void OutputDebugStringW(LPCWSTR text) {
    if (!text)
        return;
    // A message that cannot be kept is lost as one that no debugger listens to.
    (void)platform::DeviceEffect([&](platform::Device&) {
        platform::Journal("OutputDebugStringW", platform::JournalText(text));
        return true;
    });
}
