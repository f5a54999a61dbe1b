#include "boot/options/key_options.h"

#include <optional>

#include "boot/options/option_names.h"
#include "core/startup/platform_services.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/load_option.h"
#include "uefi/protocol/simple_text_input.h"
#include "uefi/runtime_services.h"

KEY_OPTION_ENTRY* gKeyOptionTable = nullptr;
UINTN gKeyOptionCount = 0;

namespace {

constexpr UINTN kTableGrowth = 10;
constexpr UINT32 EFI_BOOT_OPTION_SUPPORT_KEY = 0x00000001;

struct MODIFIER_BIT {
  UINT32 KeyData;
  UINT32 ShiftState;
};
constexpr MODIFIER_BIT kModifiers[] = {
    {BootKeyData::ShiftPressed, EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED},
    {BootKeyData::ControlPressed, EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED},
    {BootKeyData::AltPressed, EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED},
    {BootKeyData::LogoPressed, EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED},
    {BootKeyData::MenuPressed, EFI_MENU_KEY_PRESSED},
    {BootKeyData::SysReqPressed, EFI_SYS_REQ_PRESSED}};

UINTN gKeyOptionCapacity = 0;

bool GrowTable() {
  if (gKeyOptionCount < gKeyOptionCapacity) return true;
  const UINTN capacity = gKeyOptionCapacity + kTableGrowth;
  void* grown = MemReallocate(gKeyOptionTable, gKeyOptionCapacity * sizeof(KEY_OPTION_ENTRY),
                              capacity * sizeof(KEY_OPTION_ENTRY));
  if (!grown) return false;
  gKeyOptionTable = static_cast<KEY_OPTION_ENTRY*>(grown);
  gKeyOptionCapacity = capacity;
  return true;
}

// The CRC of the whole Boot#### variable, 0 when it cannot be read.
UINT32 BootOptionCrc(UINT16 option) {
  CHAR16 name[kOptionNameCharacters];
  OptionVariableName(name, kBootPrefix, option);
  UINTN size = 0;
  PoolPtr<void> value(VarGetAllocated(name, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size));
  UINT32 crc = 0;
  if (!value || EFI_ERROR(gBS->CalculateCrc32(value.Get(), size, &crc))) return 0;
  return crc;
}

// A Key#### comes from a variable that any operating system can write: the head, then exactly
// the number of keys it announces.
std::optional<KEY_OPTION_ENTRY> ParseKeyOption(Bytes variable) {
  ByteReader in(variable);
  const auto head = in.Read<EFI_KEY_OPTION>();
  KEY_OPTION_ENTRY entry{0, 0, EFI_SHIFT_STATE_VALID, head.BootOption, head.BootOptionCrc};
  for (UINT32 i = 0; i < BootKeyInputKeyCount(head.KeyData); ++i) {
    const auto key = in.Read<EFI_INPUT_KEY>();
    entry.ScanCode |= key.ScanCode;
    entry.UnicodeChar |= key.UnicodeChar;
  }
  if (!in.Ok() || in.Remaining() != 0) return std::nullopt;
  for (const MODIFIER_BIT& modifier : kModifiers) {
    if (head.KeyData & modifier.KeyData) entry.ShiftState |= modifier.ShiftState;
  }
  return entry;
}

void SetBootOptionSupport() {
  UINT32 support = 0;
  UINT32 attributes = 0;
  UINTN size = sizeof(support);
  if (EFI_ERROR(gRT->GetVariable(u"BootOptionSupport", &EFI_GLOBAL_VARIABLE_GUID, &attributes, &size, &support)) ||
      size != sizeof(support)) {
    support = 0;
    attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  }
  support |= EFI_BOOT_OPTION_SUPPORT_KEY;
  gRT->SetVariable(u"BootOptionSupport", &EFI_GLOBAL_VARIABLE_GUID, attributes, sizeof(support), &support);
}

}  // namespace

void LoadKeyOption(const CHAR16* variableName) {
  if (!GrowTable()) return;
  UINTN size = 0;
  const PoolPtr<UINT8> value(
      static_cast<UINT8*>(VarGetAllocated(variableName, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size)));
  if (!value) return;
  const auto entry = ParseKeyOption(Bytes(value.Get(), size));
  if (!entry) return;
  const UINT32 current = BootOptionCrc(entry->BootOption);
  if (current == 0 || current != entry->BootOptionCrc) return;
  gKeyOptionTable[gKeyOptionCount++] = *entry;
}

void ResetKeyOptions() { gKeyOptionCount = 0; }

void ShrinkKeyOptions() {
  if (gKeyOptionCount == gKeyOptionCapacity) return;
  if (gKeyOptionCount == 0) {
    FreePoolAndClear(&gKeyOptionTable);
    gKeyOptionCapacity = 0;
    return;
  }
  void* shrunk = MemReallocate(gKeyOptionTable, gKeyOptionCapacity * sizeof(KEY_OPTION_ENTRY),
                               gKeyOptionCount * sizeof(KEY_OPTION_ENTRY));
  if (!shrunk) return;
  gKeyOptionTable = static_cast<KEY_OPTION_ENTRY*>(shrunk);
  gKeyOptionCapacity = gKeyOptionCount;
}

void LoadKeyOptions() {
  ResetKeyOptions();
  SetBootOptionSupport();
  ForEachGlobalVariableName([](const CHAR16* name, UINTN size) {
    UINT16 number = 0;
    if (ParseOptionName(name, size, kKeyPrefix, &number)) LoadKeyOption(name);
    return true;
  });
  ShrinkKeyOptions();
}
