// The CSM items of Setup kept consistent with secure boot when setup ends, and the TPM items of
// Setup filled from the TPM's own state when defaults are loaded.
#include <cstring>

#include "boot/secure_boot/setup_hooks.h"
#include "core/forms/app_data.h"
#include "core/variables/save.h"
#include "core/variables/variable_by_name.h"
#include "runtime/efi_globals.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINTN kSetupSize = 439;
constexpr UINTN kCsmOverride = 421;
constexpr UINTN kCsmMode = 422;
constexpr UINTN kCsmSubItems = 427;
constexpr UINT8 kCsmEnabled = 1;
constexpr UINT8 kCsmDisabled = 2;
constexpr UINT8 kCsmSubItemDefaults[] = {0, 5, 5, 2, 5};
constexpr UINT8 kSecureBootSetUp = 1;

constexpr UINTN kTpmSetupOffset18 = 18;
constexpr UINTN kTpmGateByte = 40;
// Setup offset <- TPM state record byte.
constexpr struct {
  UINT8 Setup;
  UINT8 Record;
} kTpmCopies[] = {{20, 19}, {17, 3},  {9, 4},   {16, 8},  {10, 9}, {11, 10},
                  {12, 11}, {14, 12}, {15, 13}, {19, 14}, {25, 23}};
constexpr UINTN kPcrItemsOffset = 28;      // five items, one per PCR bank bit
constexpr UINTN kTpmFlagItemsOffset = 33;  // five items, from state record byte 24
constexpr UINTN kTpmFlagsByte = 24;
constexpr UINTN kTpmPcrBankBits = 5;

const EFI_GUID kSetupGuid = SETUP_VARIABLE_GUID;

UINT8 gCsmModeAtStart = kCsmEnabled;
bool gForceCsm = false;

bool VariableExists(const CHAR16* name, const EFI_GUID& guid) {
  UINTN size = 0;
  return gRT->GetVariable(name, &guid, nullptr, &size, nullptr) == EFI_BUFFER_TOO_SMALL;
}

void EFIAPI ApplyCsmDefaultsOnExit(EFI_EVENT event, void*) {
  gBS->CloseEvent(event);
  void* setupBuffer = nullptr;
  void* secureBoot = nullptr;
  UINTN setupSize = 0, secureBootSize = 0;
  if (GetVariableByName(u"Setup", &kSetupGuid, &setupBuffer, &setupSize) != EFI_SUCCESS || setupSize < kSetupSize)
    return;
  auto* setup = static_cast<UINT8*>(setupBuffer);
  const bool secureBootSetUp =
      GetVariableByName(u"SecureBootSetup", &SETUP_CORE_VENDOR_GUID, &secureBoot, &secureBootSize) == EFI_SUCCESS &&
      secureBootSize && *static_cast<UINT8*>(secureBoot) == kSecureBootSetUp;
  if (setup[kCsmOverride]) {
    setup[kCsmMode] = setup[kCsmOverride];
  } else {
    setup[kCsmMode] = secureBootSetUp ? kCsmDisabled : kCsmEnabled;
    std::memcpy(setup + kCsmSubItems, kCsmSubItemDefaults, sizeof(kCsmSubItemDefaults));
    if (gForceCsm) setup[kCsmMode] = kCsmEnabled;
  }
  // Turning the CSM back on makes the saved default orders stale.
  if (gCsmModeAtStart == kCsmDisabled && setup[kCsmMode] == kCsmEnabled) {
    gRT->SetVariable(u"DefaultBootOrder", &kSetupGuid, 0, 0, nullptr);
    gRT->SetVariable(u"DefaultLegacyDevOrder", &kSetupGuid, 0, 0, nullptr);
  }
}

}  // namespace

UINTN ApplyCsmDefaults() {
  gRT->SetVariable(u"VgaNotFoundFlag", &kSetupGuid, 0, 0, nullptr);
  UINT8 setup[kSetupSize];
  UINTN size = sizeof(setup);
  gCsmModeAtStart = gRT->GetVariable(u"Setup", &kSetupGuid, nullptr, &size, setup) == EFI_SUCCESS && size > kCsmMode
                        ? setup[kCsmMode]
                        : kCsmEnabled;
  gForceCsm = VariableExists(u"ForceCsmEnable", kSetupGuid);
  EFI_EVENT event = nullptr;
  gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ApplyCsmDefaultsOnExit, nullptr, &SETUP_EXIT_SIGNAL, &event);
  return 0;
}

UINTN SetTpmPcrBitmap() {
  void* setupBuffer = nullptr;
  UINTN setupSize = 0;
  if (GetVariableByName(u"Setup", &kSetupGuid, &setupBuffer, &setupSize) != EFI_SUCCESS || setupSize < kSetupSize)
    return 0;
  void* found = nullptr;
  if (gBS->LocateProtocol(&TPM_SETUP_PROTOCOL_GUID, nullptr, &found) != EFI_SUCCESS) return 0;
  const auto* tpm = static_cast<const TPM_SETUP_PROTOCOL*>(found);
  auto* setup = static_cast<UINT8*>(setupBuffer);
  for (const auto& copy : kTpmCopies) setup[copy.Setup] = tpm->State[copy.Record];
  if (setup[kTpmGateByte] == 0) setup[kTpmSetupOffset18] = 0;
  UINT32 banks = 0;
  UINTN size = sizeof(banks);
  const bool haveBanks =
      gRT->GetVariable(u"PCRBitmap", &PCR_BITMAP_VARIABLE_GUID, nullptr, &size, &banks) == EFI_SUCCESS;
  for (UINTN bit = 0; bit < kTpmPcrBankBits; ++bit) {
    setup[kPcrItemsOffset + bit] = haveBanks ? static_cast<UINT8>(banks & (1u << bit)) : 0;
    const UINT8 flag = tpm->State[kTpmFlagsByte] & (1u << bit);
    setup[kTpmFlagItemsOffset + bit] = bit == 4 ? flag != 0 : flag;
  }
  return 0;
}
