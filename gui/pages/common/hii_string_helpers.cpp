#include "gui/pages/common/hii_string_helpers.h"

#include <stdarg.h>

#include "core/hii/hii_strings.h"
#include "core/startup/driver_entry.h"
#include "core/support/format.h"
#include "core/support/hii_language.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/boot_services.h"

namespace {

// The HII String protocol that the setup core keeps, located here when it has not been yet.
EFI_HII_STRING_PROTOCOL* StringProtocol() {
  if (gHiiString == nullptr) {
    void* found = nullptr;
    if (gBS->LocateProtocol(&EFI_HII_STRING_PROTOCOL_GUID, nullptr, &found) == EFI_SUCCESS)
      gHiiString = static_cast<EFI_HII_STRING_PROTOCOL*>(found);
  }
  return gHiiString;
}

EFI_HII_HANDLE Resolve(EFI_HII_HANDLE handle) { return handle == kOwnStrings ? gSetupHiiHandle : handle; }

// The package's ';'-separated language list as a new pool text, or the failure.
EFI_STATUS ReadLanguages(EFI_HII_STRING_PROTOCOL* strings, EFI_HII_HANDLE handle, PoolPtr<char>* languages) {
  UINTN size = 0;
  EFI_STATUS status = strings->GetLanguages(strings, handle, nullptr, &size);
  if (status != EFI_BUFFER_TOO_SMALL) return status == EFI_SUCCESS ? EFI_NOT_FOUND : status;
  languages->Reset(static_cast<char*>(PoolAllocZeroed(size + 1)));
  if (!*languages) return EFI_OUT_OF_RESOURCES;
  return strings->GetLanguages(strings, handle, languages->Get(), &size);
}

}  // namespace

EFI_STATUS HiiStringFetchGrow(EFI_HII_HANDLE handle, EFI_STRING_ID id, UINTN* size, CHAR16** buffer) {
  if (size == nullptr || buffer == nullptr) return EFI_INVALID_PARAMETER;
  if (*buffer == nullptr) *size = 0;
  EFI_STATUS status = HiiStringFetch(handle, id, size, *buffer);
  if (status != EFI_BUFFER_TOO_SMALL) return status;

  FreePoolAndClear(buffer);
  *buffer = static_cast<CHAR16*>(PoolAllocZeroed(*size));
  if (*buffer == nullptr) {
    *size = 0;
    return EFI_OUT_OF_RESOURCES;
  }
  return HiiStringFetch(handle, id, size, *buffer);
}

EFI_STATUS SetHiiStringAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR16* format, ...) {
  CHAR16 text[kHiiFormattedTextChars];
  va_list args;
  va_start(args, format);
  WideFormatV(text, kHiiFormattedTextChars, format, args);
  va_end(args);

  EFI_HII_STRING_PROTOCOL* strings = StringProtocol();
  if (strings == nullptr) return EFI_NOT_FOUND;
  handle = Resolve(handle);
  PoolPtr<char> languages;
  if (EFI_STATUS status = ReadLanguages(strings, handle, &languages); status != EFI_SUCCESS) return status;

  // Each language in turn, cut out of the list in place. A list that names none stores nothing,
  // which is no success.
  bool stored = false;
  for (char* language = languages.Get(); *language != '\0';) {
    char* end = language;
    while (*end != '\0' && *end != ';') ++end;
    const bool last = *end == '\0';
    *end = '\0';
    if (*language != '\0') {
      const EFI_STATUS status = strings->SetString(strings, handle, id, language, text, nullptr);
      if (status != EFI_SUCCESS) return status;
      stored = true;
    }
    if (last) break;
    language = end + 1;
  }
  return stored ? EFI_SUCCESS : EFI_NOT_FOUND;
}
