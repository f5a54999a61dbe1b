#include "boot/launch/driver_health_gate.h"

#include "runtime/efi_globals.h"
#include "uefi/protocol/driver_health.h"
#include "uefi/protocol/form_browser2.h"

namespace {

constexpr UINT32 kManagingOpens = EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;

bool AgentOpened(EFI_HANDLE controller, const EFI_GUID* protocol, EFI_HANDLE agent) {
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->OpenProtocolInformation(controller, protocol, &entries, &count))) return false;
  bool opened = false;
  for (UINTN i = 0; i < count && !opened; ++i)
    opened = entries[i].AgentHandle == agent && (entries[i].Attributes & kManagingOpens);
  gBS->FreePool(entries);
  return opened;
}

// Whether the driver of this handle manages the controller: it opened one of the
// controller's protocols by driver or for a child.
bool ManagesController(EFI_HANDLE driver, EFI_HANDLE controller) {
  EFI_GUID** protocols = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->ProtocolsPerHandle(controller, &protocols, &count))) return false;
  bool manages = false;
  for (UINTN i = 0; i < count && !manages; ++i) manages = AgentOpened(controller, protocols[i], driver);
  gBS->FreePool(protocols);
  return manages;
}

// The Driver Health protocol of the driver that manages the controller; null when none does.
EFI_DRIVER_HEALTH_PROTOCOL* HealthOfController(EFI_HANDLE controller) {
  EFI_HANDLE* drivers = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_DRIVER_HEALTH_PROTOCOL_GUID, nullptr, &count, &drivers)))
    return nullptr;
  EFI_DRIVER_HEALTH_PROTOCOL* health = nullptr;
  for (UINTN i = 0; i < count && !health; ++i) {
    void* interface = nullptr;
    if (ManagesController(drivers[i], controller) &&
        !EFI_ERROR(gBS->HandleProtocol(drivers[i], &EFI_DRIVER_HEALTH_PROTOCOL_GUID, &interface)))
      health = static_cast<EFI_DRIVER_HEALTH_PROTOCOL*>(interface);
  }
  gBS->FreePool(drivers);
  return health;
}

}  // namespace

EFI_STATUS CheckDriverHealthController(const EFI_DEVICE_PATH_PROTOCOL* devicePath) {
  auto* remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(devicePath);
  EFI_HANDLE controller = nullptr;
  if (EFI_ERROR(gBS->LocateDevicePath(&EFI_DEVICE_PATH_PROTOCOL_GUID, &remaining, &controller))) return EFI_UNSUPPORTED;
  EFI_DRIVER_HEALTH_PROTOCOL* health = HealthOfController(controller);
  void* browser = nullptr;
  if (!health || EFI_ERROR(gBS->LocateProtocol(&EFI_FORM_BROWSER2_PROTOCOL_GUID, nullptr, &browser)))
    return EFI_UNSUPPORTED;
  EFI_DRIVER_HEALTH_STATUS state = EfiDriverHealthStatusHealthy;
  if (EFI_ERROR(health->GetHealthStatus(health, controller, nullptr, &state, nullptr, nullptr))) return EFI_UNSUPPORTED;
  if (state == EfiDriverHealthStatusRepairRequired && EFI_ERROR(health->Repair(health, controller, nullptr, nullptr)))
    return EFI_UNSUPPORTED;
  if (EFI_ERROR(health->GetHealthStatus(health, controller, nullptr, &state, nullptr, nullptr))) return EFI_UNSUPPORTED;
  return state == EfiDriverHealthStatusHealthy ? EFI_SUCCESS : EFI_UNSUPPORTED;
}
