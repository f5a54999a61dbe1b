// Driver health: the drivers that publish the UEFI Driver Health protocol, their controllers
// and the action that each controller's status calls for (show the messages, repair, open the
// configuration form, reconnect, or repair everything and restart). Setup lists them through
// its driver-health controls; the boot launch asks for a repair before it retries a load.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/device_path.h"
#include "uefi/protocol/driver_health.h"

constexpr EFI_GUID DRIVER_HEALTH_COUNT_VARIABLE_GUID = {
    0x58279C2D, 0xFB19, 0x466E, {0xB4, 0x2E, 0xCD, 0x43, 0x70, 0x16, 0xDC, 0x25}};
constexpr const CHAR16 kDriverHealthCountName[] = u"DrvHealthCtrlCnt";

// One controller, or one child of a controller, of the chosen driver.
struct DRIVER_HEALTH_NODE {
  EFI_HANDLE Controller;
  EFI_HANDLE Child;  // null for the controller itself
  EFI_DRIVER_HEALTH_STATUS Status;
  DRIVER_HEALTH_NODE* Next;
};
extern DRIVER_HEALTH_NODE* gDriverHealthNodes;
extern EFI_HANDLE gDriverHealthHandle;
extern EFI_DRIVER_HEALTH_PROTOCOL* gDriverHealth;

// The name of a status ("Healthy", "Repair Required" ...), null past the last.
const CHAR16* DriverHealthStatusText(EFI_DRIVER_HEALTH_STATUS status);

// The line of the n-th driver (counting the Driver Health handles from 0): its name and its
// overall status. A pool string, null when there is no such driver.
CHAR16* DriverHealthGetDriverText(UINTN n);
// Lists the controllers and children of the n-th driver and writes their number to
// DrvHealthCtrlCnt.
EFI_STATUS DriverHealthSelectDriver(UINTN n);
// The line of one node, with its status read afresh; null when the driver no longer answers.
CHAR16* DriverHealthGetControllerText(DRIVER_HEALTH_NODE* node);
// The n-th node, or null.
DRIVER_HEALTH_NODE* DriverHealthNodeAt(UINTN n);
// Acts on the n-th node by its status. The control is the driver-health item that was chosen:
// for a driver that needs configuring it is pointed at the driver's form.
void DriverHealthRunAction(SETUP_CONTROL* control, UINTN n);
// Shows up to fifteen messages of a list in one box.
void DriverHealthShowMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE* list);

// Whether a Driver Health handle manages the controller: the controller opened a protocol of
// that handle, or one of the agents that did, by driver or as a child, at any depth.
bool IsHealthManagedController(EFI_HANDLE controller);
// Repairs the controller of a device path that a driver reports as needing it. EFI_SUCCESS
// only when the controller then reads healthy.
EFI_STATUS CheckDriverHealthController(const EFI_DEVICE_PATH_PROTOCOL* devicePath);
