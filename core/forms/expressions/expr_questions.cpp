// Question values for the expressions, and the comparison of two values.
#include "core/forms/expressions/expr_internal.h"
#include "core/support/wide_string.h"

namespace {

// Byte offset of VarStoreInfo in a question opcode.
constexpr UINTN kQuestionVarStoreInfo = sizeof(EFI_IFR_OP_HEADER) + offsetof(EFI_IFR_QUESTION_HEADER, VarStoreInfo);
constexpr UINTN kMaxNumberBytes = sizeof(UINT64);

bool IsCheck(const SETUP_CONTROL& record) {
  const SETUP_CONTROL_TYPE type = ControlType(record);
  return type == CTRL_INCONSISTENT_IF || type == CTRL_NO_SUBMIT_IF;
}

// Records made from question opcodes; only these hold a QuestionId (a rule holds its RuleId and
// a reset button its DefaultId in the same field).
bool IsQuestion(const SETUP_CONTROL& record) {
  switch (ControlType(record)) {
    case CTRL_SUBMENU:
    case CTRL_DATE:
    case CTRL_TIME:
    case CTRL_ONE_OF:
    case CTRL_CHECKBOX:
    case CTRL_CHECKBOX_ALT:
    case CTRL_NUMERIC:
    case CTRL_PASSWORD:
    case CTRL_ORDERED_LIST:
    case CTRL_STRING:
    case CTRL_ACTION: return true;
    default: return false;
  }
}

bool HasFormSet(const SETUP_PAGE& page) {
  return page.HiiHandle != kNoFormSetHandle && page.HiiHandle != kRemovedPageHandle;
}

const SETUP_CONTROL* PageControl(const SETUP_PAGE* page, UINTN position) {
  UINT32 offset;
  if (!PageControlOffset(page, position, &offset)) return nullptr;
  return gExprContext->ControlAt(offset);
}

struct QUESTION_MATCH {
  const SETUP_PAGE* Page = nullptr;
  UINTN Position = 0;
  const SETUP_CONTROL* Record = nullptr;
};

// On its own page a record answers for a QuestionId when it is that question and no check is
// being evaluated, or when it is the check being evaluated.
bool AnswersOnPage(const SETUP_CONTROL& record, EFI_QUESTION_ID questionId) {
  if (record.QuestionId != questionId) return false;
  if (IsCheck(record)) return gCurrentCheckOpcode && record.ConditionStart == gCurrentCheckOpcode;
  return IsQuestion(record) && !gCurrentCheckOpcode;
}

// The record of a question: on the page first, then on every page of the same form set in
// page order. No match leaves match->Record null.
EFI_STATUS FindQuestion(EFI_QUESTION_ID questionId, UINTN pageNumber, QUESTION_MATCH* match) {
  const SETUP_PAGE* page = gExprContext->PageAt(pageNumber);
  if (!page || !HasFormSet(*page)) return EFI_NOT_FOUND;
  for (UINTN position = 0; position < page->ControlCount; ++position) {
    const SETUP_CONTROL* record = PageControl(page, position);
    if (record && AnswersOnPage(*record, questionId)) {
      *match = QUESTION_MATCH{page, position, record};
      return EFI_SUCCESS;
    }
  }
  for (UINTN number = 0; const SETUP_PAGE* other = gExprContext->PageAt(number); ++number) {
    if (other->HiiHandle != page->HiiHandle) continue;
    for (UINTN position = 0; position < other->ControlCount; ++position) {
      const SETUP_CONTROL* record = PageControl(other, position);
      if (record && record->QuestionId == questionId && IsQuestion(*record)) {
        *match = QUESTION_MATCH{other, position, record};
        return EFI_SUCCESS;
      }
    }
  }
  return EFI_SUCCESS;
}

// Where a question keeps its value: the offset in its variable and the byte width.
EFI_STATUS QuestionStorage(const SETUP_CONTROL& question, UINT16* offset, UINTN* width) {
  const IFR_OPCODE op = IfrOpcodeAt(IfrBytesFrom(question.Opcode), 0);
  if (!ExprField(op, kQuestionVarStoreInfo, offset)) return EFI_INVALID_PARAMETER;
  *width = gExprContext->StorageWidth(question.Opcode);
  return EFI_SUCCESS;
}

// The first eight bytes at most of a question's value, zero-extended.
EFI_STATUS ReadQuestionNumber(const SETUP_CONTROL& question, UINT64* number) {
  *number = 0;
  UINT16 offset;
  UINTN width;
  const EFI_STATUS status = QuestionStorage(question, &offset, &width);
  if (EFI_ERROR(status) || width == 0) return status;
  return gExprContext->GetValue(question.VariableIndex, offset, width < kMaxNumberBytes ? width : kMaxNumberBytes,
                                number);
}

// The text of a string question, as a new string id.
EFI_STATUS StringQuestionValue(const SETUP_CONTROL& question, EXPR_VALUE* value) {
  UINT16 offset;
  UINTN width;
  EFI_STATUS status = QuestionStorage(question, &offset, &width);
  if (EFI_ERROR(status)) return status;
  if (width == 0) return EFI_NOT_STARTED;
  // Zeroed with room for a terminator, so a value that fills its width still ends.
  PoolPtr<CHAR16> text(static_cast<CHAR16*>(PoolAllocZeroed(width + 2 * sizeof(CHAR16))));
  if (!text) return EFI_OUT_OF_RESOURCES;
  status = gExprContext->GetValue(question.VariableIndex, offset, width, text.Get());
  if (EFI_ERROR(status)) return status;
  if (text.Get()[0] == 0) return EFI_NOT_STARTED;
  return ExprNewString(&question, text.Get(), value);
}

// Whether the expression of a check (the opcode at start and its scope) holds THIS.
bool CheckUsesThis(const UINT8* start) {
  const Bytes bytes = IfrBytesFrom(start);
  UINTN end;
  if (!ExprScopeExtent(bytes, 0, &end)) return false;
  for (UINTN position = 0; position < end;) {
    const IFR_OPCODE op = IfrOpcodeAt(bytes, position);
    if (!op) return false;
    if (op.OpCode == EFI_IFR_THIS_OP) return true;
    position += op.Length;
  }
  return false;
}

// A check asks for the value of the question whose scope holds it: the nearest record before
// it on the page that is not a check.
EFI_STATUS CheckQuestionValue(const QUESTION_MATCH& match, EXPR_VALUE* value) {
  if (!CheckUsesThis(match.Record->ConditionStart)) return EFI_UNSUPPORTED;
  for (UINTN position = match.Position; position-- > 0;) {
    const SETUP_CONTROL* owner = PageControl(match.Page, position);
    if (!owner || IsCheck(*owner)) continue;
    if (!IsQuestion(*owner) || !owner->Opcode) return EFI_NOT_FOUND;
    if (ControlType(*owner) == CTRL_STRING) return StringQuestionValue(*owner, value);
    UINT64 number;
    const EFI_STATUS status = ReadQuestionNumber(*owner, &number);
    if (!EFI_ERROR(status)) *value = EXPR_VALUE::FromNumber(value->Type, number);
    return status;
  }
  return EFI_NOT_FOUND;
}

}  // namespace

EFI_STATUS ExprGetQuestionValue(EFI_QUESTION_ID questionId, UINTN pageNumber, EXPR_VALUE* value) {
  if (!gExprContext) return EFI_NOT_READY;
  QUESTION_MATCH match;
  EFI_STATUS status = FindQuestion(questionId, pageNumber, &match);
  if (EFI_ERROR(status) || !match.Record) return status;
  if (IsCheck(*match.Record)) return CheckQuestionValue(match, value);
  if (!match.Record->Opcode) return EFI_SUCCESS;
  UINT64 number;
  status = ReadQuestionNumber(*match.Record, &number);
  if (!EFI_ERROR(status)) *value = EXPR_VALUE::FromNumber(value->Type, number);
  return status;
}

EFI_STATUS ExprSetQuestionValue(EFI_QUESTION_ID questionId, UINTN pageNumber, const EXPR_VALUE& value) {
  if (!gExprContext) return EFI_NOT_READY;
  QUESTION_MATCH match;
  EFI_STATUS status = FindQuestion(questionId, pageNumber, &match);
  if (EFI_ERROR(status) || !match.Record) return status;
  if (IsCheck(*match.Record)) return EFI_UNSUPPORTED;
  if (!match.Record->Opcode) return EFI_SUCCESS;
  UINT16 offset;
  UINTN width;
  status = QuestionStorage(*match.Record, &offset, &width);
  if (EFI_ERROR(status) || width == 0) return status;
  const UINT64 number = value.Number();
  return gExprContext->SetValue(match.Record->VariableIndex, offset, width < kMaxNumberBytes ? width : kMaxNumberBytes,
                                &number);
}

EFI_STATUS ExprCompareValues(const EXPR_VALUE& left, const EXPR_VALUE& right, UINT64 hiiHandle, INTN* result) {
  if (left.Type >= EFI_IFR_TYPE_OTHER || right.Type >= EFI_IFR_TYPE_OTHER) return EFI_INVALID_PARAMETER;
  if (!ExprIsString(left) && !ExprIsString(right)) {
    // Numbers compare as signed 64-bit values, whatever their width.
    const auto a = static_cast<INT64>(left.Number());
    const auto b = static_cast<INT64>(right.Number());
    *result = a > b ? 1 : a < b ? -1 : 0;
    return EFI_SUCCESS;
  }
  if (!ExprIsString(left) || !ExprIsString(right)) return EFI_INVALID_PARAMETER;
  if (left.StringId() == 0 || right.StringId() == 0) return EFI_INVALID_PARAMETER;
  if (left.StringId() == right.StringId()) {
    *result = 0;
    return EFI_SUCCESS;
  }
  if (!gExprContext) return EFI_NOT_READY;
  PoolPtr<CHAR16> leftText(gExprContext->LoadString(hiiHandle, left.StringId()));
  PoolPtr<CHAR16> rightText(gExprContext->LoadString(hiiHandle, right.StringId()));
  if (!leftText || !rightText) return EFI_INVALID_PARAMETER;
  *result = WideStrCmp(leftText.Get(), rightText.Get());
  return EFI_SUCCESS;
}
