// What the expression engine reads and writes outside itself: the forms tables, the variable
// cache, the HII strings and Unicode collation (the IFR itself it reads through the bounded
// readers of core/forms/ifr_bytes.h). gExprContext starts out at gExprFormsContext, which calls
// those modules; host tests and the fuzzer point it at tables of their own. While it is null
// every evaluation fails.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"
#include "uefi/protocol/unicode_collation.h"

// What AddString answers when the string cannot be made.
constexpr EFI_STRING_ID kExprNoStringId = 0xFFFF;

struct EXPR_CONTEXT {
  // The page of that number; null past the page list.
  const SETUP_PAGE* (*PageAt)(UINTN pageNumber);
  // The control record at that offset of the control area; null when none lies there.
  const SETUP_CONTROL* (*ControlAt)(UINT32 offset);
  // The GUID of the form set a page belongs to; null when the page names no key.
  const EFI_GUID* (*PageFormSetGuid)(const SETUP_PAGE* page);
  // The device path text of the driver that published a form set; null when it has none.
  // The text stays the context's.
  const CHAR16* (*DriverDevicePathText)(UINT64 hiiHandle);

  // The byte width of a question's value, by its opcode.
  UINT16 (*StorageWidth)(const UINT8* questionOpcode);

  // Variable cache: width bytes at offset of a variable, by variable index.
  EFI_STATUS (*GetValue)(UINT32 variableIndex, UINTN offset, UINTN width, void* value);
  EFI_STATUS (*SetValue)(UINT32 variableIndex, UINTN offset, UINTN width, const void* value);
  // The variable of a VarStoreId in the form set of the control.
  EFI_STATUS (*FindVarStore)(UINT16 varStoreId, const SETUP_CONTROL* control, UINT32* variableIndex);

  // The text of a string in a form set, as a pool string that the caller frees; null when
  // it has none.
  CHAR16* (*LoadString)(UINT64 hiiHandle, EFI_STRING_ID id);
  // The id of a new string in every language of the form set; 0xFFFF when it cannot be made.
  EFI_STRING_ID (*AddString)(UINT64 hiiHandle, const CHAR16* text);

  EFI_STATUS (*LocateCollation)(EFI_UNICODE_COLLATION_PROTOCOL** collation);
};

extern const EXPR_CONTEXT* gExprContext;
extern const EXPR_CONTEXT gExprFormsContext;
