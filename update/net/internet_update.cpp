#include "update/net/internet_update.h"

#include "boot/secure_boot/setup_hooks.h"
#include "core/post/boot_flow.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/ip4_config.h"
#include "uefi/protocol/ip4_config2.h"
#include "update/net/http.h"

UINT16 gUpdateFixedAddress[kFixedFieldCount];

namespace {

constexpr UINT16 kMaxOctet = 255;
constexpr UINT16 kMaxUnicastFirstOctet = 223;
constexpr UINT8 kEnterFlashUtility = 1;
constexpr UINT32 kOroUpdateAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT32 kPercent = 100;

const INTERNET_UPDATE_VIEW* gView;
volatile UINT8 gProgressDue;

// A variable read whole into a buffer of its expected size, with its attributes.
template <UINTN Size>
struct READ_VARIABLE {
  UINT8 Data[Size];
  UINT32 Attributes;
  bool Read;
};

template <UINTN Size>
void ReadExact(const CHAR16* name, const EFI_GUID* guid, READ_VARIABLE<Size>* variable) {
  UINTN size = Size;
  const EFI_STATUS status = gRT->GetVariable(name, guid, &variable->Attributes, &size, variable->Data);
  variable->Read = status == EFI_SUCCESS && size == Size;
  if (!variable->Read) DebugPrint(DebugLevel::Error, "%s: %r, %d bytes\n", name, status, static_cast<UINT32>(size));
}

// Enables the stack in both variables and asks for the flash utility at the next boot. Every
// write must succeed before the reset.
bool WriteNetworkStackEnabled(READ_VARIABLE<sizeof(NETWORK_STACK_CONFIG)>* stack,
                              READ_VARIABLE<SetupNetworkByte::VariableSize>* setup) {
  stack->Data[offsetof(NETWORK_STACK_CONFIG, Enabled)] = 1;
  setup->Data[SetupNetworkByte::OptionRomMode] = SetupNetworkByte::NetworkEnabled;
  UINT8 enter = kEnterFlashUtility;
  const EFI_STATUS statuses[] = {
      gRT->SetVariable(kNetworkStackVariableName, &NETWORK_STACK_VARIABLE_GUID, stack->Attributes, sizeof(stack->Data),
                       stack->Data),
      gRT->SetVariable(u"Setup", &SETUP_VARIABLE_GUID, setup->Attributes, sizeof(setup->Data), setup->Data),
      gRT->SetVariable(kOroUpdateVariableName, &ORO_UPDATE_VARIABLE_GUID, kOroUpdateAttributes, sizeof(enter), &enter),
  };
  for (const EFI_STATUS status : statuses) {
    if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "Network stack not enabled: %r\n", status), false;
  }
  return true;
}

bool IsRequestCharacter(CHAR16 c) { return c > u' ' && c < 0x7F; }

void FreeDeviceHandles(NET_LINK_STATE* state) {
  for (UINTN i = 0; i < sizeof(state->DeviceHandles) / sizeof(state->DeviceHandles[0]); ++i) {
    FreePoolAndClear(&state->DeviceHandles[i]);
    state->DeviceCounts[i] = 0;
  }
}

void StopLink(NET_LINK_STATE* state) {
  const NetConnection link = state->Connected ? state->ConnectedType : state->ConnectionType;
  // The DHCP link holds nothing between calls; its stop has nothing to end.
  if (link == NetConnection::Pppoe && state->Pppoe != nullptr && state->PppoeService != nullptr) {
    state->Pppoe->Stop(state->Pppoe, state->PppoeService);
    state->PppoeService = nullptr;  // Stop frees the service
  }
}

}  // namespace

void InternetUpdateSetView(const INTERNET_UPDATE_VIEW* View) { gView = View; }

BOOLEAN InternetUpdateCheckNetworkStack() {
  READ_VARIABLE<sizeof(NETWORK_STACK_CONFIG)> stack{};
  READ_VARIABLE<SetupNetworkByte::VariableSize> setup{};
  ReadExact(kNetworkStackVariableName, &NETWORK_STACK_VARIABLE_GUID, &stack);
  ReadExact(u"Setup", &SETUP_VARIABLE_GUID, &setup);
  const bool enabled = stack.Read && setup.Read && stack.Data[offsetof(NETWORK_STACK_CONFIG, Enabled)] == 1 &&
                       (setup.Data[SetupNetworkByte::OptionRomMode] == SetupNetworkByte::NetworkEnabled ||
                        setup.Data[SetupNetworkByte::BootFilter] != SetupNetworkByte::Filtered);
  if (enabled) return TRUE;
  if (gView == nullptr || !gView->AskEnableNetworkStack()) return FALSE;
  if (!stack.Read || !setup.Read || !WriteNetworkStackEnabled(&stack, &setup)) {
    gView->ShowFailure(NetFailure::Link);
    return FALSE;
  }
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  return FALSE;
}

void InternetUpdateStoreFixedField(UINTN Field, UINT64 Value) {
  if (Field >= kFixedFieldCount) return;
  constexpr UINTN kSubnetMaskRow = 1;
  const bool firstOctet = Field % 4 == 0 && Field / 4 != kSubnetMaskRow;
  const UINT16 limit = firstOctet ? kMaxUnicastFirstOctet : kMaxOctet;
  gUpdateFixedAddress[Field] = Value > limit ? limit : static_cast<UINT16>(Value);
}

EFI_IPv4_ADDRESS InternetUpdateFixedAddress(UINTN Row) {
  EFI_IPv4_ADDRESS address{};
  if (Row >= kFixedAddressCount) return address;
  for (UINTN i = 0; i < 4; ++i) address.Addr[i] = static_cast<UINT8>(gUpdateFixedAddress[Row * 4 + i]);
  return address;
}

EFI_STATUS InternetUpdateCountIpConfigHandles(UINTN* Count) {
  *Count = 0;
  for (const EFI_GUID* protocol : {&EFI_IP4_CONFIG_PROTOCOL_GUID, &EFI_IP4_CONFIG2_PROTOCOL_GUID}) {
    EFI_HANDLE* handles = nullptr;
    UINTN count = 0;
    if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, protocol, nullptr, &count, &handles))) continue;
    FreePool(handles);
    if (count != 0) {
      *Count = count;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS InternetUpdateBuildDownloadPath(const CHAR16* Folder, const CHAR16* Name,
                                           CHAR8 (&Path)[kInternetUpdateMaxPath + 1]) {
  UINTN length = 0;
  for (const CHAR16* part : {Folder, u"/", Name}) {
    for (; part != nullptr && *part != 0; ++part) {
      if (length == kInternetUpdateMaxPath || !IsRequestCharacter(*part)) {
        Path[0] = 0;
        return EFI_INVALID_PARAMETER;
      }
      Path[length++] = static_cast<CHAR8>(*part == u'\\' ? u'/' : *part);
    }
  }
  Path[length] = 0;
  return EFI_SUCCESS;
}

void EFIAPI InternetUpdateProgressTick(EFI_EVENT, void*) { gProgressDue = 1; }

void InternetUpdatePumpProgress() {
  if (gProgressDue == 0) return;
  gProgressDue = 0;
  UINT64 total = 0;
  UINT64 received = 0;
  GetProgress(nullptr, &total, &received);
  if (total == 0 || gView == nullptr) return;
  gView->ShowProgress(static_cast<UINT32>((received > total ? total : received) * kPercent / total));
}

void InternetUpdateShowFailure(NET_LINK_STATE* State, NetFailure Kind) {
  if (Kind != NetFailure::UpToDate) {
    if (Kind != NetFailure::Link) StopLink(State);
    FreeDeviceHandles(State);
    State->Connected = FALSE;
  }
  if (gView != nullptr) gView->ShowFailure(Kind);
}
