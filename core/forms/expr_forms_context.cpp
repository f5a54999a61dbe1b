// The expression engine's view of the running driver: the finished page and control tables, the
// variable cache, the form sets' strings and the platform's Unicode collation.
#include "core/browser/questions.h"
#include "core/forms/app_tables.h"
#include "core/forms/expressions/expr_context.h"
#include "core/forms/expressions/expr_text_services.h"
#include "core/forms/ref_targets.h"
#include "core/forms/varstores.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"

namespace {

EFI_HII_HANDLE AsHandle(UINT64 hiiHandle) { return reinterpret_cast<EFI_HII_HANDLE>(hiiHandle); }

const SETUP_PAGE* PageAt(UINTN pageNumber) {
  return pageNumber <= 0xFFFFFFFF ? SetupPageAt(static_cast<UINT32>(pageNumber)) : nullptr;
}

const SETUP_CONTROL* ControlAt(UINT32 offset) {
  if (!gControlArea || offset > gControlAreaSize || gControlAreaSize - offset < sizeof(SETUP_CONTROL)) return nullptr;
  return reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
}

const EFI_GUID* PageFormSetGuid(const SETUP_PAGE* page) {
  const FORMSET_KEY* key = page ? FormSetKeyAt(page->FormSetKeyIndex) : nullptr;
  return key ? &key->FormSetGuid : nullptr;
}

const CHAR16* DriverDevicePathText(UINT64 hiiHandle) {
  EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
  const CHAR16* text = nullptr;
  if (EFI_ERROR(HiiHandleGetDevicePath(AsHandle(hiiHandle), &path))) return nullptr;
  if (EFI_ERROR(DevicePathToTextCached(path, &text))) return nullptr;
  return text;
}

EFI_STATUS GetValue(UINT32 variableIndex, UINTN offset, UINTN width, void* value) {
  return VarCacheGetValue(variableIndex, offset, width, value, 0);
}

CHAR16* LoadString(UINT64 hiiHandle, EFI_STRING_ID id) { return HiiLoadString(AsHandle(hiiHandle), id, nullptr); }

EFI_STRING_ID AddString(UINT64 hiiHandle, const CHAR16* text) {
  return HiiAddStringAllLanguages(AsHandle(hiiHandle), text);
}

EFI_STATUS LocateCollation(EFI_UNICODE_COLLATION_PROTOCOL** collation) {
  return gBS->LocateProtocol(&EFI_UNICODE_COLLATION_PROTOCOL2_GUID, nullptr, reinterpret_cast<void**>(collation));
}

EFI_STATUS FindVarStore(UINT16 varStoreId, const SETUP_CONTROL* control, UINT32* variableIndex) {
  return VarIndexFindByVarStoreId(varStoreId, control, variableIndex);
}

}  // namespace

const EXPR_CONTEXT gExprFormsContext = {
    PageAt,       ControlAt,  PageFormSetGuid, DriverDevicePathText, IfrGetStorageWidth, GetValue, VarCacheSetValue,
    FindVarStore, LoadString, AddString,       LocateCollation,
};
