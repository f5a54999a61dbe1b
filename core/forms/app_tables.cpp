#include "core/forms/app_tables.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/browser/package_notify.h"
#include "core/forms/app_data.h"
#include "core/forms/guid_hash.h"
#include "core/forms/ref_targets.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"

UINT8* gControlArea = nullptr;
UINTN gControlAreaSize = 0;
PAGE_BUFFER gRootPage = {};

namespace {

constexpr UINTN kRecordAlignment = 8;
constexpr UINTN kMaxSupportedVariables = 299;
constexpr UINTN kFirstGrowth = 128;

constexpr UINTN AlignUp(UINTN value) { return (value + kRecordAlignment - 1) & ~(kRecordAlignment - 1); }

// A pool buffer that grows to at least twice its size, so appends cost amortised constant time.
struct WORK_BUFFER {
  UINT8* Data = nullptr;
  UINTN Used = 0;
  UINTN Capacity = 0;

  bool Reserve(UINTN extra) {
    if (extra > ~UINTN{0} - Used) return false;
    if (Used + extra <= Capacity) return true;
    UINTN capacity = Capacity < kFirstGrowth ? kFirstGrowth : Capacity;
    while (capacity < Used + extra) capacity *= 2;
    auto* grown = static_cast<UINT8*>(MemReallocate(Data, Used, capacity));
    if (!grown) return false;
    Data = grown;
    Capacity = capacity;
    return true;
  }
  bool Append(const void* bytes, UINTN size) {
    if (size == 0) return true;
    if (!Reserve(size)) return false;
    std::memcpy(Data + Used, bytes, size);
    Used += size;
    return true;
  }
  bool AppendOffset(UINT32 offset) { return Append(&offset, sizeof(offset)); }
  UINTN OffsetCount() const { return Used / sizeof(UINT32); }
  UINT32 OffsetAt(UINTN index) const {
    UINT32 offset;
    std::memcpy(&offset, Data + index * sizeof(UINT32), sizeof(offset));
    return offset;
  }
  void SetOffset(UINTN index, UINT32 offset) { std::memcpy(Data + index * sizeof(UINT32), &offset, sizeof(offset)); }
  void Free() {
    FreePool(Data);
    *this = {};
  }
};

// One list under construction: its offsets and its records.
struct WORK_LIST {
  WORK_BUFFER Offsets;
  WORK_BUFFER Records;
};

WORK_LIST gPages;      // offset entry 0 stands for the root page
WORK_LIST gVariables;  // records 128 bytes each
WORK_LIST gKeys;       // records 20 bytes each, contiguous: gFormSetKeys is an array
UINTN gControlAreaCapacity = 0;

UINT8* gPageBlock = nullptr;
UINT8* gVariableBlock = nullptr;
UINT8* gKeyBlock = nullptr;

// Look-up tables over the working lists; rebuilt whenever they lag behind the list.
struct KeyHash {
  UINTN operator()(const FORMSET_KEY& key) const {
    return GuidHash{}(key.FormSetGuid) ^ (UINTN{key.Class} << 16 | key.SubClass);
  }
};
struct KeyEqual {
  bool operator()(const FORMSET_KEY& a, const FORMSET_KEY& b) const {
    return a.FormSetGuid == b.FormSetGuid && a.Class == b.Class && a.SubClass == b.SubClass;
  }
};
std::unordered_map<FORMSET_KEY, UINT16, KeyHash, KeyEqual> gKeyIndex;
std::unordered_map<EFI_GUID, std::vector<UINT32>, GuidHash> gVariablesByGuid;
UINTN gVariablesIndexed = 0;

const FORMSET_KEY* KeyRecord(UINTN index) {
  return reinterpret_cast<const FORMSET_KEY*>(gKeys.Records.Data + gKeys.Offsets.OffsetAt(index));
}

void IndexVariables() {
  if (gVariablesIndexed > WorkingVariableCount()) {
    gVariablesByGuid.clear();
    gVariablesIndexed = 0;
  }
  for (; gVariablesIndexed < WorkingVariableCount(); ++gVariablesIndexed) {
    gVariablesByGuid[WorkingVariable(gVariablesIndexed)->Guid].push_back(static_cast<UINT32>(gVariablesIndexed));
  }
}

bool StartPageList() {
  return gPages.Offsets.Used != 0 || gPages.Offsets.AppendOffset(0);  // entry 0: the root page
}

// One block: the OFFSET_LIST of the working offsets, padded to 8 bytes, then the records. Every
// offset is moved past the list (and past `extra` bytes placed between list and records).
UINT8* JoinList(const WORK_LIST& list, const void* extra, UINTN extraSize, UINTN* headerSize) {
  const UINTN count = list.Offsets.OffsetCount();
  *headerSize = AlignUp(OffsetListHeaderSize(count));
  const UINTN extraPadded = AlignUp(extraSize);
  auto* block = static_cast<UINT8*>(PoolAllocZeroed(*headerSize + extraPadded + list.Records.Used));
  if (!block) return nullptr;
  const auto count32 = static_cast<UINT32>(count);
  std::memcpy(block, &count32, sizeof(count32));
  for (UINTN i = 0; i < count; ++i) {
    const auto offset = static_cast<UINT32>(list.Offsets.OffsetAt(i) + *headerSize + extraPadded);
    std::memcpy(block + OffsetListHeaderSize(i), &offset, sizeof(offset));
  }
  if (extraSize) std::memcpy(block + *headerSize, extra, extraSize);
  if (list.Records.Used) std::memcpy(block + *headerSize + extraPadded, list.Records.Data, list.Records.Used);
  return block;
}

// The working list again from a finished block whose records follow its list at recordsAt.
bool ReopenList(WORK_LIST& list, const UINT8* block, UINTN recordsAt, UINTN blockSize, UINTN firstEntry) {
  list.Offsets.Free();
  list.Records.Free();
  if (!block) return true;
  UINT32 count;
  std::memcpy(&count, block, sizeof(count));
  for (UINTN i = firstEntry; i < count; ++i) {
    UINT32 offset;
    std::memcpy(&offset, block + OffsetListHeaderSize(i), sizeof(offset));
    if (!list.Offsets.AppendOffset(static_cast<UINT32>(offset - recordsAt))) return false;
  }
  return list.Records.Append(block + recordsAt, blockSize - recordsAt);
}

UINTN gPageBlockSize = 0;
UINTN gVariableBlockSize = 0;
UINTN gKeyBlockSize = 0;
UINTN gPageBlockRootAt = 0;  // offset of the root page in the page block
UINTN gPageBlockDataAt = 0;  // offset of the first other page

bool ControlIsFreeSlot(UINTN offset, UINTN size) {
  const auto* control = reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
  return control->HiiHandle == kNoFormSetHandle && SetupControlSize(*control) == size;
}

// While a removed form set's records wait for reuse: the first free record of this size.
bool FindFreeControlSlot(UINTN size, UINT32* offset) {
  for (UINTN at = 0; at + sizeof(SETUP_CONTROL) <= gControlAreaSize;) {
    const UINTN recordSize = SetupControlSize(*reinterpret_cast<const SETUP_CONTROL*>(gControlArea + at));
    if (at != 0 && ControlIsFreeSlot(at, size)) {
      *offset = static_cast<UINT32>(at);
      return true;
    }
    at += AlignUp(recordSize);
  }
  return false;
}

}  // namespace

PAGE_BUFFER_OWNER::~PAGE_BUFFER_OWNER() { FreePoolAndClear(&Page.Record); }

// ---- Appends --------------------------------------------------------------------------------------

EFI_STATUS OffsetListAppend(UINT8** buffer, UINTN* capacity, UINTN* used, const void* data, UINTN size) {
  WORK_BUFFER work{*buffer, *used, *capacity};
  if (!work.Data) {
    if (size < sizeof(SETUP_PAGE)) return EFI_INVALID_PARAMETER;
    if (!work.Append(data, size)) return EFI_OUT_OF_RESOURCES;
    if (reinterpret_cast<const SETUP_PAGE*>(work.Data)->ControlCount == 0) work.Used = sizeof(SETUP_PAGE);
  } else {
    if (!work.Append(data, size)) return EFI_OUT_OF_RESOURCES;
    ++reinterpret_cast<SETUP_PAGE*>(work.Data)->ControlCount;
  }
  *buffer = work.Data;
  *used = work.Used;
  *capacity = work.Capacity;
  return EFI_SUCCESS;
}

EFI_STATUS VariableListAppend(const SETUP_VARIABLE& record) {
  const auto offset = static_cast<UINT32>(gVariables.Records.Used);
  if (!gVariables.Records.Reserve(sizeof(record)) || !gVariables.Offsets.Reserve(sizeof(UINT32))) {
    return EFI_OUT_OF_RESOURCES;
  }
  gVariables.Records.Append(&record, sizeof(record));
  gVariables.Offsets.AppendOffset(offset);
  if (WorkingVariableCount() > kMaxSupportedVariables) {
    ShowUnrecoverableError(u"Reached Lume Maximum supported variables");
  }
  return EFI_SUCCESS;
}

EFI_STATUS FormSetKeyListAppend(const FORMSET_KEY& record) {
  const auto offset = static_cast<UINT32>(gKeys.Records.Used);
  if (!gKeys.Records.Reserve(sizeof(record)) || !gKeys.Offsets.Reserve(sizeof(UINT32))) return EFI_OUT_OF_RESOURCES;
  gKeys.Records.Append(&record, sizeof(record));
  gKeys.Offsets.AppendOffset(offset);
  return EFI_SUCCESS;
}

UINT16 FormSetKeyFindOrAdd(const EFI_GUID& guid, UINT16 formSetClass, UINT16 subClass) {
  const UINTN count = gKeys.Offsets.OffsetCount();
  if (gKeyIndex.size() > count) gKeyIndex.clear();
  for (UINTN i = gKeyIndex.size(); i < count; ++i) gKeyIndex.emplace(*KeyRecord(i), static_cast<UINT16>(i));
  const FORMSET_KEY key{guid, formSetClass, subClass};
  if (const auto found = gKeyIndex.find(key); found != gKeyIndex.end()) return found->second;
  if (EFI_ERROR(FormSetKeyListAppend(key))) return 0xFFFF;
  return static_cast<UINT16>(count);
}

EFI_STATUS PageDataAppend(const SETUP_PAGE* page, UINTN size) {
  if (gDynamicUpdatePending && PageSlotReuse(page, size) != EFI_UNSUPPORTED) return EFI_SUCCESS;
  const UINTN at = gPages.Records.Used;
  if (!StartPageList() || !gPages.Records.Reserve(AlignUp(size)) || !gPages.Offsets.Reserve(sizeof(UINT32))) {
    return EFI_OUT_OF_RESOURCES;
  }
  gPages.Records.Append(page, size);
  gPages.Records.Used = at + AlignUp(size);
  std::memset(gPages.Records.Data + at + size, 0, AlignUp(size) - size);
  gPages.Offsets.AppendOffset(static_cast<UINT32>(at));
  return EFI_SUCCESS;
}

EFI_STATUS ControlAreaAppend(const void* record, UINTN size, UINT32* offset) {
  if (gDynamicUpdatePending && FindFreeControlSlot(size, offset)) {
    std::memcpy(gControlArea + *offset, record, size);
    return EFI_SUCCESS;
  }
  WORK_BUFFER area{gControlArea, gControlAreaSize, gControlAreaCapacity};
  const UINTN at = AlignUp(area.Used);
  if (!area.Reserve(at - area.Used + size)) return EFI_OUT_OF_RESOURCES;
  std::memset(area.Data + area.Used, 0, at - area.Used);
  std::memcpy(area.Data + at, record, size);
  area.Used = at + size;
  gControlArea = area.Data;
  gControlAreaSize = area.Used;
  gControlAreaCapacity = area.Capacity;
  *offset = static_cast<UINT32>(at);
  return EFI_SUCCESS;
}

// ---- The tables under construction ----------------------------------------------------------------

UINTN WorkingVariableCount() { return gVariables.Offsets.OffsetCount(); }

SETUP_VARIABLE* WorkingVariable(UINTN index) {
  if (index >= WorkingVariableCount()) return nullptr;
  return reinterpret_cast<SETUP_VARIABLE*>(gVariables.Records.Data + gVariables.Offsets.OffsetAt(index));
}

VARIABLE_INDEX_RANGE WorkingVariablesWithGuid(const EFI_GUID& guid) {
  IndexVariables();
  const auto found = gVariablesByGuid.find(guid);
  if (found == gVariablesByGuid.end()) return {nullptr, 0};
  return {found->second.data(), found->second.size()};
}

UINTN WorkingPageCount() { return gPages.Offsets.Used ? gPages.Offsets.OffsetCount() : 1; }

SETUP_PAGE* WorkingPageForUpdate(UINTN pageNumber) {
  if (pageNumber == 0 || pageNumber >= gPages.Offsets.OffsetCount()) return nullptr;
  return reinterpret_cast<SETUP_PAGE*>(gPages.Records.Data + gPages.Offsets.OffsetAt(pageNumber));
}

const SETUP_PAGE* WorkingPage(UINTN pageNumber) { return WorkingPageForUpdate(pageNumber); }

EFI_STATUS RootPageSet(const SETUP_PAGE* page, UINTN size) {
  FreePoolAndClear(&gRootPage.Record);
  gRootPage = {};
  return OffsetListAppend(&gRootPage.Record, &gRootPage.Capacity, &gRootPage.Used, page, size);
}

EFI_STATUS RootPageAppendOffset(UINT32 controlOffset) {
  if (!gRootPage.Record) {
    const SETUP_PAGE empty{};
    const EFI_STATUS status = RootPageSet(&empty, sizeof(empty));
    if (EFI_ERROR(status)) return status;
  }
  return OffsetListAppend(&gRootPage.Record, &gRootPage.Capacity, &gRootPage.Used, &controlOffset,
                          sizeof(controlOffset));
}

bool AppTablesInUse() { return gPages.Offsets.Used || gRootPage.Used || gPages.Records.Used || gPageBlock; }

// ---- Finishes -------------------------------------------------------------------------------------

EFI_STATUS FormSetKeyListFinish() {
  UINTN headerSize = 0;
  UINT8* block = nullptr;
  if (gKeys.Offsets.OffsetCount() != 0) {
    block = JoinList(gKeys, nullptr, 0, &headerSize);
    if (!block) return EFI_OUT_OF_RESOURCES;
  }
  gKeyBlock = block;
  gKeyBlockSize = headerSize + gKeys.Records.Used;
  gFormSetKeyList = reinterpret_cast<const OFFSET_LIST*>(block);
  gFormSetKeys = block ? reinterpret_cast<const FORMSET_KEY*>(block + headerSize) : nullptr;
  gKeys.Offsets.Free();
  gKeys.Records.Free();
  gKeyIndex.clear();
  return EFI_SUCCESS;
}

EFI_STATUS VariableListFinish() {
  const UINTN oldCount = OffsetListCount(gVariableList);
  const UINTN newCount = WorkingVariableCount();
  if (newCount != oldCount) {
    for (VAR_CACHE_ENTRY** array : {&gVarCache, &gVarCacheStdDefaults, &gVarCacheMfgDefaults}) {
      if (!*array) continue;
      auto* grown = static_cast<VAR_CACHE_ENTRY*>(
          MemReallocate(*array, oldCount * sizeof(VAR_CACHE_ENTRY), newCount * sizeof(VAR_CACHE_ENTRY)));
      if (!grown) return EFI_OUT_OF_RESOURCES;
      *array = grown;
    }
  }
  UINTN headerSize = 0;
  UINT8* block = JoinList(gVariables, nullptr, 0, &headerSize);
  if (!block) return EFI_OUT_OF_RESOURCES;
  gVariableBlock = block;
  gVariableBlockSize = headerSize + gVariables.Records.Used;
  gVariableList = reinterpret_cast<const OFFSET_LIST*>(block);
  gVariables.Offsets.Free();
  gVariables.Records.Free();
  gVariablesByGuid.clear();
  gVariablesIndexed = 0;
  return EFI_SUCCESS;
}

EFI_STATUS PageListFinish() {
  if (!StartPageList()) return EFI_OUT_OF_RESOURCES;
  if (!gRootPage.Record) {
    const SETUP_PAGE empty{};
    const EFI_STATUS status = RootPageSet(&empty, sizeof(empty));
    if (EFI_ERROR(status)) return status;
  }
  UINTN headerSize = 0;
  UINT8* block = JoinList(gPages, gRootPage.Record, gRootPage.Used, &headerSize);
  if (!block) return EFI_OUT_OF_RESOURCES;
  const auto rootAt = static_cast<UINT32>(headerSize);
  std::memcpy(block + OffsetListHeaderSize(0), &rootAt, sizeof(rootAt));
  gPageBlock = block;
  gPageBlockSize = headerSize + AlignUp(gRootPage.Used) + gPages.Records.Used;
  gPageBlockRootAt = headerSize;
  gPageBlockDataAt = headerSize + AlignUp(gRootPage.Used);
  gPageDataBase = block;
  gPageList = reinterpret_cast<const OFFSET_LIST*>(block);
  gPages.Offsets.Free();
  gPages.Records.Free();
  FreePoolAndClear(&gRootPage.Record);
  gRootPage = {};
  return ControlResolveAllRefTargets();
}

EFI_STATUS AppDataReopen() {
  if (gKeyBlock && !ReopenList(gKeys, gKeyBlock, AlignUp(OffsetListHeaderSize(OffsetListCount(gFormSetKeyList))),
                               gKeyBlockSize, 0)) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (gVariableBlock &&
      !ReopenList(gVariables, gVariableBlock, AlignUp(OffsetListHeaderSize(OffsetListCount(gVariableList))),
                  gVariableBlockSize, 0)) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (gPageBlock) {
    if (!ReopenList(gPages, gPageBlock, gPageBlockDataAt, gPageBlockSize, 1)) return EFI_OUT_OF_RESOURCES;
    // Entry 0 again stands for the root page, ahead of the other pages' offsets.
    WORK_BUFFER offsets;
    if (!offsets.AppendOffset(0) || !offsets.Append(gPages.Offsets.Data, gPages.Offsets.Used)) {
      offsets.Free();
      return EFI_OUT_OF_RESOURCES;
    }
    gPages.Offsets.Free();
    gPages.Offsets = offsets;
    const auto* root = reinterpret_cast<const SETUP_PAGE*>(gPageBlock + gPageBlockRootAt);
    const EFI_STATUS status = RootPageSet(root, SetupPageSize(root->ControlCount));
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

void AppTablesFree() {
  for (WORK_LIST* list : {&gPages, &gVariables, &gKeys}) {
    list->Offsets.Free();
    list->Records.Free();
  }
  FreePoolAndClear(&gRootPage.Record);
  gRootPage = {};
  FreePoolAndClear(&gControlArea);
  gControlAreaSize = gControlAreaCapacity = 0;
  FreePoolAndClear(&gPageBlock);
  FreePoolAndClear(&gVariableBlock);
  FreePoolAndClear(&gKeyBlock);
  gPageBlockSize = gVariableBlockSize = gKeyBlockSize = gPageBlockRootAt = gPageBlockDataAt = 0;
  gKeyIndex.clear();
  gVariablesByGuid.clear();
  gVariablesIndexed = 0;
}

UINT8* AppPageBlock() { return gPageBlock; }
UINT8* AppVariableBlock() { return gVariableBlock; }
UINT8* AppKeyBlock() { return gKeyBlock; }
