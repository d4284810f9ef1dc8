/*
 * Joins the status lines of the device services into one list, in the order in which the services
 * are named.
 */
#include "platform/StatusLine.h"

#include "platform/Bluetooth.h"
#include "platform/Display.h"
#include "platform/Events.h"
#include "platform/PhoneDevices.h"
#include "platform/Schedule.h"
#include "platform/Shell.h"
#include "platform/Sound.h"
#include "platform/Telephony.h"

namespace platform {

std::vector<StatusLine> DeviceServicesStatus() {
    std::vector<StatusLine> all;
    // The functions need one common signature, or the type of this list cannot be deduced.
    for (auto part : {SoundStatus, EventsStatus, DisplayStatus, TelephonyStatus, PhoneDevicesStatus,
                      BluetoothStatus, ShellStatus, ScheduleStatus})
        for (auto& line : part())
            all.push_back(std::move(line));
    return all;
}

}  // namespace platform
