#include "core/variables/defaults.h"

#include <algorithm>
#include <cstring>

#include "core/browser/browser_context.h"
#include "core/browser/config_access.h"
#include "core/browser/pages.h"
#include "core/browser/questions.h"
#include "core/forms/app_tables.h"
#include "core/hooks/hooks.h"
#include "core/setup_data/setup_data.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/variables/legacy_order.h"
#include "core/variables/nvar_store.h"
#include "core/variables/order_save.h"
#include "core/variables/save.h"
#include "runtime/bytes.h"

void* gStoredLanguage = nullptr;
UINTN gStoredLanguageSize = 0;
UINT8 gResetRequired = 0;
UINT8 gChangesSaved = 0;
BOOT_OPTION* gCurrentLegacyGroup = nullptr;

namespace {

// Variables the user defaults do not carry: themselves, the legacy groups, the orders and the
// boot counts.
bool IsLeftOutOfUserDefaults(UINT32 index) {
  switch (index) {
    case VAR_INDEX_USER_DEFAULTS:
    case VAR_INDEX_LEGACY_GROUPS:
    case VAR_INDEX_BOOT_ORDER:
    case VAR_INDEX_LEGACY_ORDER:
    case VAR_INDEX_BOOT_COUNT:
    case VAR_INDEX_BOOT_NOW_COUNT: return true;
    default: return false;
  }
}

void FreeEntry(VAR_CACHE_ENTRY& entry) {
  FreePool(entry.Buffer);
  entry = {};
}

EFI_STATUS AllocateArray(VAR_CACHE_ENTRY** array, UINT32* count, UINT32 newCount) {
  VarCacheFreeArray(array, count);
  *array = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(newCount * sizeof(VAR_CACHE_ENTRY)));
  if (!*array) return EFI_OUT_OF_RESOURCES;
  *count = newCount;
  return EFI_SUCCESS;
}

// Lays a default store's value over an entry. The password fields keep the entry's bytes.
void OverlayEntry(UINT32 index, VAR_CACHE_ENTRY& entry, Bytes value) {
  if (value.empty()) return;
  if (!entry.Buffer || entry.Size < value.size()) {
    void* copy = PoolDuplicate(value.data(), value.size());
    if (!copy) return;
    if (index == VAR_INDEX_PASSWORDS && entry.Buffer && entry.Size >= kPasswordFieldsBytes) {
      std::memcpy(copy, entry.Buffer, kPasswordFieldsBytes);
    }
    FreePool(entry.Buffer);
    entry = {copy, value.size()};
    return;
  }
  const UINTN kept = (index == VAR_INDEX_PASSWORDS) ? std::min<UINTN>(kPasswordFieldsBytes, value.size()) : 0;
  std::memcpy(static_cast<UINT8*>(entry.Buffer) + kept, value.data() + kept, value.size() - kept);
}

// The value of each variable of the list in a default store, laid over the array.
void OverlayDefaultStore(const CHAR16* storeName, VAR_CACHE_ENTRY* array, UINT32 count) {
  UINTN size = 0;
  const PoolPtr<UINT8> image(static_cast<UINT8*>(VarGetAllocated(storeName, &kDefaultsStoreGuid, nullptr, &size)));
  if (!image) return;
  const NVAR_STORE store = NvarInitStore(Bytes(image.Get(), size), 0);
  for (UINT32 i = 0; i < count; ++i) {
    const SETUP_VARIABLE* record = SetupVariableAt(i);
    if (!record) continue;
    CHAR16 name[kVariableNameCharacters];
    std::memcpy(name, record->Name, sizeof(name));
    name[kVariableNameCharacters - 1] = 0;
    UINTN nameLength = 0;
    const auto found = NvarFind(name, record->Guid, &nameLength, store);
    const auto value = found ? NvarGetData(*found, nameLength, store) : std::nullopt;
    if (value) OverlayEntry(i, array[i], *value);
  }
}

void ReplaceWithVariable(VAR_CACHE_ENTRY& entry, const CHAR16* name, const EFI_GUID& guid) {
  UINTN size = 0;
  void* value = VarGetAllocated(name, &guid, nullptr, &size);
  if (!value) return;
  FreePool(entry.Buffer);
  entry = {value, size};
}

void TakeDefaultLegacyOrder(VAR_CACHE_ENTRY& entry) {
  UINTN size = 0;
  const PoolPtr<UINT8> image(
      static_cast<UINT8*>(VarGetAllocated(u"DefaultLegacyDevOrder", &kDefaultLegacyDevOrderGuid, nullptr, &size)));
  if (!image) return;
  const UINTN arrangedSize = size;
  void* arranged = LegacyDevOrderDefaultArrange(image.Get(), size);
  if (!arranged) return;
  FreePool(entry.Buffer);
  entry = {arranged, arrangedSize};
}

// One record of the user defaults image, checked against what is left of it.
struct USER_DEFAULT {
  USER_DEFAULTS_RECORD Header;
  Bytes Data;
};

std::optional<USER_DEFAULT> ReadUserDefault(ByteReader& in) {
  const auto header = in.Read<USER_DEFAULTS_RECORD>();
  const Bytes data = in.ReadBytes(header.DataSize);
  if (!in.Ok()) return std::nullopt;
  return USER_DEFAULT{header, data};
}

bool RecordNames(const SETUP_VARIABLE& variable, const USER_DEFAULTS_RECORD& record) {
  // The record is packed: its GUID is compared as bytes.
  return std::memcmp(&variable.Guid, reinterpret_cast<const UINT8*>(&record) + offsetof(USER_DEFAULTS_RECORD, Guid),
                     sizeof(EFI_GUID)) == 0 &&
         std::memcmp(variable.Name, record.Name, sizeof(record.Name) - sizeof(CHAR16)) == 0;
}

void CopyIntoCache(UINT32 index, Bytes data) {
  if (data.empty()) return;
  VarCacheAccess(true, gVarCache, index, 0, data.size(), const_cast<UINT8*>(data.data()));
}

// The variable the record belongs to: its own index when that still fits, else the first of
// the same name, GUID and size.
std::optional<UINT32> UserDefaultTarget(const USER_DEFAULT& entry) {
  const UINT32 index = entry.Header.VariableIndex;
  const SETUP_VARIABLE* own = SetupVariableAt(index);
  if (own && index < gVarCacheCount && gVarCache[index].Size == entry.Header.DataSize &&
      RecordNames(*own, entry.Header)) {
    return index;
  }
  for (UINT32 i = 0; i < OffsetListCount(gVariableList); ++i) {
    const SETUP_VARIABLE* record = SetupVariableAt(i);
    if (record && record->Size == entry.Header.DataSize && RecordNames(*record, entry.Header)) return i;
  }
  return std::nullopt;
}

const SETUP_CONTROL* ControlOf(const SETUP_PAGE* page, UINTN position) {
  UINT32 offset = 0;
  if (!PageControlOffset(page, position, &offset) || offset + sizeof(SETUP_CONTROL) > gControlAreaSize) return nullptr;
  return reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
}

// Variables whose IFR defaults the default images do not take: the language and the orders.
bool TakesControlDefaults(UINT32 index) {
  return index != VAR_INDEX_LANGUAGE && index != VAR_INDEX_BOOT_ORDER && index != VAR_INDEX_LEGACY_ORDER;
}

// Variables that loading defaults leaves alone.
bool KeepsItsValueOnLoadDefaults(UINT32 index) {
  switch (index) {
    case VAR_INDEX_LANGUAGE:
    case VAR_INDEX_USER_DEFAULTS:
    case VAR_INDEX_HDD_SECURITY:
    case 9:
    case 10:
    case 13:
    case VAR_INDEX_SELECTED_BOOT_OPTION:
    case 24:
    case 25: return true;
    default: return false;
  }
}

// A control's default, ValueSize bytes: the record's bytes, zero-padded.
constexpr UINTN kMaxControlDefaultBytes = 1024;  // the widest question value: a string of 512 characters
struct CONTROL_DEFAULT {
  UINT8 Bytes[kMaxControlDefaultBytes];
  UINTN Width;
};

bool ControlDefault(const SETUP_CONTROL* control, const UINT8* value, CONTROL_DEFAULT* out) {
  if (control->ValueSize == 0 || control->ValueSize > sizeof(out->Bytes)) return false;
  std::memset(out->Bytes, 0, sizeof(out->Bytes));
  std::memcpy(out->Bytes, value, std::min(control->ValueSize, control->RecordValueSize));
  out->Width = control->ValueSize;
  return true;
}

// Calls fn (page index, page, control) for every control of every page with a form set behind
// it; name/value stores resolve against the page being walked.
template <typename Fn>
void ForEachFormControl(Fn fn) {
  for (UINT32 i = 0; i < OffsetListCount(gPageList); ++i) {
    const SETUP_PAGE* page = SetupPageAt(i);
    if (!page || page->HiiHandle == kNoFormSetHandle) continue;
    gCurrentPageIndex = i;
    for (UINTN k = 0; k < page->ControlCount; ++k) {
      if (const SETUP_CONTROL* control = ControlOf(page, k)) fn(*control);
    }
  }
}

// Stores both defaults of a control into the default arrays.
void StoreControlDefaults(const SETUP_CONTROL& control) {
  const UINT32 index = control.VariableIndex;
  if (!TakesControlDefaults(index) || !control.Opcode) return;
  const UINT16 offset = IfrGetVarOffset(control.Opcode);
  CONTROL_DEFAULT value;
  if (ControlDefault(&control, ControlManufacturingDefault(&control), &value)) {
    VarCacheAccess(true, gVarCacheMfgDefaults, index, offset, value.Width, value.Bytes);
  }
  if (ControlDefault(&control, ControlStandardDefault(&control), &value)) {
    VarCacheAccess(true, gVarCacheStdDefaults, index, offset, value.Width, value.Bytes);
  }
}

// Copies width bytes at offset of a defaults entry into the cache; the password fields are not
// defaults.
void LoadControlDefault(UINT32 index, const VAR_CACHE_ENTRY& from, UINTN offset, UINTN width) {
  if (index == VAR_INDEX_PASSWORDS && offset < kPasswordFieldsBytes) {
    const UINTN skipped = std::min(width, kPasswordFieldsBytes - offset);
    offset += skipped;
    width -= skipped;
  }
  if (width == 0) return;
  VarCacheAccess(true, gVarCache, index, offset, width, static_cast<UINT8*>(from.Buffer) + offset);
}

void ReplaceList(UINT32 index, const VAR_CACHE_ENTRY& from) {
  void* copy = PoolDuplicate(from.Buffer, from.Size);
  if (!copy) return;
  FreePool(gVarCache[index].Buffer);
  gVarCache[index] = {copy, from.Size};
}

// A callback question's driver sets its own default; the copy of the forms' default is made only
// for the others and where the driver did not give one. The callback layer keeps the driver's
// value only on EFI_SUCCESS or EFI_NOT_FOUND; any other answer (EFI_UNSUPPORTED, no Config Access,
// a value that could not be read for it) leaves the question to the forms' default, so that no
// question is left without one.
bool DriverLeavesDefaultToBrowser(const SETUP_CONTROL& control) {
  if (!(control.Flags & CF_CALLBACK)) return true;
  const EFI_STATUS status = QuestionInvokeCallback(&control, control.QuestionId, QUESTION_CALLBACK_DEFAULT_STANDARD);
  return status != EFI_SUCCESS && status != EFI_NOT_FOUND;
}

void LoadQuestionDefault(const SETUP_CONTROL& control, const VAR_CACHE_ENTRY* defaults, UINT32 count) {
  const UINT32 index = control.VariableIndex;
  if ((control.Flags & CF_DEFAULT_BY_EXPRESSION) || index >= count || index >= gVarCacheCount ||
      KeepsItsValueOnLoadDefaults(index)) {
    return;
  }
  const auto* opcode = control.Opcode;
  const UINTN width = ControlType(control) == CTRL_ORDERED_LIST ? control.ValueSize : IfrGetStorageWidth(opcode);
  const UINTN offset = IfrGetVarOffset(opcode);
  const VAR_CACHE_ENTRY& from = defaults[index];
  if (width == 0 || offset == 0xFFFF || !from.Buffer || from.Size < offset + width) return;
  if (index == VAR_INDEX_BOOT_ORDER || index == VAR_INDEX_DRIVER_ORDER) {
    ReplaceList(index, from);
  } else if (index == VAR_INDEX_LEGACY_ORDER) {
    if (!EFI_ERROR(LoadDefaultLegacyDevOrder(&gVarCache[index], from))) VarCacheConvertLoaded(index);
  } else {
    LoadControlDefault(index, from, offset, width);
  }
}

// The default group for a stored one: the first of its type, a hard disk's also alike in being
// on USB or not.
const LEGACY_GROUP* DefaultGroupFor(const LEGACY_GROUP& stored, const std::vector<LEGACY_GROUP>& defaults,
                                    const BBS_TABLE_VIEW& bbs) {
  for (const LEGACY_GROUP& group : defaults) {
    if (group.DeviceType != stored.DeviceType) continue;
    if (group.DeviceType == kBbsTypeHardDisk && !stored.Entries.empty() && !group.Entries.empty() &&
        DeviceIsUsb(BbsEntryHandle(bbs, stored.Entries[0])) != DeviceIsUsb(BbsEntryHandle(bbs, group.Entries[0]))) {
      continue;
    }
    return &group;
  }
  return nullptr;
}

// A default whose groups cannot be read whole gives no order.
bool DefaultGroupsWhole(Bytes image, const std::vector<LEGACY_GROUP>& groups) {
  UINTN size = 0;
  for (const LEGACY_GROUP& group : groups) size += group.Size();
  return size == image.size();
}

}  // namespace

void* LegacyDevOrderDefaultArrange(const void* image, UINTN size) {
  BBS_TABLE_VIEW bbs{};
  if (!image || size == 0 || EFI_ERROR(LegacyBbsTable(&bbs))) return nullptr;
  UINTN storedSize = 0;
  PoolPtr<UINT8> stored(
      static_cast<UINT8*>(VarGetAllocated(u"LegacyDevOrder", &LEGACY_DEV_ORDER_GUID, nullptr, &storedSize)));
  if (!stored || storedSize != size) return nullptr;
  const Bytes defaults(static_cast<const UINT8*>(image), size);
  const std::vector<LEGACY_GROUP> defaultGroups = LegacyDevOrderGroups(defaults);
  if (!DefaultGroupsWhole(defaults, defaultGroups)) return nullptr;
  std::vector<UINT8> result;
  for (const LEGACY_GROUP& group : LegacyDevOrderGroups(Bytes(stored.Get(), storedSize))) {
    const LEGACY_GROUP* chosen = DefaultGroupFor(group, defaultGroups, bbs);
    if (!chosen) continue;
    const auto* bytes = defaults.data() + chosen->Offset;
    result.insert(result.end(), bytes, bytes + chosen->Size());
  }
  if (result.size() != size) return stored.Release();
  return PoolDuplicate(result.data(), result.size());
}

EFI_STATUS PageCopyControlDefaults(const SETUP_PAGE* page, UINT32 previousCount) {
  if (!page || !gVarCacheStdDefaults || !gVarCacheMfgDefaults) return EFI_SUCCESS;
  for (UINTN k = 0; k < page->ControlCount; ++k) {
    const SETUP_CONTROL* control = ControlOf(page, k);
    if (!control || !TakesControlDefaults(control->VariableIndex) || !control->Opcode) continue;
    StoreControlDefaults(*control);
    const UINT32 index = control->VariableIndex;
    const UINT16 offset = IfrGetVarOffset(control->Opcode);
    CONTROL_DEFAULT value;
    if (index < previousCount || !gVarCache || index >= gVarCacheCount ||
        !ControlDefault(control, ControlStandardDefault(control), &value)) {
      continue;
    }
    // A value the store gave stays; only bytes it lacked take the default.
    if (gVarCache[index].Size >= offset + value.Width) continue;
    VarCacheAccess(true, gVarCache, index, offset, value.Width, value.Bytes);
  }
  return EFI_SUCCESS;
}

void VarCacheLoadDefaults(const VAR_CACHE_ENTRY* defaults, const SETUP_PROMPT* prompt) {
  if (!defaults || !gVarCache) return;
  if (prompt && !SetupPromptConfirmed(*prompt)) return;
  const UINT32 count = defaults == gVarCacheMfgDefaults ? gVarCacheMfgDefaultsCount : gVarCacheStdDefaultsCount;
  UINT16 legacyGroup = 0;
  const bool hadLegacyGroup = LegacyGroupRemember(&legacyGroup);
  {
    // The drivers asked for their defaults may call back into the browser.
    FlagScope inCallback(gInBrowserCallback);
    ForEachFormControl([&](const SETUP_CONTROL& control) {
      if (!control.Opcode || !DriverLeavesDefaultToBrowser(control)) return;
      LoadQuestionDefault(control, defaults, count);
    });
    SignalProtocolGuid(&SETUP_LOAD_DEFAULTS_SIGNAL);
  }
  if (hadLegacyGroup) LegacyGroupRestore(legacyGroup);
  gResetRequired = 1;
  HookInvoke(HOOK_DEFAULTS_LOADED, nullptr);
}

void StoredLanguageRefresh() {
  FreePoolAndClear(&gStoredLanguage);
  gStoredLanguage = VarStoreRead(VAR_INDEX_LANGUAGE, &gStoredLanguageSize);
}

EFI_STATUS VarCacheBuildDefaults() {
  const UINT32 count = OffsetListCount(gVariableList);
  EFI_STATUS status = AllocateArray(&gVarCacheStdDefaults, &gVarCacheStdDefaultsCount, count);
  if (!EFI_ERROR(status)) status = AllocateArray(&gVarCacheMfgDefaults, &gVarCacheMfgDefaultsCount, count);
  if (EFI_ERROR(status)) return status;
  for (UINT32 i = 0; i < count; ++i) {
    UINTN size = 0;
    void* stored = VarStoreRead(i, &size);
    gVarCacheStdDefaults[i] = {stored, size};
    void* copy = stored ? PoolDuplicate(stored, size) : nullptr;
    gVarCacheMfgDefaults[i] = copy ? VAR_CACHE_ENTRY{copy, size} : VAR_CACHE_ENTRY{};
  }

  ForEachFormControl(StoreControlDefaults);
  OverlayDefaultStore(kStdDefaultsName, gVarCacheStdDefaults, count);
  OverlayDefaultStore(kMfgDefaultsName, gVarCacheMfgDefaults, count);
  for (const UINT32 order : {VAR_INDEX_BOOT_ORDER, VAR_INDEX_LEGACY_ORDER, VAR_INDEX_DRIVER_ORDER}) {
    if (order >= count) continue;
    FreeEntry(gVarCacheStdDefaults[order]);
    FreeEntry(gVarCacheMfgDefaults[order]);
  }
  StoredLanguageRefresh();
  if (count > VAR_INDEX_BOOT_ORDER) {
    ReplaceWithVariable(gVarCacheStdDefaults[VAR_INDEX_BOOT_ORDER], u"DefaultBootOrder", kDefaultBootOrderGuid);
  }
  if (count > VAR_INDEX_DRIVER_ORDER) {
    ReplaceWithVariable(gVarCacheStdDefaults[VAR_INDEX_DRIVER_ORDER], u"DefaultDriverOrder", kDefaultDriverOrderGuid);
  }
  if (count > VAR_INDEX_LEGACY_ORDER) TakeDefaultLegacyOrder(gVarCacheStdDefaults[VAR_INDEX_LEGACY_ORDER]);
  HookInvoke(HOOK_DEFAULTS_BUILT, nullptr);
  return status;
}

EFI_STATUS VarCacheDiscardChanges(UINTN ask, UINTN /*unused*/) {
  if ((ask & 0xFF) && !SetupPromptConfirmed(kDiscardPrompt)) return EFI_ABORTED;
  UINT16 legacyGroup = 0;
  const bool hadLegacyGroup = LegacyGroupRemember(&legacyGroup);
  VarCacheFreeStoredCopy();
  EFI_STATUS status = VarCacheLoad(&gVarCache, nullptr);
  if (EFI_ERROR(status)) return status;
  if (gStoredLanguage) VarStoreWrite(VAR_INDEX_LANGUAGE, gStoredLanguage, gStoredLanguageSize);
  HookInvoke(HOOK_CHANGES_DISCARDED, nullptr);
  if (hadLegacyGroup) LegacyGroupRestore(legacyGroup);
  if (!gChangesSaved) gResetRequired = 0;
  QuestionCallbackAll(QUESTION_CALLBACK_RETRIEVE);
  return SignalProtocolGuid(&SETUP_DISCARD_SIGNAL);
}

BOOLEAN SaveChangesWithPrompt() {
  if (!VarCacheSaveAllConfirmed(&kSavePrompt)) return FALSE;
  gChangesSaved = 1;
  gResetRequired = 1;
  return TRUE;
}

UINT8 DiscardChangesAndExit() {
  if (!SetupPromptConfirmed(kLeavePrompt)) return 0;
  if (!gChangesSaved) gResetRequired = 0;
  VarCacheDiscardChanges(0, 0);
  gChangesSaved = 0;
  return 1;
}

EFI_STATUS VarCacheSaveUserDefaults() {
  if (!gVarCache || gVarCacheCount <= VAR_INDEX_USER_DEFAULTS) return EFI_NOT_READY;
  FreeEntry(gVarCache[VAR_INDEX_USER_DEFAULTS]);
  USER_DEFAULTS_IMAGE header{0};
  UINTN size = sizeof(header);
  for (UINT32 i = 0; i < gVarCacheCount; ++i) {
    if (IsLeftOutOfUserDefaults(i) || gVarCache[i].Size > 0xFFFF) continue;
    ++header.RecordCount;
    size += sizeof(USER_DEFAULTS_RECORD) + gVarCache[i].Size;
  }
  const PoolPtr<UINT8> image(static_cast<UINT8*>(PoolAllocZeroed(size)));
  if (!image) return EFI_OUT_OF_RESOURCES;
  std::memcpy(image.Get(), &header, sizeof(header));
  UINT8* out = image.Get() + sizeof(header);
  for (UINT32 i = 0; i < gVarCacheCount; ++i) {
    if (IsLeftOutOfUserDefaults(i) || gVarCache[i].Size > 0xFFFF) continue;
    USER_DEFAULTS_RECORD record{i, static_cast<UINT16>(gVarCache[i].Size), {}, {}};
    if (const SETUP_VARIABLE* variable = SetupVariableAt(i)) {
      record.Guid = variable->Guid;
      std::memcpy(record.Name, variable->Name, sizeof(record.Name) - sizeof(CHAR16));
    }
    std::memcpy(out, &record, sizeof(record));
    out += sizeof(record);
    if (record.DataSize) std::memcpy(out, gVarCache[i].Buffer, record.DataSize);
    out += record.DataSize;
  }
  return VarStoreWrite(VAR_INDEX_USER_DEFAULTS, image.Get(), size);
}

void VarCacheRestoreUserDefaults() {
  if (gVarCache && gVarCacheCount > VAR_INDEX_USER_DEFAULTS && gVarCache[VAR_INDEX_USER_DEFAULTS].Buffer) {
    const VAR_CACHE_ENTRY& image = gVarCache[VAR_INDEX_USER_DEFAULTS];
    // A copy: restoring may grow entries, and the image is one of them.
    const PoolPtr<UINT8> copy(static_cast<UINT8*>(PoolDuplicate(image.Buffer, image.Size)));
    ByteReader in(Bytes(copy.Get(), copy ? image.Size : 0));
    const auto header = in.Read<USER_DEFAULTS_IMAGE>();
    for (UINT32 n = 0; n < header.RecordCount; ++n) {
      const auto entry = ReadUserDefault(in);
      if (!entry) break;
      const auto target = UserDefaultTarget(*entry);
      if (target && *target != VAR_INDEX_USER_DEFAULTS) CopyIntoCache(*target, entry->Data);
    }
  }
  HookInvoke(HOOK_USER_DEFAULTS_RESTORED, nullptr);
  gResetRequired = 1;
}
