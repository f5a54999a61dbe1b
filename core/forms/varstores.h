// Variable stores of the form sets: each varstore opcode becomes (or binds to) a SETUP_VARIABLE
// record, and every question finds its record through the map of the form set being parsed.
#pragma once

#include "core/forms/records.h"
#include "runtime/bytes.h"
#include "uefi/base.h"

// One VarStoreId of the form set being parsed and the variable it names. The form set's default
// variable is mapped for VarStoreId 0 without a handle: it answers for any.
struct VARSTORE_MAP_NODE {
  UINT32 VarStoreId;
  UINT32 VariableIndex;
  UINT64 HiiHandle;
};

// Binds a VARSTORE, VARSTORE_NAME_VALUE or VARSTORE_EFI opcode to a variable record of the
// working list (an existing one of the same store, else a new one) and maps its VarStoreId.
// EFI_UNSUPPORTED for a store that cannot be named (a name of 40 characters or more, or an
// opcode too short for its fields): its questions are then treated as having no known store.
EFI_STATUS IfrParseVarStore(Bytes opcode, UINT64 hiiHandle);

// Maps VarStoreId 0 of the form set being parsed to its default variable.
EFI_STATUS VarStoreMapAddDefault(UINT32 variableIndex);

// The variable index of a question's store. A name/value store gives each question a record of
// its own, named by the question's VarName. A VarStoreId that names no store of the form set gets
// a record that lives only in the variable cache, so that its values never reach a stored
// variable; 0 only when even that record cannot be made.
UINT32 VarStoreMapLookup(UINT32 varStoreId, UINT64 hiiHandle, Bytes question);

// Ends the form set's map.
void VarStoreMapFree();

// The first working variable with guid named "Setup" or "setup".
bool VarListFindSetupVariable(const EFI_GUID& guid, UINT32* index);

// The variable of gVariableList whose VarStoreId and HII handle are the control's.
EFI_STATUS VarIndexFindByVarStoreId(UINT32 varStoreId, const SETUP_CONTROL* control, UINT32* index);
