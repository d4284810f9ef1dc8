/*
 * Joins the status lines of the device's services into one list.
 */
#include "platform/storage/StatusLine.h"

#include "platform/bluetooth/Bluetooth.h"
#include "platform/display/Display.h"
#include "platform/events/Events.h"
#include "platform/schedule/Schedule.h"
#include "platform/shell/Shell.h"
#include "platform/sound/Sound.h"
#include "platform/telephony/PhoneDevices.h"
#include "platform/telephony/Telephony.h"

namespace platform {

std::vector<StatusLine> DeviceServicesStatus() {
    std::vector<StatusLine> all;
    // This order is the order of the printed lines. The entries must share one function type, or
    // auto has nothing to deduce from the braces.
    for (auto part : {SoundStatus, EventsStatus, DisplayStatus, TelephonyStatus, PhoneDevicesStatus,
                      BluetoothStatus, ShellStatus, ScheduleStatus})
        for (auto& line : part())
            all.push_back(std::move(line));
    return all;
}

}  // namespace platform
