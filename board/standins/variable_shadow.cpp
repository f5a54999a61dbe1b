#include "board/standins/variable_shadow.h"

#include "runtime/debug.h"
#include "runtime/efi_globals.h"

const char kBoardLanguageCodes[] = "en-US;fr-FR;zh-cht;chs;ja-JP;de-DE;es-ES;ru-RU";

namespace {

// Board variables that hold the user's values of the shadowed global variables.
constexpr EFI_GUID kShadowGuid = {0x61A9A3B7, 0x7C3E, 0x4F52, {0x9D, 0x0B, 0x4E, 0x2A, 0x83, 0x5C, 0x17, 0xF6}};

struct ShadowedVariable {
  const CHAR16* Name;
  const CHAR16* ShadowName;
};

constexpr ShadowedVariable kShadowed[] = {
    {u"BootOrder", u"BoardBootOrder"},
    {u"Timeout", u"BoardTimeout"},
    {u"PlatformLang", u"BoardPlatformLang"},
};

EFI_GET_VARIABLE gStockGetVariable;
EFI_SET_VARIABLE gStockSetVariable;

bool SameName(const CHAR16* a, const CHAR16* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

const ShadowedVariable* FindShadow(const CHAR16* name, const EFI_GUID* guid) {
  if (!name || !guid || !(*guid == EFI_GLOBAL_VARIABLE_GUID)) return nullptr;
  for (const ShadowedVariable& variable : kShadowed)
    if (SameName(name, variable.Name)) return &variable;
  return nullptr;
}

bool IsLanguageCodes(const CHAR16* name, const EFI_GUID* guid) {
  return name && guid && *guid == EFI_GLOBAL_VARIABLE_GUID && SameName(name, u"PlatformLangCodes");
}

EFI_STATUS AnswerLanguageCodes(UINT32* attributes, UINTN* size, void* data) {
  if (!size) return EFI_INVALID_PARAMETER;
  const UINTN needed = sizeof(kBoardLanguageCodes);
  if (attributes) *attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  if (*size < needed || !data) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  __builtin_memcpy(data, kBoardLanguageCodes, needed);
  *size = needed;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ShadowGetVariable(const CHAR16* name, const EFI_GUID* guid, UINT32* attributes, UINTN* size,
                                    void* data) {
  if (IsLanguageCodes(name, guid)) return AnswerLanguageCodes(attributes, size, data);
  const ShadowedVariable* shadow = FindShadow(name, guid);
  if (!shadow) return gStockGetVariable(name, guid, attributes, size, data);
  return gStockGetVariable(shadow->ShadowName, &kShadowGuid, attributes, size, data);
}

EFI_STATUS EFIAPI ShadowSetVariable(const CHAR16* name, const EFI_GUID* guid, UINT32 attributes, UINTN size,
                                    const void* data) {
  if (IsLanguageCodes(name, guid)) return EFI_WRITE_PROTECTED;
  const ShadowedVariable* shadow = FindShadow(name, guid);
  if (!shadow) return gStockSetVariable(name, guid, attributes, size, data);
  return gStockSetVariable(shadow->ShadowName, &kShadowGuid, attributes, size, data);
}

// The first start of the board copies what the stock firmware holds, so nothing changes then.
void SeedShadow(const ShadowedVariable& variable) {
  UINT8 buffer[512];
  UINTN size = sizeof(buffer);
  UINT32 attributes = 0;
  if (gStockGetVariable(variable.ShadowName, &kShadowGuid, &attributes, &size, buffer) != EFI_NOT_FOUND) return;
  size = sizeof(buffer);
  if (EFI_ERROR(gStockGetVariable(variable.Name, &EFI_GLOBAL_VARIABLE_GUID, &attributes, &size, buffer))) return;
  gStockSetVariable(variable.ShadowName, &kShadowGuid, attributes, size, buffer);
}

void UpdateTableCrc() {
  gRT->Hdr.CRC32 = 0;
  UINT32 crc = 0;
  gBS->CalculateCrc32(gRT, gRT->Hdr.HeaderSize, &crc);
  gRT->Hdr.CRC32 = crc;
}

// The board driver's code is gone once boot services end: give the operating system the stock
// services back, with the user's boot order and timeout in the global variables.
void EFIAPI OnExitBootServices(EFI_EVENT, void*) {
  gRT->GetVariable = gStockGetVariable;
  gRT->SetVariable = gStockSetVariable;
  UpdateTableCrc();
  for (const ShadowedVariable& variable : kShadowed) {
    UINT8 buffer[512];
    UINTN size = sizeof(buffer);
    UINT32 attributes = 0;
    if (!EFI_ERROR(gStockGetVariable(variable.ShadowName, &kShadowGuid, &attributes, &size, buffer)))
      gStockSetVariable(variable.Name, &EFI_GLOBAL_VARIABLE_GUID, attributes, size, buffer);
  }
}

}  // namespace

EFI_STATUS InstallVariableShadow() {
  if (gStockGetVariable) return EFI_ALREADY_STARTED;
  gStockGetVariable = gRT->GetVariable;
  gStockSetVariable = gRT->SetVariable;
  EFI_EVENT exitEvent = nullptr;
  const EFI_STATUS status =
      gBS->CreateEvent(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_CALLBACK, OnExitBootServices, nullptr, &exitEvent);
  if (EFI_ERROR(status)) return status;
  for (const ShadowedVariable& variable : kShadowed) SeedShadow(variable);
  gRT->GetVariable = ShadowGetVariable;
  gRT->SetVariable = ShadowSetVariable;
  UpdateTableCrc();
  DebugPrint(DebugLevel::Info, "board: boot order, timeout and language kept in board variables\n");
  return EFI_SUCCESS;
}
