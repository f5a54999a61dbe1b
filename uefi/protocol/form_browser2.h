// Form Browser2 protocol (UEFI 2.10, chapter 35): shows forms and lets drivers reach the
// browser's copy of question values.
#pragma once

#include "uefi/base.h"
#include "uefi/hii/ifr.h"
#include "uefi/hii/package.h"
#include "uefi/protocol/hii_config_access.h"

constexpr EFI_GUID EFI_FORM_BROWSER2_PROTOCOL_GUID = {
    0xB9D4C360, 0xBCFB, 0x4F9B, {0x92, 0x98, 0x53, 0xC1, 0x36, 0x98, 0x22, 0x58}};

// Text-cell rectangle the browser may draw in; RightColumn and BottomRow are exclusive.
struct EFI_SCREEN_DESCRIPTOR {
  UINTN LeftColumn;
  UINTN RightColumn;
  UINTN TopRow;
  UINTN BottomRow;
};
static_assert(sizeof(EFI_SCREEN_DESCRIPTOR) == 32);

struct EFI_FORM_BROWSER2_PROTOCOL {
  // FormSetGuid null shows the first form set; FormId 0 its first form. ScreenDimensions and
  // ActionRequest are optional.
  EFI_STATUS(EFIAPI* SendForm)
  (const EFI_FORM_BROWSER2_PROTOCOL* This, EFI_HII_HANDLE* Handle, UINTN HandleCount, const EFI_GUID* FormSetGuid,
   EFI_FORM_ID FormId, const EFI_SCREEN_DESCRIPTOR* ScreenDimensions, EFI_BROWSER_ACTION_REQUEST* ActionRequest);
  // RetrieveData TRUE reads the browser's values into ResultsData (a configuration string,
  // ResultsDataSize in CHAR16 units); FALSE writes ResultsData into them. VariableGuid and
  // VariableName null mean the store of the form being shown.
  EFI_STATUS(EFIAPI* BrowserCallback)
  (const EFI_FORM_BROWSER2_PROTOCOL* This, UINTN* ResultsDataSize, CHAR16* ResultsData, BOOLEAN RetrieveData,
   const EFI_GUID* VariableGuid, const CHAR16* VariableName);
};
static_assert(sizeof(EFI_FORM_BROWSER2_PROTOCOL) == 16);
