#include "boot/options/key_options.h"

#include <cstring>

#include "core/startup/platform_services.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/simple_text_input.h"
#include "uefi/runtime_services.h"

KEY_OPTION_ENTRY* gKeyOptionTable = nullptr;
UINTN gKeyOptionCount = 0;

namespace {

constexpr UINTN kTableGrowth = 10;
constexpr UINTN kFirstNameSize = 80;
constexpr UINT32 EFI_BOOT_OPTION_SUPPORT_KEY = 0x00000001;
constexpr UINTN kKeyVariableNameLength = 7;  // "Key" and four hex digits

// EFI_BOOT_KEY_DATA: modifier bits 8 to 13, the key count in bits 30 and 31.
constexpr UINT32 kInputKeyCountShift = 30;
struct MODIFIER_BIT {
  UINT32 KeyData;
  UINT32 ShiftState;
};
constexpr MODIFIER_BIT kModifiers[] = {{1u << 8, 0x003},  {1u << 9, 0x00C},  {1u << 10, 0x030},
                                       {1u << 11, 0x0C0}, {1u << 12, 0x100}, {1u << 13, 0x200}};

UINTN gKeyOptionCapacity = 0;

bool IsHex(CHAR16 c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// "Key" and four hexadecimal digits, in either case.
bool IsKeyVariableName(const CHAR16* name, UINTN size) {
  if (size != (kKeyVariableNameLength + 1) * sizeof(CHAR16)) return false;
  const CHAR16 prefix[] = u"key";
  for (UINTN i = 0; i < 3; ++i) {
    if ((name[i] | 0x20) != prefix[i]) return false;
  }
  for (UINTN i = 3; i < kKeyVariableNameLength; ++i) {
    if (!IsHex(name[i])) return false;
  }
  return true;
}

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
  CHAR16 name[16];
  WideSPrint(name, sizeof(name), u"Boot%04X", option);
  UINTN size = 0;
  PoolPtr<void> value(VarGetAllocated(name, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size));
  UINT32 crc = 0;
  if (!value || EFI_ERROR(gBS->CalculateCrc32(value.Get(), size, &crc))) return 0;
  return crc;
}

void ShrinkTable() {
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

void SetBootOptionSupport() {
  UINT32 support = 0;
  UINT32 attributes = 0;
  UINTN size = sizeof(support);
  if (EFI_ERROR(gRT->GetVariable(u"BootOptionSupport", &EFI_GLOBAL_VARIABLE_GUID, &attributes, &size, &support))) {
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
  PoolPtr<UINT8> value(static_cast<UINT8*>(VarGetAllocated(variableName, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size)));
  if (!value) return;
  ByteReader in(Bytes(value.Get(), size));
  const UINT32 keyData = in.Read<UINT32>();
  const UINT32 crc = in.Read<UINT32>();
  const UINT16 option = in.Read<UINT16>();
  const UINT32 keyCount = keyData >> kInputKeyCountShift;
  KEY_OPTION_ENTRY entry{0, 0, EFI_SHIFT_STATE_VALID, option, crc};
  for (UINT32 i = 0; i < keyCount; ++i) {
    const auto key = in.Read<EFI_INPUT_KEY>();
    entry.ScanCode |= key.ScanCode;
    entry.UnicodeChar |= key.UnicodeChar;
  }
  if (!in.Ok()) return;
  const UINT32 current = BootOptionCrc(option);
  if (current == 0 || current != crc) return;
  for (const MODIFIER_BIT& modifier : kModifiers) {
    if (keyData & modifier.KeyData) entry.ShiftState |= modifier.ShiftState;
  }
  gKeyOptionTable[gKeyOptionCount++] = entry;
}

void LoadKeyOptions() {
  gKeyOptionCount = 0;
  SetBootOptionSupport();

  UINTN capacity = kFirstNameSize;
  PoolPtr<CHAR16> name(static_cast<CHAR16*>(PoolAllocZeroed(capacity)));
  EFI_GUID guid{};
  while (name) {
    UINTN size = capacity;
    EFI_STATUS status = gRT->GetNextVariableName(&size, name.Get(), &guid);
    if (status == EFI_BUFFER_TOO_SMALL) {
      void* grown = MemReallocate(name.Get(), capacity, size);
      if (!grown) break;
      (void)name.Release();
      name.Reset(static_cast<CHAR16*>(grown));
      capacity = size;
      continue;
    }
    if (EFI_ERROR(status)) break;
    if (guid == EFI_GLOBAL_VARIABLE_GUID && IsKeyVariableName(name.Get(), size)) LoadKeyOption(name.Get());
  }

  ShrinkTable();
}
