#include "boot/platform_hooks/platform_hooks.h"

#include "boot/legacy/legacy_groups.h"
#include "boot/options/boot_options.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/protocol/simple_text_input.h"
#include "uefi/runtime_services.h"

namespace {

constexpr EFI_GUID LAST_BOOT_VARIABLE_GUID = {
    0xB540A530, 0x6978, 0x4DA7, {0x91, 0xCB, 0x72, 0x07, 0xD7, 0x64, 0xD2, 0x62}};
constexpr UINT16 kCmosIndexPort = 0x72;
constexpr UINT16 kCmosDataPort = 0x73;
constexpr UINT8 kCmosFlagRegister = 0x84;
constexpr UINT8 kCmosFlagBit = 0x02;
constexpr UINT32 kPlatformStatusRegister = 0x83B0;

template <typename T>
T* Locate(const EFI_GUID& guid) {
  void* found = nullptr;
  return gBS->LocateProtocol(&guid, nullptr, &found) == EFI_SUCCESS ? static_cast<T*>(found) : nullptr;
}

bool gConsoleInSignalled = false;
EFI_EVENT gConsoleInWatch = nullptr;
void* gConsoleInRegistration = nullptr;

void EFIAPI NothingToDo(EFI_EVENT, void*) {}

void SignalConsoleInGroup() {
  if (gConsoleInSignalled) return;
  EFI_EVENT event = nullptr;
  if (gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NothingToDo, nullptr, &CONSOLE_IN_READY_GROUP_GUID, &event) !=
      EFI_SUCCESS)
    return;
  gConsoleInSignalled = true;
  gBS->SignalEvent(event);
  gBS->CloseEvent(event);
}

void EFIAPI OnConsoleIn(EFI_EVENT event, void*) {
  if (!gST->ConIn) return;
  gBS->CloseEvent(event);
  gConsoleInWatch = nullptr;
  SignalConsoleInGroup();
}

}  // namespace

UINTN DeleteLastBoot() {
  gRT->SetVariable(u"LastBoot", &LAST_BOOT_VARIABLE_GUID, 0, 0, nullptr);
  return 0;
}

UINTN RetryLegacyBoot() {
  UINT16 current = 0;
  UINTN size = sizeof(current);
  if (LocateLegacyBios() != EFI_SUCCESS ||
      gRT->GetVariable(u"BootCurrent", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size, &current) != EFI_SUCCESS ||
      size != sizeof(current))
    return 0;
  const BOOT_OPTION* option = BootOptionFind(current);
  if (!option || !BootOptionIsLegacyGroup(*option) || option->DeviceCount < 2) return 0;
  auto* path = reinterpret_cast<BBS_BBS_DEVICE_PATH*>(option->FilePath);
  for (UINT16 i = 1; i < option->DeviceCount; ++i) gLegacyBios->LegacyBoot(gLegacyBios, path, 0, nullptr);
  return 0;
}

UINTN CallBootHookBefore() {
  if (auto* service = Locate<BOOT_HOOK_SERVICE_PROTOCOL>(BOOT_HOOK_SERVICE_PROTOCOL_GUID)) service->BeforeBoot();
  return 0;
}

UINTN CallBootHookAfter() {
  if (auto* service = Locate<BOOT_HOOK_SERVICE_PROTOCOL>(BOOT_HOOK_SERVICE_PROTOCOL_GUID)) service->AfterBoot();
  return 0;
}

void CallPostKeyHook(void*, UINT64) {
  if (auto* hook = Locate<POST_KEY_HOOK_PROTOCOL>(POST_KEY_HOOK_PROTOCOL_GUID)) hook->CheckKeys(0);
}

UINTN RunPendingReset() {
  auto* pending = Locate<PENDING_RESET_PROTOCOL>(PENDING_RESET_PROTOCOL_GUID);
  if (!pending || !pending->Pending) return 0;
  pending->Pending = 0;
  const auto type = pending->ResetType ? static_cast<EFI_RESET_TYPE>(pending->ResetType) : EfiResetCold;
  gRT->ResetSystem(type, EFI_SUCCESS, 0, nullptr);
  return 0;
}

// While console input is missing, the signal waits for it to arrive.
UINTN SignalConsoleInReady() {
  if (gConsoleInSignalled) return 0;
  if (gST->ConIn) {
    SignalConsoleInGroup();
  } else if (!gConsoleInWatch &&
             gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnConsoleIn, nullptr, &gConsoleInWatch) == EFI_SUCCESS) {
    gBS->RegisterProtocolNotify(&EFI_SIMPLE_TEXT_INPUT_PROTOCOL_GUID, gConsoleInWatch, &gConsoleInRegistration);
  }
  return 0;
}

UINTN ClearCmosFlag() {
  IoWrite8(kCmosIndexPort, kCmosFlagRegister);
  IoWrite8(kCmosDataPort, IoRead8(kCmosDataPort) & ~kCmosFlagBit);
  return 0;
}

EFI_STATUS ReadPlatformStatusByte(UINT8* lowNibble, UINT8* bit7) {
  void* found = nullptr;
  const EFI_STATUS status = gBS->LocateProtocol(&REGISTER_ACCESS_PROTOCOL_GUID, nullptr, &found);
  if (status != EFI_SUCCESS) return status;
  UINT8 value = 0;
  const EFI_STATUS read = static_cast<REGISTER_ACCESS_PROTOCOL*>(found)->Read(kPlatformStatusRegister, &value);
  if (read != EFI_SUCCESS) return read;
  *lowNibble = value & 0x0F;
  *bit7 = (value >> 7) & 1;
  return EFI_SUCCESS;
}
