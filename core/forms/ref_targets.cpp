#include "core/forms/ref_targets.h"

#include <cstring>
#include <unordered_map>

#include "core/forms/app_tables.h"
#include "core/forms/guid_hash.h"
#include "core/forms/ifr_bytes.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/device_path_to_text.h"

namespace {

constexpr UINTN kRef5Length = sizeof(EFI_IFR_REF5);
constexpr UINTN kRef3Length = sizeof(EFI_IFR_REF3);
constexpr UINTN kRef4Length = sizeof(EFI_IFR_REF4);

SETUP_PAGE* PageAt(UINTN pageNumber) {
  return const_cast<SETUP_PAGE*>(static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, pageNumber)));
}

SETUP_CONTROL* ControlOf(const SETUP_PAGE* page, UINTN position) {
  UINT32 offset;
  if (!PageControlOffset(page, position, &offset) || offset + sizeof(SETUP_CONTROL) > gControlAreaSize) return nullptr;
  return reinterpret_cast<SETUP_CONTROL*>(gControlArea + offset);
}

const EFI_GUID* PageFormSetGuid(const SETUP_PAGE* page) {
  const auto* key = static_cast<const FORMSET_KEY*>(OffsetListEntry(gFormSetKeyList, page->FormSetKeyIndex));
  return key ? &key->FormSetGuid : nullptr;
}

// (form-set GUID, FormId) -> first page, over the page list it was built for.
struct PAGE_KEY {
  EFI_GUID Guid;
  UINT16 FormId;
  bool operator==(const PAGE_KEY&) const = default;
};
struct PageKeyHash {
  UINTN operator()(const PAGE_KEY& key) const { return GuidHash{}(key.Guid) ^ key.FormId; }
};
std::unordered_map<PAGE_KEY, UINT16, PageKeyHash> gPageIndex;
const OFFSET_LIST* gPageIndexList = nullptr;
UINT32 gPageIndexCount = 0;

void IndexPages() {
  if (gPageIndexList == gPageList && gPageIndexCount == OffsetListCount(gPageList)) return;
  gPageIndex.clear();
  gPageIndexList = gPageList;
  gPageIndexCount = OffsetListCount(gPageList);
  for (UINT32 i = 0; i < gPageIndexCount; ++i) {
    const SETUP_PAGE* page = PageAt(i);
    if (const EFI_GUID* guid = page ? PageFormSetGuid(page) : nullptr) {
      gPageIndex.emplace(PAGE_KEY{*guid, page->FormId}, static_cast<UINT16>(i));
    }
  }
}

// Device path texts of the form sets' drivers, by HII handle.
std::unordered_map<UINT64, const CHAR16*> gDriverPathTexts;

const CHAR16* DriverPathText(UINT64 hiiHandle) {
  if (const auto known = gDriverPathTexts.find(hiiHandle); known != gDriverPathTexts.end()) return known->second;
  EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
  const CHAR16* text = nullptr;
  if (!EFI_ERROR(HiiHandleGetDevicePath(reinterpret_cast<EFI_HII_HANDLE>(hiiHandle), &path))) {
    DevicePathToTextCached(path, &text);
  }
  gDriverPathTexts.emplace(hiiHandle, text);
  return text;
}

bool SameText(const CHAR16* a, const CHAR16* b) {
  if (!a || !b) return false;
  for (; *a == *b; ++a, ++b) {
    if (*a == 0) return true;
  }
  return false;
}

// The first page whose form set's driver has this device path text (a string of the control's
// form set).
bool PageFindByDevicePath(const SETUP_CONTROL* control, EFI_STRING_ID pathId, UINT16* pageNumber) {
  PoolPtr<CHAR16> wanted(HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(control->HiiHandle), pathId, nullptr));
  if (!wanted) return false;
  for (UINT32 i = 0; i < OffsetListCount(gPageList); ++i) {
    const SETUP_PAGE* page = PageAt(i);
    if (!page || page->HiiHandle == kNoFormSetHandle || page->HiiHandle == kRemovedPageHandle) continue;
    if (!SameText(DriverPathText(page->HiiHandle), wanted.Get())) continue;
    *pageNumber = static_cast<UINT16>(i);
    return true;
  }
  return false;
}

bool PageHoldsQuestion(UINT16 pageNumber, UINT16 questionId) {
  const SETUP_PAGE* page = PageAt(pageNumber);
  for (UINTN k = 0; page && k < page->ControlCount; ++k) {
    const SETUP_CONTROL* control = ControlOf(page, k);
    if (control && control->Opcode && control->QuestionId == questionId) return true;
  }
  return false;
}

// REF5: the target is the question's value, here its standard default.
void ResolveByValue(const SETUP_PAGE* page, SETUP_CONTROL* control) {
  UINT16 target = 0;
  bool found = false;
  EFI_HII_REF ref{};
  if (control->RecordValueSize == sizeof(EFI_HII_REF)) {
    std::memcpy(&ref, ControlStandardDefault(control), sizeof(ref));
    if (ref.DevicePath != 0) {
      found = PageFindByDevicePath(control, ref.DevicePath, &target);
    } else if (ref.FormSetGuid != EFI_GUID{}) {
      found = !EFI_ERROR(PageFindByFormSet(ref.FormSetGuid, ref.FormId, &target));
    }
  }
  if (found && PageHoldsQuestion(target, ref.QuestionId)) {
    control->DestinationPage = target;
    control->DestinationQuestionId = ref.QuestionId;
  } else {
    control->DestinationPage = page->PageNumber;
    control->DestinationQuestionId = control->PromptId;
  }
}

}  // namespace

EFI_STATUS ControlResolveRefTarget(const SETUP_PAGE* page, SETUP_CONTROL* control) {
  const IFR_OPCODE op = IfrOpcodeAt(IfrBytesFrom(control->Opcode), 0);
  if (!op || op.OpCode != EFI_IFR_REF_OP) return EFI_SUCCESS;
  if (op.Length == kRef5Length) {
    ResolveByValue(page, control);
    return EFI_SUCCESS;
  }
  if (op.Length > sizeof(EFI_IFR_REF2) - 1)
    control->DestinationQuestionId = op.Field<UINT16>(offsetof(EFI_IFR_REF2, QuestionId));
  if (op.Length < kRef3Length) return EFI_SUCCESS;

  const auto formId = op.Field<UINT16>(offsetof(EFI_IFR_REF3, FormId));
  const auto formSetId = op.Field<EFI_GUID>(offsetof(EFI_IFR_REF3, FormSetId));
  UINT16 target = 0;
  if (formSetId != EFI_GUID{} && !EFI_ERROR(PageFindByFormSet(formSetId, formId, &target))) {
    control->DestinationPage = target;
    if (SETUP_PAGE* destination = PageAt(target)) destination->ParentPageNumber = page->PageNumber;
    return EFI_SUCCESS;
  }
  if (op.Length < kRef4Length) {
    const EFI_GUID* own = PageFormSetGuid(page);
    if (own && !EFI_ERROR(PageFindByFormSet(*own, formId, &target))) control->DestinationPage = target;
    return EFI_SUCCESS;
  }
  const auto pathId = op.Field<UINT16>(offsetof(EFI_IFR_REF4, DevicePath));
  control->DestinationPage = PageFindByDevicePath(control, pathId, &target) ? target : page->PageNumber;
  return EFI_SUCCESS;
}

EFI_STATUS ControlResolveAllRefTargets() {
  gDriverPathTexts.clear();
  for (UINT32 i = 0; i < OffsetListCount(gPageList); ++i) {
    const SETUP_PAGE* page = PageAt(i);
    for (UINTN k = 0; page && k < page->ControlCount; ++k) {
      if (SETUP_CONTROL* control = ControlOf(page, k)) ControlResolveRefTarget(page, control);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS PageFindByFormSet(const EFI_GUID& formSetGuid, UINT16 formId, UINT16* pageNumber) {
  IndexPages();
  const auto found = gPageIndex.find(PAGE_KEY{formSetGuid, formId});
  if (found == gPageIndex.end()) return EFI_INVALID_PARAMETER;
  *pageNumber = found->second;
  return EFI_SUCCESS;
}

EFI_STATUS HiiHandleGetDevicePath(EFI_HII_HANDLE handle, EFI_DEVICE_PATH_PROTOCOL** devicePath) {
  *devicePath = nullptr;
  if (!gHiiDatabase) return EFI_NOT_READY;
  EFI_HANDLE driver = nullptr;
  EFI_STATUS status = gHiiDatabase->GetPackageListHandle(gHiiDatabase, handle, &driver);
  if (EFI_ERROR(status)) return status;
  void* path = nullptr;
  status = gBS->HandleProtocol(driver, &EFI_DEVICE_PATH_PROTOCOL_GUID, &path);
  if (EFI_ERROR(status)) return status;
  *devicePath = static_cast<EFI_DEVICE_PATH_PROTOCOL*>(path);
  return EFI_SUCCESS;
}

EFI_STATUS DevicePathToTextCached(const EFI_DEVICE_PATH_PROTOCOL* devicePath, const CHAR16** text) {
  static std::unordered_map<const EFI_DEVICE_PATH_PROTOCOL*, CHAR16*> texts;
  *text = nullptr;
  if (!devicePath) return EFI_INVALID_PARAMETER;
  if (const auto known = texts.find(devicePath); known != texts.end()) {
    *text = known->second;
    return *text ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  void* protocol = nullptr;
  CHAR16* converted = nullptr;
  if (!EFI_ERROR(gBS->LocateProtocol(&EFI_DEVICE_PATH_TO_TEXT_PROTOCOL_GUID, nullptr, &protocol))) {
    converted =
        static_cast<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL*>(protocol)->ConvertDevicePathToText(devicePath, FALSE, FALSE);
  }
  texts.emplace(devicePath, converted);
  *text = converted;
  return converted ? EFI_SUCCESS : EFI_NOT_FOUND;
}
