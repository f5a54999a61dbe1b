#include "update/net/dhcp_link.h"

#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/service_binding.h"

namespace {

namespace DhcpOption {
constexpr UINT8 SubnetMask = 1;
constexpr UINT8 Router = 3;
constexpr UINT8 DomainNameServer = 6;
constexpr UINT8 ParameterRequestList = 55;
}  // namespace DhcpOption

// The one option handed to Configure: ask for the mask, the router and the name server.
struct PARAMETER_REQUEST_OPTION {
  EFI_DHCP4_PACKET_OPTION Header;
  UINT8 Data[3];
};
static_assert(sizeof(PARAMETER_REQUEST_OPTION) == 5);

// A DHCP4 child of one device, created for one Start and destroyed at its end.
struct DHCP_CHILD {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE Controller;
  EFI_HANDLE Handle;
  EFI_DHCP4_PROTOCOL* Dhcp4;
  EFI_EVENT Done;
  volatile UINT8 Completed;
};

void EFIAPI OnDhcpDone(EFI_EVENT, void* context) { static_cast<DHCP_CHILD*>(context)->Completed = 1; }

EFI_STATUS OpenServiceBinding(const DHCP_CHILD& child, EFI_SERVICE_BINDING_PROTOCOL** binding) {
  *binding = nullptr;
  EFI_STATUS status =
      gBS->OpenProtocol(child.Controller, &EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID, reinterpret_cast<void**>(binding),
                        child.ImageHandle, child.Controller, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  if (!EFI_ERROR(status) && *binding == nullptr) status = EFI_LOAD_ERROR;
  return status;
}

EFI_STATUS CreateChild(DHCP_CHILD* child) {
  EFI_SERVICE_BINDING_PROTOCOL* binding = nullptr;
  EFI_STATUS status = OpenServiceBinding(*child, &binding);
  if (!EFI_ERROR(status)) status = binding->CreateChild(binding, &child->Handle);
  if (!EFI_ERROR(status) && child->Handle == nullptr) status = EFI_LOAD_ERROR;
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "Cable_Init create service child fail -%r!\n", status);
  return status;
}

EFI_STATUS OpenChild(DHCP_CHILD* child) {
  EFI_STATUS status =
      gBS->OpenProtocol(child->Handle, &EFI_DHCP4_PROTOCOL_GUID, reinterpret_cast<void**>(&child->Dhcp4),
                        child->ImageHandle, child->Handle, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (!EFI_ERROR(status) && child->Dhcp4 == nullptr) status = EFI_LOAD_ERROR;
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "Cable_Init open protocol fail -%r!\n", status);
  return status;
}

// Closes what OpenChild and RunDhcp made and destroys the child.
void DestroyChild(DHCP_CHILD* child) {
  if (child->Done != nullptr) gBS->CloseEvent(child->Done);
  if (child->Dhcp4 != nullptr) {
    gBS->CloseProtocol(child->Handle, &EFI_DHCP4_PROTOCOL_GUID, child->ImageHandle, child->Handle);
  }
  EFI_SERVICE_BINDING_PROTOCOL* binding = nullptr;
  if (!EFI_ERROR(OpenServiceBinding(*child, &binding))) binding->DestroyChild(binding, child->Handle);
}

bool IsBound(EFI_DHCP4_PROTOCOL* dhcp4, EFI_DHCP4_MODE_DATA* mode) {
  *mode = {};
  return !EFI_ERROR(dhcp4->GetModeData(dhcp4, mode)) && mode->State == Dhcp4Bound;
}

// The seconds value changes kDhcpWaitSecondChanges + 1 times before the wait gives up: between
// 10 and 11 seconds on a running clock.
EFI_STATUS WaitForCompletion(const DHCP_CHILD& child) {
  EFI_TIME time{};
  gRT->GetTime(&time, nullptr);
  UINT8 second = time.Second;
  UINT32 changes = 0;
  for (UINT32 polls = 0; polls < kDhcpMaxPolls; ++polls) {
    if (child.Completed != 0) return EFI_SUCCESS;
    gRT->GetTime(&time, nullptr);
    if (time.Second != second) {
      second = time.Second;
      if (++changes > kDhcpWaitSecondChanges) break;
    }
    gBS->Stall(kDhcpPollMicroseconds);
  }
  if (child.Completed != 0) return EFI_SUCCESS;
  DebugPrint(DebugLevel::Error, "Cable_Init timeout fail -%r!\n", EFI_TIMEOUT);
  return EFI_TIMEOUT;
}

EFI_STATUS RunDhcp(DHCP_CHILD* child, const EFI_DHCP4_MODE_DATA& current) {
  PARAMETER_REQUEST_OPTION request = {{DhcpOption::ParameterRequestList, sizeof(request.Data)},
                                      {DhcpOption::SubnetMask, DhcpOption::Router, DhcpOption::DomainNameServer}};
  EFI_DHCP4_PACKET_OPTION* options[] = {&request.Header};
  EFI_DHCP4_CONFIG_DATA config = current.ConfigData;
  config.OptionCount = 1;
  config.OptionList = options;
  EFI_STATUS status = child->Dhcp4->Configure(child->Dhcp4, &config);
  if (EFI_ERROR(status)) {
    return DebugPrint(DebugLevel::Error, "Cable_Init DHCP configurature fail -%r!\n", status), status;
  }
  status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnDhcpDone, child, &child->Done);
  if (EFI_ERROR(status)) {
    child->Done = nullptr;
    return DebugPrint(DebugLevel::Error, "Cable_Init create event fail -%r!\n", status), status;
  }
  child->Completed = 0;
  status = child->Dhcp4->Start(child->Dhcp4, child->Done);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Cable_Init start fail -%r!\n", status), status;
  return WaitForCompletion(*child);
}

void PrintAddress(const EFI_IPv4_ADDRESS& a) {
  DebugPrint(DebugLevel::Info, "    %d.%d.%d.%d\n", a.Addr[0], a.Addr[1], a.Addr[2], a.Addr[3]);
}

// The lease as the IPv4 configuration record, with one default route through the router.
EFI_STATUS FillRecord(const EFI_DHCP4_MODE_DATA& mode, EFI_IP4_IPCONFIG_DATA* ipConfig) {
  void* entry = nullptr;
  const EFI_STATUS status = gBS->AllocatePool(EfiBootServicesData, sizeof(EFI_IP4_ROUTE_TABLE), &entry);
  if (EFI_ERROR(status)) return status;
  auto* route = static_cast<EFI_IP4_ROUTE_TABLE*>(entry);
  *route = {};
  route->GatewayAddress = mode.RouterAddress;
  *ipConfig = {mode.ClientAddress, mode.SubnetMask, 1, route};
  DebugPrint(DebugLevel::Info, "Cable_Init start success:\n");
  PrintAddress(mode.ClientAddress);
  PrintAddress(mode.SubnetMask);
  PrintAddress(mode.RouterAddress);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI CableDeviceHandle(NET_CABLE_PROTOCOL*, UINTN* HandleCount, EFI_HANDLE** HandleBuffer) {
  const EFI_STATUS status =
      gBS->LocateHandleBuffer(ByProtocol, &EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID, nullptr, HandleCount, HandleBuffer);
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "Locate Handle Buffer support Ip4 Config2 = %r\n", status);
  return status;
}

EFI_STATUS EFIAPI CableStart(NET_CABLE_PROTOCOL* This, EFI_HANDLE ControllerHandle, EFI_IP4_IPCONFIG_DATA* IpConfig) {
  if (This == nullptr || ControllerHandle == nullptr || IpConfig == nullptr) {
    DebugPrint(DebugLevel::Error, "Cable_Init invalid parameters!\n");
    return EFI_INVALID_PARAMETER;
  }
  DHCP_CHILD child{This->ImageHandle, ControllerHandle, nullptr, nullptr, nullptr, 0};
  EFI_STATUS status = CreateChild(&child);
  if (EFI_ERROR(status)) return status;
  status = OpenChild(&child);
  if (EFI_ERROR(status)) {
    // The child exists though its protocol could not be opened.
    child.Dhcp4 = nullptr;
    DestroyChild(&child);
    return status;
  }

  EFI_DHCP4_MODE_DATA mode{};
  if (IsBound(child.Dhcp4, &mode)) {
    DebugPrint(DebugLevel::Info, "Cable_Init DHCP already complete!\n");
  } else {
    status = RunDhcp(&child, mode);
  }
  // A completion that left no lease (the server refused, the driver stopped) is no address.
  if (!EFI_ERROR(status)) status = IsBound(child.Dhcp4, &mode) ? FillRecord(mode, IpConfig) : EFI_NO_MAPPING;
  DestroyChild(&child);
  return status;
}

EFI_STATUS EFIAPI CableReserved(NET_CABLE_PROTOCOL*) { return EFI_SUCCESS; }

}  // namespace

const NET_CABLE_PROTOCOL gNetCableProtocolTemplate = {nullptr, CableDeviceHandle, CableStart, CableReserved};
