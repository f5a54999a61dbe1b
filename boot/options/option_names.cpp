#include "boot/options/option_names.h"

#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINTN kOptionDigits = 4;
constexpr UINTN kFirstNameBytes = 80;
// No store of this firmware holds more names, or longer ones.
constexpr UINTN kMaxVariableNames = 0x10000;
constexpr UINTN kMaxNameBytes = 0x8000;

CHAR16 LowerAscii(CHAR16 c) { return (c >= u'A' && c <= u'Z') ? static_cast<CHAR16>(c + (u'a' - u'A')) : c; }

bool HexDigitValue(CHAR16 c, UINT16* value) {
  c = LowerAscii(c);
  if (c >= u'0' && c <= u'9') {
    *value = static_cast<UINT16>(c - u'0');
  } else if (c >= u'a' && c <= u'f') {
    *value = static_cast<UINT16>(c - u'a' + 10);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseOptionName(const CHAR16* name, UINTN size, const CHAR16* prefix, UINT16* number) {
  const UINTN prefixLength = WideStrLen(prefix);
  const UINTN length = prefixLength + kOptionDigits;
  if (size != (length + 1) * sizeof(CHAR16) || name[length] != 0) return false;
  for (UINTN i = 0; i < prefixLength; ++i) {
    if (LowerAscii(name[i]) != LowerAscii(prefix[i])) return false;
  }
  UINT16 value = 0;
  for (UINTN i = prefixLength; i < length; ++i) {
    UINT16 digit = 0;
    if (!HexDigitValue(name[i], &digit)) return false;
    value = static_cast<UINT16>((value << 4) | digit);
  }
  *number = value;
  return true;
}

void OptionVariableName(CHAR16 (&name)[kOptionNameCharacters], const CHAR16* prefix, UINT16 number) {
  WideSPrint(name, sizeof(name), u"%s%04X", prefix, number);
}

void ForEachGlobalVariableNameWith(VARIABLE_NAME_VISITOR visit, void* context) {
  UINTN capacity = kFirstNameBytes;
  PoolPtr<CHAR16> name(static_cast<CHAR16*>(PoolAllocZeroed(capacity)));
  EFI_GUID guid{};
  for (UINTN names = 0; name && names < kMaxVariableNames;) {
    UINTN size = capacity;
    const EFI_STATUS status = gRT->GetNextVariableName(&size, name.Get(), &guid);
    if (status == EFI_BUFFER_TOO_SMALL && size > capacity && size <= kMaxNameBytes) {
      auto* grown = static_cast<CHAR16*>(MemReallocate(name.Get(), capacity, size));
      if (!grown) return;
      (void)name.Release();
      name.Reset(grown);
      capacity = size;
      continue;
    }
    if (EFI_ERROR(status) || size < sizeof(CHAR16) || size > capacity) return;
    ++names;
    if (guid == EFI_GLOBAL_VARIABLE_GUID && !visit(context, name.Get(), size)) return;
  }
}
