#include "boot/post/setup_pages.h"

#include <iterator>

#include "boot/post/post_hooks.h"
#include "core/forms/app_data.h"
#include "core/post/boot_flow.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/defaults.h"
#include "runtime/efi_globals.h"

MENU_TAB_ORDER_ENTRY* gMenuTabOrder = nullptr;
UINTN gMenuTabOrderCount = 0;
UINT8 gMenuTabOrderEnabled = 0;

namespace {

constexpr EFI_GUID kZeroGuid = {};
// The form set of other drivers' pages that the board shows as one of its own.
constexpr EFI_GUID DRIVER_PAGES_FORMSET_GUID = {
    0x941BC855, 0xBF7E, 0x4FCB, {0x88, 0x2F, 0x7A, 0xEA, 0xD1, 0x5C, 0x9D, 0x47}};

constexpr MENU_TAB_ORDER_ENTRY Row(const EFI_GUID& guid, UINT16 formId) { return {guid, formId, {}, 0}; }

// Pages that stand at the top level of the board's setup.
constexpr MENU_TAB_ORDER_ENTRY kTopLevelPages[] = {
    Row(SETUP_CORE_VENDOR_GUID, 0x2713), Row(SETUP_CORE_VENDOR_GUID, 0x2714), Row(SETUP_CORE_VENDOR_GUID, 0x2719),
    Row(SETUP_CORE_VENDOR_GUID, 0x271A), Row(SETUP_CORE_VENDOR_GUID, 0x271D), Row(SETUP_CORE_VENDOR_GUID, 0x271F),
    Row(SETUP_CORE_VENDOR_GUID, 0x2721), Row(SETUP_CORE_VENDOR_GUID, 0x2722), Row(kZeroGuid, 0),
};
// Pages that would hang under the other drivers' page but are shown as ordinary top-level ones.
constexpr MENU_TAB_ORDER_ENTRY kOrdinaryPages[] = {
    Row(SETUP_CORE_VENDOR_GUID, 0x2711),
    Row(SETUP_CORE_VENDOR_GUID, 0x2723),
    Row(DRIVER_PAGES_FORMSET_GUID, 0),
    Row(kZeroGuid, 0),
};
// This board keeps the menu tabs in the order of its pages.
constexpr MENU_TAB_ORDER_ENTRY kMenuTabOrderSource[] = {Row(kZeroGuid, 0)};

bool SameGuid(const EFI_GUID& a, const EFI_GUID& b) { return __builtin_memcmp(&a, &b, sizeof(a)) == 0; }
bool IsEnd(const MENU_TAB_ORDER_ENTRY& row) { return SameGuid(row.FormSetGuid, kZeroGuid); }
bool IsGroupHeader(const MENU_TAB_ORDER_ENTRY& row) { return SameGuid(row.FormSetGuid, MENU_TAB_GROUP_GUID); }

bool PageMatches(const SETUP_PAGE& page, const MENU_TAB_ORDER_ENTRY& row) {
  if (page.FormId != row.FormId || (row.HiiHandle && page.HiiHandle != row.HiiHandle)) return false;
  const auto* key = static_cast<const FORMSET_KEY*>(OffsetListEntry(gFormSetKeyList, page.FormSetKeyIndex));
  return key && SameGuid(key->FormSetGuid, row.FormSetGuid);
}

bool MatchesAny(const SETUP_PAGE& page, std::span<const MENU_TAB_ORDER_ENTRY> rows) {
  for (const MENU_TAB_ORDER_ENTRY& row : rows) {
    if (IsEnd(row)) return false;
    if (PageMatches(page, row)) return true;
  }
  return false;
}

// The built page list is the setup core's own pool block, which it lets its hooks adjust.
SETUP_PAGE* PageForUpdate(UINT32 pageNumber) {
  return const_cast<SETUP_PAGE*>(static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, pageNumber)));
}

void PatchPages() {
  for (UINT32 i = 1; i < OffsetListCount(gPageList); ++i) {
    SETUP_PAGE* page = PageForUpdate(i);
    if (!page) continue;
    if (MatchesAny(*page, kTopLevelPages)) page->ParentPageNumber = 0;
    if (MatchesAny(*page, kOrdinaryPages)) page->Flags = (page->Flags & ~PageFlag::Special) | PageFlag::TopLevel;
  }
}

// Copies the entries of the group whose header is source[0]; the count copied.
UINTN CopyGroup(std::span<const MENU_TAB_ORDER_ENTRY> source) {
  UINTN copied = 0;
  for (UINTN i = 1; i < source.size() && !IsEnd(source[i]) && !IsGroupHeader(source[i]); ++i)
    gMenuTabOrder[copied++] = source[i];
  return copied;
}

UINT32 StoredBootFlow() {
  UINT32 value = BootFlow::None;
  UINTN size = sizeof(value);
  if (EFI_ERROR(gRT->GetVariable(kBootFlowVariableName, &BOOT_FLOW_VARIABLE_GUID, nullptr, &size, &value)) ||
      size != sizeof(value))
    return BootFlow::None;
  return value;
}

}  // namespace

void BuildMenuTabOrder(std::span<const MENU_TAB_ORDER_ENTRY> source, UINT32 bootFlow) {
  if (gMenuTabOrder || source.empty() || IsEnd(source[0])) return;
  gMenuTabOrder = static_cast<MENU_TAB_ORDER_ENTRY*>(PoolAllocZeroed(source.size() * sizeof(MENU_TAB_ORDER_ENTRY)));
  if (!gMenuTabOrder || !IsGroupHeader(source[0])) return;
  const UINT16 groupFlow = source[0].FormId;
  UINTN copied = groupFlow == bootFlow ? CopyGroup(source) : 0;
  if (copied == 0 && bootFlow != BootFlow::None && groupFlow == BootFlow::None) copied = CopyGroup(source);
  gMenuTabOrderCount = copied;
  if (copied) gMenuTabOrderEnabled = 1;
}

UINTN PatchSetupPageLinks() {
  PatchPages();
  BuildMenuTabOrder(kMenuTabOrderSource, StoredBootFlow());
  return 0;
}

void LoadDefaultsHandler(void* defaults, UINT64) {
  VarCacheLoadDefaults(static_cast<const VAR_CACHE_ENTRY*>(defaults));
}
