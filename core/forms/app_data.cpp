#include "core/forms/app_data.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/browser/form_browser.h"
#include "core/browser/package_notify.h"
#include "core/browser/questions.h"
#include "core/forms/app_data_internal.h"
#include "core/forms/app_tables.h"
#include "core/forms/form_walker.h"
#include "core/forms/guid_hash.h"
#include "core/forms/ifr_bytes.h"
#include "core/forms/refresh_events.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"

namespace {

constexpr UINTN kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);
constexpr UINTN kListHeaderSize = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
constexpr UINTN kRefLength = sizeof(EFI_IFR_REF);
constexpr UINTN kFakeRefSlots = 9;
constexpr UINTN kExportFirstSize = 10;
constexpr UINTN kRootEntriesBeforeSpacer = 7;  // the eighth entry is preceded by a second spacer
constexpr UINT32 kDynamicPageCountIndex = 18;  // the cache entry that mirrors "DynamicPageCount"

// Compiled pages that the root page links to directly, when their form set is there.
struct ROOT_LINK_ROW {
  EFI_GUID FormSetGuid;
  UINT16 FormId;
  UINT8 Reserved[6];
  UINT64 HiiHandle;  // 0: any
};
static_assert(sizeof(ROOT_LINK_ROW) == 32);

constexpr ROOT_LINK_ROW gRootLinkPageTable[] = {
    {SETUP_CORE_VENDOR_GUID, 0x2713, {}, 0},
    {SETUP_CORE_VENDOR_GUID, 0x2714, {}, 0},
    {SETUP_CORE_VENDOR_GUID, 0x2719, {}, 0},
    {SETUP_CORE_VENDOR_GUID, 0x271A, {}, 0},
    {SETUP_CORE_VENDOR_GUID, 0x271D, {}, 0},
    {SETUP_CORE_VENDOR_GUID, 0x271F, {}, 0},
    {SETUP_CORE_VENDOR_GUID, 0x2721, {}, 0},
    {SETUP_CORE_VENDOR_GUID, 0x2722, {}, 0},
    {},
};

constexpr EFI_HII_DATABASE_NOTIFY_TYPE kNotifyTypes[kFormsNotifyCount] = {
    EFI_HII_DATABASE_NOTIFY_NEW_PACK, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, EFI_HII_DATABASE_NOTIFY_ADD_PACK};

FORMSET_ENTRY& StaticEntry() { return gFormSetTable[gFormSetCount - 1]; }
bool IsCollected(UINTN index) { return index + 1 < gFormSetCount; }

const SETUP_PAGE* StaticPage(UINTN index) {
  return static_cast<const SETUP_PAGE*>(OffsetListEntry(gStaticPageList, index));
}
const FORMSET_KEY* StaticKey(UINTN index) {
  return static_cast<const FORMSET_KEY*>(OffsetListEntry(gStaticFormSetKeyList, index));
}
const SETUP_CONTROL* StaticControl(UINT32 offset) {
  return reinterpret_cast<const SETUP_CONTROL*>(gStaticControlArea + offset);
}

UINTN FindEntryForStaticPage(const SETUP_PAGE* page) {
  const FORMSET_KEY* key = StaticKey(page->FormSetKeyIndex);
  if (!key) return gFormSetCount - 1;
  return FormSetFindForPage(key->FormSetGuid, key->Class, key->SubClass, page->FormId);
}

void WriteRef(UINT8* at, UINT16 prompt, UINT16 help) {
  EFI_IFR_REF ref{};
  SetIfrOpHeader(ref.Header, EFI_IFR_REF_OP, kRefLength, false);
  ref.Question.Header.Prompt = prompt;
  ref.Question.Header.Help = help;
  std::memcpy(at, &ref, sizeof(ref));
}

// ---- Collecting the form sets -----------------------------------------------------------------

EFI_STATUS RegisterNotifications() {
  for (UINTN i = 0; i < 3; ++i) {
    const EFI_STATUS status = gHiiDatabase->RegisterPackageNotify(
        gHiiDatabase, EFI_HII_PACKAGE_FORMS, nullptr, PackageNotifyCallback, kNotifyTypes[i], &gFormsNotifyHandles[i]);
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

// The first forms package of an exported list, when it begins with a FORM_SET.
bool FindFormsPackage(Bytes list, Bytes* package) {
  UINT32 listLength;
  std::memcpy(&listLength, list.data() + offsetof(EFI_HII_PACKAGE_LIST_HEADER, PackageLength), sizeof(listLength));
  if (listLength < list.size()) list = list.first(listLength);
  for (UINTN at = kListHeaderSize; list.size() - at >= kPackageHeaderSize;) {
    EFI_HII_PACKAGE_HEADER header;
    std::memcpy(&header, list.data() + at, sizeof(header));
    const UINT32 length = HiiPackageLength(header);
    if (header.Type == EFI_HII_PACKAGE_END || length < kPackageHeaderSize || length > list.size() - at) return false;
    if (header.Type == EFI_HII_PACKAGE_FORMS) {
      const IFR_OPCODE first = IfrOpcodeAt(list.subspan(at, length), kPackageHeaderSize);
      if (!first || first.OpCode != EFI_IFR_FORM_SET_OP) return false;
      *package = list.subspan(at, length);
      return true;
    }
    at += length;
  }
  return false;
}

const std::unordered_set<UINT16>& FormIdsOf(UINTN index) {
  if (gFormIdsByEntry.size() != gFormSetCount) gFormIdsByEntry.assign(gFormSetCount, {});
  std::unordered_set<UINT16>& formIds = gFormIdsByEntry[index];
  if (!formIds.empty()) return formIds;
  const Bytes package = gFormSetTable[index].PackageBytes();
  const UINTN end = IfrScopeEnd(package, kPackageHeaderSize);
  for (UINTN at = kPackageHeaderSize; at < end;) {
    const IFR_OPCODE op = IfrOpcodeAt(package, at);
    if (!op) break;
    if (op.OpCode == EFI_IFR_FORM_OP || op.OpCode == EFI_IFR_FORM_MAP_OP) {
      formIds.insert(op.Field<UINT16>(offsetof(EFI_IFR_FORM, FormId)));
    }
    at += op.Length;
  }
  return formIds;
}

// ---- Building from the compiled pages ----------------------------------------------------------

bool AllocateStaticPackage(UINTN staticPageCount) {
  gFakeRefs = static_cast<UINT8*>(PoolAllocZeroed(kFakeRefSlots * kRefLength));
  gStaticPackageSize = staticPageCount * kRefLength + kPackageHeaderSize + sizeof(EFI_IFR_FORM_SET);
  gStaticPackage = static_cast<UINT8*>(PoolAllocZeroed(gStaticPackageSize));
  if (!gFakeRefs || !gStaticPackage) return false;
  EFI_IFR_FORM_SET formSet{};
  SetIfrOpHeader(formSet.Header, EFI_IFR_FORM_SET_OP, sizeof(formSet), false);
  formSet.Guid = reinterpret_cast<const SETUP_DATA_HEADER*>(gStaticPageDataBase)->StaticFormSetGuid;
  std::memcpy(gStaticPackage + kPackageHeaderSize, &formSet, sizeof(formSet));
  gStaticPackageUsed = kPackageHeaderSize + sizeof(formSet);
  IfrBlockAdd(gFakeRefs, kFakeRefSlots * kRefLength);
  IfrBlockAdd(gStaticPackage, gStaticPackageSize);
  return true;
}

// A link of the root page to a compiled top-level page whose form set was collected: its REF in
// the static package, with the handle that the root page's control for it takes.
struct STATIC_LINK {
  UINT32 RefOffset;
  EFI_HII_HANDLE Handle;
};

void LinkStaticTopLevelPages(std::vector<STATIC_LINK>* links) {
  gRootEntryCount = 0;
  for (UINTN k = 1; k < OffsetListCount(gStaticPageList); ++k) {
    const SETUP_PAGE* page = StaticPage(k);
    if (page->ParentPageNumber != 0) continue;
    ++gRootEntryCount;
    const UINTN index = FindEntryForStaticPage(page);
    if (!IsCollected(index) || !gFormSetTable[index].Package) continue;
    const IFR_OPCODE formSet = IfrOpcodeAt(gFormSetTable[index].PackageBytes(), kPackageHeaderSize);
    WriteRef(gStaticPackage + gStaticPackageUsed, formSet.Field<UINT16>(offsetof(EFI_IFR_FORM_SET, FormSetTitle)),
             formSet.Field<UINT16>(offsetof(EFI_IFR_FORM_SET, Help)));
    links->push_back({static_cast<UINT32>(gStaticPackageUsed), gFormSetTable[index].HiiHandle});
    gStaticPackageUsed += kRefLength;
  }
}

EFI_STATUS AppendStaticTables() {
  for (UINTN i = 0; i < OffsetListCount(gStaticVariableList); ++i) {
    const EFI_STATUS status =
        VariableListAppend(*static_cast<const SETUP_VARIABLE*>(OffsetListEntry(gStaticVariableList, i)));
    if (EFI_ERROR(status)) return status;
  }
  for (UINTN i = 0; i < OffsetListCount(gStaticFormSetKeyList); ++i) {
    const EFI_STATUS status = FormSetKeyListAppend(*StaticKey(i));
    if (EFI_ERROR(status)) return status;
  }
  const UINTN pageCount = OffsetListCount(gStaticPageList);
  FreePoolAndClear(&gStaticFormSetGuids);
  gStaticFormSetGuidCount = 0;
  gStaticFormSetGuids = static_cast<EFI_GUID*>(PoolAllocZeroed((pageCount ? pageCount : 1) * sizeof(EFI_GUID)));
  if (!gStaticFormSetGuids) return EFI_OUT_OF_RESOURCES;
  for (UINTN j = 0; j < pageCount; ++j) {
    if (const FORMSET_KEY* key = StaticKey(StaticPage(j)->FormSetKeyIndex)) {
      gStaticFormSetGuids[gStaticFormSetGuidCount++] = key->FormSetGuid;
    }
  }
  return EFI_SUCCESS;
}

// The compiled pages of a collected form set stand only while its forms package is as long as
// the one they were compiled from.
bool FormSetChangedSinceCompiled(const FORMSET_ENTRY& entry) {
  const Bytes package = entry.PackageBytes();
  const IFR_OPCODE formSet = IfrOpcodeAt(package, kPackageHeaderSize);
  const auto guid = formSet.Field<EFI_GUID>(offsetof(EFI_IFR_FORM_SET, Guid));
  const UINTN slots = gFormSetPackageSizesSize / sizeof(FORMSET_PACKAGE_SIZE);
  for (UINTN k = 1; k < OffsetListCount(gStaticFormSetKeyList) && k - 1 < slots; ++k) {
    const FORMSET_KEY* key = StaticKey(k);
    if (key->FormSetGuid != guid || key->Class != entry.Class || key->SubClass != entry.SubClass) continue;
    if (gFormSetPackageSizes[k - 1].FormsPackageLength != package.size()) return true;
  }
  return false;
}

// A compiled control's IFR offsets, made pointers into the package that holds its opcodes. An
// offset that lies outside the package gives no pointer.
void RelocateOpcodes(SETUP_CONTROL* copy, Bytes package) {
  const auto opcodeOffset = reinterpret_cast<UINT64>(copy->Opcode);
  const auto conditionOffset = static_cast<INT64>(reinterpret_cast<UINT64>(copy->ConditionStart));
  const UINT8* opcode = opcodeOffset != 0 && opcodeOffset < package.size() ? package.data() + opcodeOffset : nullptr;
  const UINT64 conditionBase = opcode ? opcodeOffset : 0;
  const UINT64 condition = conditionBase + static_cast<UINT64>(conditionOffset);
  copy->Opcode = opcode;
  copy->ConditionStart = conditionOffset != 0 && condition < package.size() ? package.data() + condition : nullptr;
}

struct STATIC_PAGE_PLACEMENT {
  EFI_HII_HANDLE Handle;
  Bytes Package;
  bool IsRoot;
  const std::vector<STATIC_LINK>* Links;
};

EFI_STATUS CopyStaticControl(const SETUP_CONTROL* source, const STATIC_PAGE_PLACEMENT& place, PAGE_BUFFER* page) {
  const UINTN size = SetupControlSize(*source);
  PoolPtr<SETUP_CONTROL> copy(static_cast<SETUP_CONTROL*>(PoolDuplicate(source, size)));
  if (!copy) return EFI_OUT_OF_RESOURCES;
  const auto storedOpcodeOffset = reinterpret_cast<UINT64>(source->Opcode);
  const auto handle = reinterpret_cast<UINT64>(place.Handle);
  if (handle != 0) {
    copy->HiiHandle = handle;
    RelocateOpcodes(copy.Get(), place.Package);
    const IFR_OPCODE op = IfrOpcodeAt(IfrBytesFrom(copy->Opcode), 0);
    if ((copy->Flags & CF_REFRESH_EVENT_GROUP) && op) {
      // The REFRESH_ID in the question's scope names the group.
      for (UINTN at = op.Length; at < IfrScopeEnd(IfrBytesFrom(op.Data), 0);) {
        const IFR_OPCODE inner = IfrOpcodeAt(IfrBytesFrom(op.Data), at);
        if (!inner) break;
        if (inner.OpCode == EFI_IFR_REFRESH_ID_OP) {
          gRefreshGroupGuid = inner.Field<EFI_GUID>(offsetof(EFI_IFR_REFRESH_ID, RefreshEventGroupId));
          QuestionRefreshEventCreate(copy.Get());
          break;
        }
        at += inner.Length;
      }
    }
    if (op && op.OpCode == EFI_IFR_CHECKBOX_OP) {
      copy->Type = IfrCheckboxControlType(copy->Opcode);
    }
    SETUP_VARIABLE* variable = WorkingVariable(copy->VariableIndex);
    if (variable && variable->HiiHandle == kNoFormSetHandle) variable->HiiHandle = handle;
  }
  if (place.IsRoot && !place.Links->empty()) {
    copy->Flags &= ~CF_DISPLAYABLE;
    for (const STATIC_LINK& link : *place.Links) {
      if (link.RefOffset != storedOpcodeOffset) continue;
      copy->Opcode = gStaticPackage + link.RefOffset;
      copy->HiiHandle = reinterpret_cast<UINT64>(link.Handle);
    }
    if (copy->Type == CTRL_NONE) copy->HiiHandle = reinterpret_cast<UINT64>(place.Links->back().Handle);
  }
  UINT32 offset = 0;
  EFI_STATUS status = ControlAreaAppend(copy.Get(), size, &offset);
  if (!EFI_ERROR(status))
    status = OffsetListAppend(&page->Record, &page->Capacity, &page->Used, &offset, sizeof(offset));
  return status;
}

// The fake REF that a root-page link to a compiled page shows: the page's title.
const UINT8* NextFakeRef(UINT16 title) {
  if (gFakeRefsUsed + kRefLength > kFakeRefSlots * kRefLength) return nullptr;
  UINT8* ref = gFakeRefs + gFakeRefsUsed;
  WriteRef(ref, title, 0);
  gFakeRefsUsed += kRefLength;
  return ref;
}

void LinkFromRootWhenListed(const SETUP_PAGE* page, UINT16 pageNumber) {
  const FORMSET_KEY* key =
      static_cast<const FORMSET_KEY*>(OffsetListEntry(gStaticFormSetKeyList, page->FormSetKeyIndex));
  if (!key) return;
  for (const ROOT_LINK_ROW& row : gRootLinkPageTable) {
    if (row.FormId != page->FormId || (row.HiiHandle != 0 && row.HiiHandle != page->HiiHandle) ||
        row.FormSetGuid != key->FormSetGuid) {
      continue;
    }
    if (const UINT8* ref = NextFakeRef(page->TitleId)) {
      RootPageAddLink(CTRL_SUBMENU, page->HiiHandle, pageNumber, CF_DISPLAYABLE, ref);
    }
    return;
  }
}

UINT16 FindDynamicParentPage() {
  for (UINTN j = 0; j < OffsetListCount(gStaticPageList); ++j) {
    const SETUP_PAGE* page = StaticPage(j);
    for (UINTN k = 0; k < page->ControlCount; ++k) {
      UINT32 offset;
      if (PageControlOffset(page, k, &offset) && ControlType(*StaticControl(offset)) == CTRL_MENU_BAR) {
        return static_cast<UINT16>(j);
      }
    }
  }
  return 0;
}

// One compiled page into the working tables, unless its form set changed since it was compiled.
EFI_STATUS PlaceStaticPage(UINTN j, const std::vector<STATIC_LINK>& links) {
  const SETUP_PAGE* source = StaticPage(j);
  STATIC_PAGE_PLACEMENT place{nullptr, {}, j == 0, &links};
  if (j == 0) {
    place.Handle = StaticEntry().HiiHandle;
    place.Package = StaticEntry().PackageBytes();
  } else {
    const UINTN index = FindEntryForStaticPage(source);
    if (IsCollected(index)) {
      FORMSET_ENTRY& entry = gFormSetTable[index];
      if (FormSetChangedSinceCompiled(entry)) {
        if (!entry.Parsed) IfrParseFormSet(&entry);
        return EFI_SUCCESS;
      }
      entry.Parsed = TRUE;
      place.Handle = entry.HiiHandle;
      place.Package = entry.PackageBytes();
    }
  }

  SETUP_PAGE header = *source;
  header.ControlCount = 0;
  header.HiiHandle = reinterpret_cast<UINT64>(place.Handle);
  PAGE_BUFFER page{};
  PAGE_BUFFER_OWNER owner{page};
  EFI_STATUS status = OffsetListAppend(&page.Record, &page.Capacity, &page.Used, &header, sizeof(header));
  for (UINTN k = 0; !EFI_ERROR(status) && k < source->ControlCount; ++k) {
    UINT32 offset;
    if (PageControlOffset(source, k, &offset)) status = CopyStaticControl(StaticControl(offset), place, &page);
  }
  if (EFI_ERROR(status)) return status;
  if (source->ControlCount == 0) {
    const SETUP_CONTROL* first = StaticControl(0);
    UINT32 ignored;
    status = ControlAreaAppend(first, sizeof(SETUP_CONTROL) + 2u * first->RecordValueSize, &ignored);
    if (EFI_ERROR(status)) return status;
  }
  if (j == 0) return RootPageSet(PageBufferHeader(page), page.Used);
  const auto pageNumber = static_cast<UINT16>(WorkingPageCount());
  status = PageDataAppend(PageBufferHeader(page), page.Used);
  if (!EFI_ERROR(status)) LinkFromRootWhenListed(PageBufferHeader(page), pageNumber);
  return status;
}

// The GUID of an entry's form set, for the log; zero when its package holds none.
EFI_GUID EntryFormSetGuid(const FORMSET_ENTRY& entry) {
  const IFR_OPCODE formSet = IfrOpcodeAt(entry.PackageBytes(), kPackageHeaderSize);
  if (!formSet || formSet.OpCode != EFI_IFR_FORM_SET_OP) return EFI_GUID{};
  return formSet.Field<EFI_GUID>(offsetof(EFI_IFR_FORM_SET, Guid));
}

// The title of an entry's form set in the current language, as a pool string; null when none.
CHAR16* EntryFormSetTitle(const FORMSET_ENTRY& entry) {
  const IFR_OPCODE formSet = IfrOpcodeAt(entry.PackageBytes(), kPackageHeaderSize);
  if (!formSet || formSet.OpCode != EFI_IFR_FORM_SET_OP) return nullptr;
  return HiiLoadString(entry.HiiHandle, formSet.Field<UINT16>(offsetof(EFI_IFR_FORM_SET, FormSetTitle)), nullptr);
}

void LogParse(const FORMSET_ENTRY& entry, EFI_STATUS status, UINTN pages) {
  const EFI_GUID guid = EntryFormSetGuid(entry);
  const PoolPtr<CHAR16> title(EntryFormSetTitle(entry));
  const CHAR16* shown = title ? title.Get() : u"";
  if (status == EFI_SUCCESS) {
    DebugPrint(DebugLevel::Info, "forms: parsed form set %g \"%s\" (%u pages)\n", &guid, shown,
               static_cast<UINT32>(pages));
  } else if (status == EFI_ABORTED) {
    DebugPrint(DebugLevel::Info, "forms: passed over form set %g \"%s\"\n", &guid, shown);
  } else {
    DebugPrint(DebugLevel::Warn, "forms: form set %g \"%s\" failed: %r\n", &guid, shown, status);
  }
}

// Parses every collected form set that no compiled page stands for. A form set that is not of an
// accepted class is passed over; one whose IFR is unreadable fails alone and is named in the log.
void ParseCollectedFormSets() {
  gDynamicPageCount = 0;
  UINTN collected = 0;
  UINTN passedOver = 0;
  UINTN failed = 0;
  for (UINTN i = 0; IsCollected(i); ++i) {
    ++collected;
    FORMSET_ENTRY& entry = gFormSetTable[i];
    if (entry.Parsed) continue;
    const UINTN pagesBefore = WorkingPageCount();
    const EFI_STATUS status = IfrParseFormSet(&entry);
    LogParse(entry, status, WorkingPageCount() - pagesBefore);
    if (status == EFI_SUCCESS) {
      ++gDynamicPageCount;
    } else if (status == EFI_ABORTED) {
      ++passedOver;
    } else {
      ++failed;
    }
  }
  DebugPrint(DebugLevel::Info, "forms: %u form sets collected, %u parsed, %u passed over, %u failed\n",
             static_cast<UINT32>(collected), static_cast<UINT32>(gDynamicPageCount), static_cast<UINT32>(passedOver),
             static_cast<UINT32>(failed));
  WriteDynamicPageCount();
}

}  // namespace

// ---- Interface ---------------------------------------------------------------------------------

EFI_STATUS AppDataBuild() {
  if (AppTablesInUse()) AppDataFree();
  // The compiled pages are the frame of every build: without the setup data there is none.
  if (!gStaticPageDataBase || !gStaticPageList) return EFI_NOT_READY;
  EFI_STATUS status = HiiLocateProtocols();
  if (EFI_ERROR(status)) return status;
  status = RegisterNotifications();
  if (EFI_ERROR(status)) return status;
  status = AppDataCollectHandles();
  if (EFI_ERROR(status)) return status;

  const UINTN staticPageCount = OffsetListCount(gStaticPageList);
  if (!AllocateStaticPackage(staticPageCount)) return EFI_OUT_OF_RESOURCES;
  SetEntryPackage(StaticEntry(), gStaticPackage, gStaticPackageSize);
  std::vector<STATIC_LINK> links;
  LinkStaticTopLevelPages(&links);
  StaticEntry().HiiHandle = gFormSetTable[0].HiiHandle;
  status = AppendStaticTables();
  if (EFI_ERROR(status)) return status;
  gDynamicParentPage = FindDynamicParentPage();

  for (UINTN j = 0; j < staticPageCount; ++j) {
    status = PlaceStaticPage(j, links);
    if (EFI_ERROR(status)) return status;
  }

  ParseCollectedFormSets();

  status = FormSetKeyListFinish();
  if (!EFI_ERROR(status)) status = VariableListFinish();
  if (EFI_ERROR(status)) return status;
  return PageListFinish();
}

EFI_HII_HANDLE* HiiListAllPackageLists(UINTN* count) {
  *count = 0;
  if (!gHiiDatabase) return nullptr;
  UINTN size = 0;
  EFI_STATUS status = gHiiDatabase->ListPackageLists(gHiiDatabase, EFI_HII_PACKAGE_TYPE_ALL, nullptr, &size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || size == 0) return nullptr;
  auto* handles = static_cast<EFI_HII_HANDLE*>(PoolAllocZeroed(size));
  if (!handles) return nullptr;
  status = gHiiDatabase->ListPackageLists(gHiiDatabase, EFI_HII_PACKAGE_TYPE_ALL, nullptr, &size, handles);
  if (EFI_ERROR(status)) {
    FreePool(handles);
    return nullptr;
  }
  *count = size / sizeof(EFI_HII_HANDLE);
  return handles;
}

UINT8* IfrExportFormPackage(EFI_HII_HANDLE handle, UINT64* listSize, UINT64* packageLength) {
  if (listSize) *listSize = 0;
  if (packageLength) *packageLength = 0;
  if (!gHiiDatabase) return nullptr;
  UINTN size = kExportFirstSize;
  PoolPtr<UINT8> list(static_cast<UINT8*>(PoolAllocZeroed(size)));
  if (!list) return nullptr;
  auto* header = reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(list.Get());
  EFI_STATUS status = gHiiDatabase->ExportPackageLists(gHiiDatabase, handle, &size, header);
  if (status == EFI_BUFFER_TOO_SMALL) {
    list.Reset(static_cast<UINT8*>(PoolAllocZeroed(size)));
    if (!list) return nullptr;
    header = reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(list.Get());
    status = gHiiDatabase->ExportPackageLists(gHiiDatabase, handle, &size, header);
  }
  if (EFI_ERROR(status) || size <= kListHeaderSize) return nullptr;
  if (listSize) *listSize = size;
  Bytes package;
  if (!FindFormsPackage(Bytes(list.Get(), size), &package)) return nullptr;
  auto* copy = static_cast<UINT8*>(PoolDuplicate(package.data(), package.size()));
  if (copy && packageLength) *packageLength = package.size();
  return copy;
}

EFI_STATUS AppDataCollectHandles() {
  UINTN count = 0;
  PoolPtr<EFI_HII_HANDLE> all;
  const EFI_HII_HANDLE* candidates = gSendFormHandles;
  if (candidates) {
    count = gSendFormHandleCount;
  } else {
    all.Reset(HiiListAllPackageLists(&count));
    candidates = all.Get();
  }
  struct EXPORTED {
    EFI_HII_HANDLE Handle;
    UINT8* Package;
    UINT64 ListSize;
    UINT64 Length;
  };
  std::vector<EXPORTED> kept;
  for (UINTN i = 0; i < count; ++i) {
    EXPORTED exported{candidates[i], nullptr, 0, 0};
    exported.Package = IfrExportFormPackage(exported.Handle, &exported.ListSize, &exported.Length);
    if (exported.Package) kept.push_back(exported);
  }
  gFormSetCount = kept.size() + 1;
  gFormSetHandles = static_cast<EFI_HII_HANDLE*>(PoolAllocZeroed(gFormSetCount * sizeof(EFI_HII_HANDLE)));
  gFormSetTable = static_cast<FORMSET_ENTRY*>(PoolAllocZeroed(gFormSetCount * sizeof(FORMSET_ENTRY)));
  if (!gFormSetHandles || !gFormSetTable) {
    for (EXPORTED& exported : kept) FreePool(exported.Package);
    FreePoolAndClear(&gFormSetHandles);
    FreePoolAndClear(&gFormSetTable);
    gFormSetCount = 0;
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN i = 0; i < kept.size(); ++i) {
    gFormSetHandles[i] = kept[i].Handle;
    FORMSET_ENTRY& entry = gFormSetTable[i];
    SetEntryPackage(entry, kept[i].Package, kept[i].Length);
    entry.HiiHandle = kept[i].Handle;
    entry.PackageListSize = kept[i].ListSize;
    IfrReadFormSetClass(&entry);
  }
  return EFI_SUCCESS;
}

UINTN FormSetFindForPage(const EFI_GUID& formSetGuid, UINT16 formSetClass, UINT16 subClass, UINT16 formId) {
  for (UINTN i = 0; IsCollected(i); ++i) {
    const FORMSET_ENTRY& entry = gFormSetTable[i];
    const Bytes package = entry.PackageBytes();
    if (package.size() <= kPackageHeaderSize || entry.Class != formSetClass || entry.SubClass != subClass) continue;
    const IFR_OPCODE formSet = IfrOpcodeAt(package, kPackageHeaderSize);
    if (formSet.Field<EFI_GUID>(offsetof(EFI_IFR_FORM_SET, Guid)) != formSetGuid) continue;
    if (FormIdsOf(i).count(formId)) return i;
  }
  return gFormSetCount - 1;
}

EFI_STATUS RootPageAddLink(UINT16 type, UINT64 hiiHandle, UINT16 destination, UINT32 flags, const UINT8* opcode) {
  SETUP_CONTROL link{};
  link.HiiHandle = hiiHandle;
  link.Type = type;
  link.DestinationPage = destination;
  link.Flags = flags;
  link.Opcode = opcode;
  UINT32 offset = 0;
  EFI_STATUS status = ControlAreaAppend(&link, sizeof(link), &offset);
  if (!EFI_ERROR(status)) status = RootPageAppendOffset(0);
  if (!EFI_ERROR(status) && gRootEntryCount == kRootEntriesBeforeSpacer) status = RootPageAppendOffset(0);
  if (!EFI_ERROR(status)) status = RootPageAppendOffset(offset);
  if (!EFI_ERROR(status)) ++gRootEntryCount;
  return status;
}

EFI_STATUS WriteDynamicPageCount() {
  const EFI_STATUS status =
      gRT->SetVariable(u"DynamicPageCount", &DYNAMIC_PAGE_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                       sizeof(gDynamicPageCount), &gDynamicPageCount);
  VarCacheReloadVariable(kDynamicPageCountIndex);
  return status;
}
