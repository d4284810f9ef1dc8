// The one list of the device's services. It sits above storage so that storage, which walks it,
// includes no service; a new service adds its descriptor here.
#include "platform/bluetooth/Bluetooth.h"
#include "platform/clock/ClockService.h"
#include "platform/display/Display.h"
#include "platform/events/Events.h"
#include "platform/files/FilesService.h"
#include "platform/registry/Registry.h"
#include "platform/schedule/Schedule.h"
#include "platform/shell/Shell.h"
#include "platform/sound/Sound.h"
#include "platform/storage/ServiceDescriptor.h"
#include "platform/telephony/PhoneDevices.h"
#include "platform/telephony/Telephony.h"
#include "platform/windows/WindowsService.h"

namespace platform {

std::span<const ServiceDescriptor* const> DeviceServices() {
    static const ServiceDescriptor* const kAll[] = {
        &kSoundService,        &kEventsService,    &kDisplayService, &kTelephonyService,
        &kPhoneDevicesService, &kBluetoothService, &kShellService,   &kScheduleService,
        &kRegistryService,     &kClockService,     &kFilesService,   &kWindowsService};
    return kAll;
}

}  // namespace platform
