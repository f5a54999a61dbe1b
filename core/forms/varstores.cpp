#include "core/forms/varstores.h"

#include <cstring>
#include <vector>

#include "core/browser/questions.h"
#include "core/forms/app_tables.h"
#include "core/forms/ifr_bytes.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"

namespace {

constexpr UINT32 kNoVariable = 0xFFFFFFFF;  // names no entry of the variable list

// The VarStoreIds of the form set being parsed, in the order they were met; the first node of an
// id wins.
std::vector<VARSTORE_MAP_NODE> gVarStoreMap;

const VARSTORE_MAP_NODE* MapNodeOf(UINT32 varStoreId, UINT64 hiiHandle) {
  for (const VARSTORE_MAP_NODE& node : gVarStoreMap) {
    if (node.VarStoreId == varStoreId && (node.HiiHandle == hiiHandle || node.HiiHandle == kNoFormSetHandle)) {
      return &node;
    }
  }
  return nullptr;
}

// A NUL-terminated ASCII name inside the opcode, widened; false when it has no terminator there
// or does not fit the record.
bool WidenName(const IFR_OPCODE& op, UINTN offset, CHAR16 (&name)[kVariableNameCharacters]) {
  std::memset(name, 0, sizeof(name));
  for (UINTN i = 0; op.Has(offset + i, 1); ++i) {
    const UINT8 c = op.Data[offset + i];
    if (c == 0) return true;
    if (i + 1 >= kVariableNameCharacters) return false;
    name[i] = c;
  }
  return false;
}

bool CopyName(const CHAR16* text, CHAR16 (&name)[kVariableNameCharacters]) {
  UINTN length = 0;
  while (text[length] != 0) {
    if (++length >= kVariableNameCharacters) return false;
  }
  std::memset(name, 0, sizeof(name));
  std::memcpy(name, text, length * sizeof(CHAR16));
  return true;
}

bool SameName(const CHAR16 (&a)[kVariableNameCharacters], const CHAR16 (&b)[kVariableNameCharacters]) {
  for (UINTN i = 0; i < kVariableNameCharacters; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

bool IsSetupName(const CHAR16 (&name)[kVariableNameCharacters]) {
  static constexpr CHAR16 kUpper[kVariableNameCharacters] = u"Setup";
  static constexpr CHAR16 kLower[kVariableNameCharacters] = u"setup";
  return SameName(name, kUpper) || SameName(name, kLower);
}

// The candidate record of a varstore opcode, before it is bound to the list.
bool ReadCandidate(const IFR_OPCODE& op, UINT64 hiiHandle, SETUP_VARIABLE* candidate) {
  *candidate = {};
  candidate->HiiHandle = hiiHandle;
  switch (op.OpCode) {
    case EFI_IFR_VARSTORE_OP:
      if (!op.Has(0, sizeof(EFI_IFR_VARSTORE))) return false;
      candidate->Guid = op.Field<EFI_GUID>(offsetof(EFI_IFR_VARSTORE, Guid));
      candidate->VarStoreId = op.Field<UINT16>(offsetof(EFI_IFR_VARSTORE, VarStoreId));
      candidate->Size = op.Field<UINT16>(offsetof(EFI_IFR_VARSTORE, Size));
      return WidenName(op, sizeof(EFI_IFR_VARSTORE), candidate->Name);
    case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      if (!op.Has(0, sizeof(EFI_IFR_VARSTORE_NAME_VALUE))) return false;
      candidate->VarStoreId = op.Field<UINT16>(offsetof(EFI_IFR_VARSTORE_NAME_VALUE, VarStoreId));
      candidate->Guid = op.Field<EFI_GUID>(offsetof(EFI_IFR_VARSTORE_NAME_VALUE, Guid));
      candidate->StoreFlags = StoreFlag::NameValue;
      return true;
    case EFI_IFR_VARSTORE_EFI_OP:
      if (!op.Has(0, sizeof(EFI_IFR_VARSTORE_EFI))) return false;
      candidate->VarStoreId = op.Field<UINT16>(offsetof(EFI_IFR_VARSTORE_EFI, VarStoreId));
      candidate->Guid = op.Field<EFI_GUID>(offsetof(EFI_IFR_VARSTORE_EFI, Guid));
      candidate->Attributes = op.Field<UINT32>(offsetof(EFI_IFR_VARSTORE_EFI, Attributes));
      candidate->Size = op.Field<UINT16>(offsetof(EFI_IFR_VARSTORE_EFI, Size));
      candidate->StoreFlags = StoreFlag::EfiVarStore;
      return WidenName(op, sizeof(EFI_IFR_VARSTORE_EFI), candidate->Name);
    default: return false;
  }
}

// An existing record that stands for the same store, or kNoVariable. A name/value store takes
// only a name/value record of its GUID; a buffer store needs the same name, and takes a record
// of another form set only when it is a UEFI variable or a compiled record not yet bound.
UINT32 FindExistingStore(const SETUP_VARIABLE& candidate) {
  const VARIABLE_INDEX_RANGE sameGuid = WorkingVariablesWithGuid(candidate.Guid);
  for (UINTN k = 0; k < sameGuid.Count; ++k) {
    const UINT32 index = sameGuid.First[k];
    SETUP_VARIABLE* record = WorkingVariable(index);
    if (candidate.StoreFlags & StoreFlag::NameValue) {
      if (record->StoreFlags & StoreFlag::NameValue) return index;
      continue;
    }
    if (!SameName(record->Name, candidate.Name)) continue;
    if (record->HiiHandle == candidate.HiiHandle || index == 0) return index;
    if (VarIsUefiVariable(index, *record)) return index;
    if (record->HiiHandle == kNoFormSetHandle && record->Size == candidate.Size) return index;
  }
  return kNoVariable;
}

UINT32 AppendVariable(const SETUP_VARIABLE& record) {
  const auto index = static_cast<UINT32>(WorkingVariableCount());
  return EFI_ERROR(VariableListAppend(record)) ? kNoVariable : index;
}

// A record of the form set's own that only the variable cache holds: never read from a store,
// never written to one.
UINT32 DetachedVariable(UINT32 varStoreId, UINT64 hiiHandle) {
  SETUP_VARIABLE record{};
  record.VarStoreId = varStoreId;
  record.HiiHandle = hiiHandle;
  record.StoreFlags = StoreFlag::NotStored | StoreFlag::NeverWritten;
  return AppendVariable(record);
}

}  // namespace

EFI_STATUS IfrParseVarStore(Bytes opcode, UINT64 hiiHandle) {
  const IFR_OPCODE op = IfrOpcodeAt(opcode, 0);
  SETUP_VARIABLE candidate;
  if (!op || !ReadCandidate(op, hiiHandle, &candidate)) return EFI_UNSUPPORTED;

  UINT32 index = FindExistingStore(candidate);
  if (index != kNoVariable) {
    SETUP_VARIABLE* record = WorkingVariable(index);
    record->HiiHandle = hiiHandle;
    record->StoreFlags = candidate.StoreFlags;
    record->VarStoreId = candidate.VarStoreId;
    if (candidate.StoreFlags & StoreFlag::NameValue) {
      std::memset(record->Name, 0, sizeof(record->Name));
    } else {
      record->Size = candidate.Size;
    }
  } else {
    index = AppendVariable(candidate);
    if (index == kNoVariable) return EFI_OUT_OF_RESOURCES;
  }
  gVarStoreMap.push_back({candidate.VarStoreId, index, hiiHandle});
  return EFI_SUCCESS;
}

EFI_STATUS VarStoreMapAddDefault(UINT32 variableIndex) {
  gVarStoreMap.push_back({0, variableIndex, kNoFormSetHandle});
  return EFI_SUCCESS;
}

UINT32 VarStoreMapLookup(UINT32 varStoreId, UINT64 hiiHandle, Bytes question) {
  const VARSTORE_MAP_NODE* mapped = MapNodeOf(varStoreId, hiiHandle);
  if (!mapped) {
    const UINT32 detached = DetachedVariable(varStoreId, hiiHandle);
    if (detached != kNoVariable) gVarStoreMap.push_back({varStoreId, detached, hiiHandle});
    return detached;
  }
  const UINT32 index = mapped->VariableIndex;
  SETUP_VARIABLE* store = WorkingVariable(index);
  if (!store || !(store->StoreFlags & StoreFlag::NameValue)) return index;

  const IFR_OPCODE op = IfrOpcodeAt(question, 0);
  const auto varName = op.Field<UINT16>(2 + offsetof(EFI_IFR_QUESTION_HEADER, VarStoreInfo));
  PoolPtr<CHAR16> text(HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(store->HiiHandle), varName, nullptr));
  if (!text) return index;
  SETUP_VARIABLE named = *store;
  named.Size = IfrGetStorageWidth(op.Data);
  if (!CopyName(text.Get(), named.Name)) return DetachedVariable(varStoreId, hiiHandle);
  if (store->Name[0] == 0) {
    *store = named;
    return index;
  }
  const UINT32 copy = AppendVariable(named);
  return copy == kNoVariable ? index : copy;
}

void VarStoreMapFree() { gVarStoreMap.clear(); }

bool VarListFindSetupVariable(const EFI_GUID& guid, UINT32* index) {
  const VARIABLE_INDEX_RANGE sameGuid = WorkingVariablesWithGuid(guid);
  for (UINTN k = 0; k < sameGuid.Count; ++k) {
    if (!IsSetupName(WorkingVariable(sameGuid.First[k])->Name)) continue;
    *index = sameGuid.First[k];
    return true;
  }
  return false;
}

EFI_STATUS VarIndexFindByVarStoreId(UINT32 varStoreId, const SETUP_CONTROL* control, UINT32* index) {
  for (UINT32 i = 0; i < OffsetListCount(gVariableList); ++i) {
    const auto* variable = static_cast<const SETUP_VARIABLE*>(OffsetListEntry(gVariableList, i));
    if (variable->VarStoreId == varStoreId && variable->HiiHandle == control->HiiHandle) {
      *index = i;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}
