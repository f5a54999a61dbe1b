#include "core/variables/form_apply.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/browser/pages.h"
#include "core/browser/question_fields.h"
#include "core/browser/questions.h"
#include "core/forms/records.h"
#include "core/support/pool.h"
#include "core/variables/order_save.h"
#include "core/variables/var_cache.h"
#include "uefi/hii/ifr.h"

namespace {

std::vector<UINTN> gVisitedPages;

constexpr UINTN kStorageFlagsAt = 13;
constexpr UINT8 kStorageMask = 0x30;  // a DATE or TIME kept in a variable has 0 here

bool Visited(UINTN page) { return std::find(gVisitedPages.begin(), gVisitedPages.end(), page) != gVisitedPages.end(); }

bool IsSubPageLink(const SETUP_CONTROL& control) {
  return control.Type == CTRL_SUBMENU || control.Type == CTRL_SUBMENU_ALT;
}

// A date or time of the clock has no variable to write.
bool KeptInVariable(const SETUP_CONTROL& control) {
  const UINT8* opcode = ControlOpcode(control);
  if (opcode[0] != EFI_IFR_DATE_OP && opcode[0] != EFI_IFR_TIME_OP) return true;
  return IfrOpcodeLength(opcode) > kStorageFlagsAt && (opcode[kStorageFlagsAt] & kStorageMask) == 0;
}

// The variables the controls do not edit byte for byte: the language (a position in the list)
// and the orders (a choice per position). They go whole, as a save writes them.
bool IsConvertedVariable(UINT32 index) {
  return index == VAR_INDEX_LANGUAGE || index == VAR_INDEX_BOOT_ORDER || index == VAR_INDEX_LEGACY_ORDER ||
         index == VAR_INDEX_DRIVER_ORDER;
}

void KeepFirstError(EFI_STATUS* first, EFI_STATUS status) {
  if (!EFI_ERROR(*first)) *first = status;
}

EFI_STATUS ApplyConvertedVariable(UINT32 index) {
  if (!gVarCache || index >= gVarCacheCount || !gVarCache[index].Buffer) return EFI_SUCCESS;
  switch (index) {
    case VAR_INDEX_BOOT_ORDER: return SaveBootOrder();
    case VAR_INDEX_DRIVER_ORDER: return SaveDriverOrder();
    case VAR_INDEX_LEGACY_ORDER: return SaveLegacyDevOrder(&gVarCache[index]);
    default: return VarStorePut(index, gVarCache[index].Buffer, gVarCache[index].Size);
  }
}

// The stored variable with the question's cached bytes laid over it, grown when it is shorter.
EFI_STATUS ApplyQuestion(const SETUP_CONTROL& control) {
  const UINT32 index = control.VariableIndex;
  if (IsConvertedVariable(index)) return ApplyConvertedVariable(index);
  const UINTN offset = IfrGetVarOffset(ControlOpcode(control));
  const UINTN width = QuestionValueWidth(control);
  if (width == 0 || !KeptInVariable(control)) return EFI_SUCCESS;
  UINTN size = 0;
  PoolPtr<UINT8> stored(static_cast<UINT8*>(VarStoreRead(index, &size)));
  if (size < offset + width) {
    auto* grown = static_cast<UINT8*>(PoolAllocZeroed(offset + width));
    if (!grown) return EFI_OUT_OF_RESOURCES;
    if (stored) std::memcpy(grown, stored.Get(), size);
    stored.Reset(grown);
    size = offset + width;
  }
  const EFI_STATUS status = VarCacheAccess(false, gVarCache, index, offset, width, stored.Get() + offset);
  if (EFI_ERROR(status)) return status;
  return VarStorePut(index, stored.Get(), size);
}

EFI_STATUS DiscardQuestion(const SETUP_CONTROL& control) {
  const UINT32 index = control.VariableIndex;
  if (IsConvertedVariable(index)) {
    VarCacheReloadVariable(index);
    VarCacheConvertLoaded(index);
    return EFI_SUCCESS;
  }
  const UINTN offset = IfrGetVarOffset(ControlOpcode(control));
  const UINTN width = QuestionValueWidth(control);
  if (width == 0 || !KeptInVariable(control)) return EFI_SUCCESS;
  UINTN size = 0;
  const PoolPtr<UINT8> stored(static_cast<UINT8*>(VarStoreRead(index, &size)));
  // Bytes the store does not have read as zeros.
  const PoolPtr<UINT8> value(static_cast<UINT8*>(PoolAllocZeroed(width)));
  if (!value) return EFI_OUT_OF_RESOURCES;
  if (stored && offset < size) std::memcpy(value.Get(), stored.Get() + offset, std::min(width, size - offset));
  return VarCacheAccess(true, gVarCache, index, offset, width, value.Get());
}

using QUESTION_STEP = EFI_STATUS (*)(const SETUP_CONTROL& control);

// The walk both requests share: sub-pages first where they are linked, each page once.
EFI_STATUS WalkForm(UINTN pageNumber, QUESTION_STEP step) {
  if (!gVarCache) return EFI_NOT_READY;
  gVisitedPages.push_back(pageNumber);
  UINTN count = 0;
  EFI_STATUS status = PageGetControlCount(pageNumber, &count);
  if (EFI_ERROR(status)) return status;
  EFI_STATUS result = EFI_SUCCESS;
  for (UINTN k = 0; k < count; ++k) {
    SETUP_CONTROL* control = nullptr;
    if (EFI_ERROR(PageGetControl(pageNumber, k, &control)) || !control->Opcode) continue;
    if (IsSubPageLink(*control)) {
      if (control->DestinationPage != kNoDestinationPage && !Visited(control->DestinationPage)) {
        KeepFirstError(&result, WalkForm(control->DestinationPage, step));
      }
      continue;
    }
    if (control->VariableIndex < gVarCacheCount) KeepFirstError(&result, step(*control));
  }
  return result;
}

}  // namespace

EFI_STATUS FormApply(UINTN pageNumber) { return WalkForm(pageNumber, ApplyQuestion); }

EFI_STATUS FormDiscard(UINTN pageNumber) { return WalkForm(pageNumber, DiscardQuestion); }

void FormVisitedPagesClear() { gVisitedPages.clear(); }
