#include "core/forms/form_defaults.h"

#include <cstring>

#include "core/browser/questions.h"
#include "core/forms/app_tables.h"
#include "core/forms/expressions/expressions.h"
#include "core/forms/form_walker.h"
#include "core/forms/ifr_bytes.h"
#include "core/setup_data/setup_data.h"

namespace {

constexpr UINT16 kExpressionStdDefaultId = 1;  // an expression default of this id is also the standard default

const SETUP_PAGE* PageAt(UINTN pageNumber) {
  return static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, pageNumber));
}

const SETUP_CONTROL* ControlOf(const SETUP_PAGE* page, UINTN position) {
  UINT32 offset;
  if (!PageControlOffset(page, position, &offset) || offset + sizeof(SETUP_CONTROL) > gControlAreaSize) return nullptr;
  return reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
}

// A value of `present` bytes written at the question's own width: zero-extended or cut, never
// read past what is there.
struct WIDENED_VALUE {
  UINT8 Bytes[kMaxValueSize] = {};
  UINTN Width;
};

WIDENED_VALUE Widen(const UINT8* value, UINTN present, UINTN width) {
  WIDENED_VALUE widened{};
  widened.Width = width < kMaxValueSize ? width : kMaxValueSize;
  std::memcpy(widened.Bytes, value, present < widened.Width ? present : widened.Width);
  return widened;
}

bool IsHiiVarStoreQuestion(const SETUP_CONTROL* control) {
  const auto* variable = static_cast<const SETUP_VARIABLE*>(OffsetListEntry(gVariableList, control->VariableIndex));
  return variable && !VarIsUefiVariable(control->VariableIndex, *variable);
}

// Offset of the first DEFAULT in the question's scope, or false.
bool FindDefault(Bytes ifr, UINTN* at) {
  const IFR_OPCODE question = IfrOpcodeAt(ifr, 0);
  if (!question.Scope) return false;
  const UINTN end = IfrScopeEnd(ifr, 0);
  for (UINTN position = question.Length; position < end;) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, position);
    if (!op) return false;
    if (op.OpCode == EFI_IFR_DEFAULT_OP) {
      *at = position;
      return true;
    }
    position += op.Length;
  }
  return false;
}

}  // namespace

EFI_STATUS AppDataCollectDefaults(VAR_CACHE_ENTRY** array, UINT8 storeFlag) {
  EFI_STATUS status = VarCacheBuildFromStored(array);
  if (EFI_ERROR(status)) return status;
  for (UINT32 i = 0; i < OffsetListCount(gPageList); ++i) {
    const SETUP_PAGE* page = PageAt(i);
    for (UINTN k = 0; page && k < page->ControlCount; ++k) {
      const SETUP_CONTROL* control = ControlOf(page, k);
      if (!control || control->RecordValueSize == 0 || !IsHiiVarStoreQuestion(control)) continue;
      const UINT8* value = storeFlag == kCollectManufacturingDefaults ? ControlManufacturingDefault(control)
                                                                      : ControlStandardDefault(control);
      WIDENED_VALUE widened = Widen(value, control->RecordValueSize, IfrGetStorageWidth(control->Opcode));
      if (widened.Width == 0) continue;
      VarCacheAccess(true, *array, control->VariableIndex, IfrGetVarOffset(control->Opcode), widened.Width,
                     widened.Bytes);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS PageLoadDefaultStore(const SETUP_CONTROL* control, UINT16 defaultId) {
  const SETUP_PAGE* page = PageAt(control->PageNumber);
  if (!page || page->HiiHandle == kNoFormSetHandle) return EFI_UNSUPPORTED;
  EFI_STATUS status = EFI_SUCCESS;
  for (UINTN k = 0; k < page->ControlCount; ++k) {
    const SETUP_CONTROL* question = ControlOf(page, k);
    if (!question) continue;
    const UINT16 offset = IfrGetVarOffset(question->Opcode);
    const UINT16 width = IfrGetStorageWidth(question->Opcode);
    for (UINTN e = 0; e < question->ExtraDefaultCount; ++e) {
      if ((ControlExtraDefaultId(question, e) & 0xFF) != defaultId || width == 0) continue;
      WIDENED_VALUE value = Widen(ControlExtraDefault(question, e) + sizeof(UINT16), question->RecordValueSize, width);
      status = VarCacheSetValue(question->VariableIndex, offset, value.Width, value.Bytes);
    }
    if (!(question->Flags & CF_DEFAULT_BY_EXPRESSION) || width == 0) continue;
    UINT8 computed[kMaxValueSize] = {};
    const UINTN computedWidth = ControlEvalDefaultExpression(question, computed);
    if (computedWidth == 0) continue;
    WIDENED_VALUE value = Widen(computed, computedWidth, width);
    status = VarCacheSetValue(question->VariableIndex, offset, value.Width, value.Bytes);
    if (defaultId == kExpressionStdDefaultId) {
      VarCacheAccess(true, gVarCacheStdDefaults, question->VariableIndex, offset, value.Width, value.Bytes);
    }
  }
  return status;
}

UINTN ControlEvalDefaultExpression(const SETUP_CONTROL* control, UINT8* value) {
  const Bytes ifr = IfrBytesFrom(control->Opcode);
  UINTN at = 0;
  if (!FindDefault(ifr, &at)) return 0;
  const IFR_OPCODE defaultOp = IfrOpcodeAt(ifr, at);
  const UINTN expressionAt = at + defaultOp.Length;
  const UINTN end = IfrScopeEnd(ifr, at);
  if (!defaultOp.Scope || expressionAt >= end) return 0;

  SETUP_CONTROL temporary{};
  temporary.HiiHandle = control->HiiHandle;
  temporary.PageNumber = control->PageNumber;
  temporary.QuestionId = control->QuestionId;
  temporary.ConditionStart = ifr.data() + expressionAt;
  temporary.Opcode = end < ifr.size() ? ifr.data() + end : nullptr;
  EXPR_VALUE result = EXPR_VALUE::None();
  UINTN consumed = 0;
  if (EFI_ERROR(ExprEvaluate(&temporary, &result, &consumed))) return 0;
  return IfrCopyTypedValue(result.Type, Bytes(result.Data, sizeof(result.Data)), ControlGetValueWidth(control), value,
                           {});
}
