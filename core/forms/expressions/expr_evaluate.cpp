// ExprEvaluate: the expressions of conditions and VALUE opcodes, one operator per opcode over
// the value stack, until the opcode that opened the expression is closed.
#include "core/forms/expressions/expr_internal.h"
#include "core/support/wide_string.h"

const UINT8* gCurrentCheckOpcode = nullptr;
const EXPR_CONTEXT* gExprContext = &gExprFormsContext;

namespace {

constexpr UINT64 kAllOnes = ~UINT64{0};
constexpr UINT64 kMaxQuestionId = 0xFFFF;

// One evaluation: the control it is for, the package bytes from its start, the position of the
// next opcode, and how deep in rules it runs.
struct EVALUATION {
  const SETUP_CONTROL* Control;
  Bytes Code;  // the package from the expression's first opcode on
  UINTN Position;
  UINTN RuleDepth;
};

EFI_STATUS RunExpression(EVALUATION* evaluation, UINTN scopeBase);

bool IsCheckOpener(UINT8 opcode) { return opcode == EFI_IFR_NO_SUBMIT_IF_OP || opcode == EFI_IFR_INCONSISTENT_IF_OP; }

bool IsConditionOpener(UINT8 opcode) {
  return opcode == EFI_IFR_SUPPRESS_IF_OP || opcode == EFI_IFR_GRAY_OUT_IF_OP || opcode == EFI_IFR_DISABLE_IF_OP ||
         IsCheckOpener(opcode);
}

bool IsComparison(UINT8 opcode) { return opcode >= EFI_IFR_EQUAL_OP && opcode <= EFI_IFR_LESS_EQUAL_OP; }

bool ComparisonHolds(UINT8 opcode, INTN r) {
  switch (opcode) {
    case EFI_IFR_EQUAL_OP: return r == 0;
    case EFI_IFR_NOT_EQUAL_OP: return r != 0;
    case EFI_IFR_GREATER_THAN_OP: return r > 0;
    case EFI_IFR_GREATER_EQUAL_OP: return r >= 0;
    case EFI_IFR_LESS_THAN_OP: return r < 0;
    default: return r <= 0;
  }
}

// ---- Question references ---------------------------------------------------------------------

// A question's value as the operators see it: a 64-bit number unless the question gives more.
EFI_STATUS QuestionValue(EFI_QUESTION_ID questionId, UINTN pageNumber, EXPR_VALUE* value) {
  *value = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, 0);
  return ExprGetQuestionValue(questionId, pageNumber, value);
}

// A QuestionId taken from the value stack.
EFI_STATUS PopQuestionId(EFI_QUESTION_ID* questionId) {
  EXPR_VALUE value;
  const EFI_STATUS status = ExprPop(&value);
  if (EFI_ERROR(status)) return status;
  if (!ExprIsNumber(value) || value.Number() > kMaxQuestionId) return EFI_NOT_FOUND;
  *questionId = static_cast<EFI_QUESTION_ID>(value.Number());
  return EFI_SUCCESS;
}

EFI_STATUS EqualIdValue(const EVALUATION& e, const IFR_OPCODE& op, EXPR_VALUE* result) {
  EFI_QUESTION_ID questionId;
  UINT16 constant;
  if (!ExprField(op, offsetof(EFI_IFR_EQ_ID_VAL, QuestionId), &questionId) ||
      !ExprField(op, offsetof(EFI_IFR_EQ_ID_VAL, Value), &constant))
    return EFI_INVALID_PARAMETER;
  EXPR_VALUE question;
  EFI_STATUS status = QuestionValue(questionId, e.Control->PageNumber, &question);
  if (EFI_ERROR(status)) return status;
  INTN r;
  status =
      ExprCompareValues(question, EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_16, constant), e.Control->HiiHandle, &r);
  if (!EFI_ERROR(status)) *result = EXPR_VALUE::FromBoolean(r == 0);
  return status;
}

EFI_STATUS EqualIdId(const EVALUATION& e, const IFR_OPCODE& op, EXPR_VALUE* result) {
  EFI_QUESTION_ID first, second;
  if (!ExprField(op, offsetof(EFI_IFR_EQ_ID_ID, QuestionId1), &first) ||
      !ExprField(op, offsetof(EFI_IFR_EQ_ID_ID, QuestionId2), &second))
    return EFI_INVALID_PARAMETER;
  EXPR_VALUE a, b;
  EFI_STATUS status = QuestionValue(first, e.Control->PageNumber, &a);
  if (!EFI_ERROR(status)) status = QuestionValue(second, e.Control->PageNumber, &b);
  if (EFI_ERROR(status)) return status;
  INTN r;
  status = ExprCompareValues(a, b, e.Control->HiiHandle, &r);
  if (!EFI_ERROR(status)) *result = EXPR_VALUE::FromBoolean(r == 0);
  return status;
}

EFI_STATUS EqualIdValueList(const EVALUATION& e, const IFR_OPCODE& op, EXPR_VALUE* result) {
  EFI_QUESTION_ID questionId;
  UINT16 count;
  if (!ExprField(op, offsetof(EFI_IFR_EQ_ID_VAL_LIST, QuestionId), &questionId) ||
      !ExprField(op, offsetof(EFI_IFR_EQ_ID_VAL_LIST, ListLength), &count))
    return EFI_INVALID_PARAMETER;
  EXPR_VALUE question;
  const EFI_STATUS status = QuestionValue(questionId, e.Control->PageNumber, &question);
  if (EFI_ERROR(status)) return status;
  const auto low = static_cast<UINT16>(question.Number());
  bool found = false;
  for (UINTN k = 0; k < count; ++k) {
    UINT16 listed;
    if (!ExprField(op, sizeof(EFI_IFR_EQ_ID_VAL_LIST) + k * sizeof(UINT16), &listed)) return EFI_INVALID_PARAMETER;
    found = found || listed == low;
  }
  *result = EXPR_VALUE::FromBoolean(found);
  return EFI_SUCCESS;
}

// The page that QUESTION_REF3 names: that of a form set by GUID, or the one top-level page of a
// driver by its device path text, or else the control's own.
EFI_STATUS QuestionRef3Page(const EVALUATION& e, const IFR_OPCODE& op, UINTN* pageNumber) {
  EFI_STRING_ID devicePath = 0;
  EFI_GUID formSet = {};
  if (op.Length > sizeof(EFI_IFR_OP_HEADER) &&
      !ExprField(op, offsetof(EFI_IFR_QUESTION_REF3_2, DevicePath), &devicePath))
    return EFI_INVALID_PARAMETER;
  if (op.Length > sizeof(EFI_IFR_QUESTION_REF3_2) && !ExprField(op, offsetof(EFI_IFR_QUESTION_REF3_3, Guid), &formSet))
    return EFI_INVALID_PARAMETER;
  const EXPR_CONTEXT& context = *gExprContext;
  if (formSet != EFI_GUID{}) {
    for (UINTN number = 0; const SETUP_PAGE* page = context.PageAt(number); ++number) {
      const EFI_GUID* guid = context.PageFormSetGuid(page);
      if (guid && *guid == formSet) {
        *pageNumber = number;
        return EFI_SUCCESS;
      }
    }
    return EFI_NOT_FOUND;
  }
  if (devicePath == 0) {
    *pageNumber = e.Control->PageNumber;
    return EFI_SUCCESS;
  }
  PoolPtr<CHAR16> wanted(context.LoadString(e.Control->HiiHandle, devicePath));
  if (!wanted) return EFI_NOT_FOUND;
  UINTN matches = 0;
  // Page 0 is the root page that the setup core makes; it belongs to no driver.
  for (UINTN number = 1; const SETUP_PAGE* page = context.PageAt(number); ++number) {
    if (page->ParentPageNumber != 0 || page->HiiHandle == kNoFormSetHandle) continue;
    const CHAR16* text = context.DriverDevicePathText(page->HiiHandle);
    if (text && WideStrCmp(text, wanted.Get()) == 0) {
      *pageNumber = number;
      ++matches;
    }
  }
  return matches == 1 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS QuestionRef3(const EVALUATION& e, const IFR_OPCODE& op, EXPR_VALUE* result) {
  EFI_QUESTION_ID questionId;
  EFI_STATUS status = PopQuestionId(&questionId);
  if (EFI_ERROR(status)) return status;
  UINTN pageNumber;
  status = QuestionRef3Page(e, op, &pageNumber);
  if (EFI_ERROR(status)) return status;
  return QuestionValue(questionId, pageNumber, result);
}

// A rule's expression runs on top of the current stacks and leaves its one value there.
EFI_STATUS RuleRef(const EVALUATION& e, const IFR_OPCODE& op) {
  UINT8 ruleId;
  if (!ExprField(op, offsetof(EFI_IFR_RULE_REF, RuleId), &ruleId)) return EFI_INVALID_PARAMETER;
  if (e.RuleDepth >= kExprMaxRuleDepth) return EFI_INVALID_PARAMETER;
  const SETUP_PAGE* page = gExprContext->PageAt(e.Control->PageNumber);
  const SETUP_CONTROL* rule = nullptr;
  for (UINTN position = 0; page && !rule && position < page->ControlCount; ++position) {
    UINT32 offset;
    const SETUP_CONTROL* record =
        PageControlOffset(page, position, &offset) ? gExprContext->ControlAt(offset) : nullptr;
    if (record && ControlType(*record) == CTRL_RULE && record->QuestionId == ruleId) rule = record;
  }
  if (!rule) return EFI_NOT_FOUND;

  EVALUATION inner{e.Control, IfrBytesFrom(rule->ConditionStart), 0, e.RuleDepth + 1};
  const UINTN values = ExprStackDepth(gExprValueStack);
  const UINTN scopeBase = ExprStackDepth(gExprScopeStack);
  EFI_STATUS status = ExprScopePush(EFI_IFR_RULE_OP);
  if (!EFI_ERROR(status)) status = RunExpression(&inner, scopeBase);
  ExprStackCut(&gExprScopeStack, scopeBase);
  if (EFI_ERROR(status)) return status;
  return ExprStackDepth(gExprValueStack) == values + 1 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

// ---- Logic, comparisons and arithmetic -------------------------------------------------------

EFI_STATUS Logic(UINT8 opcode, EXPR_VALUE* result) {
  EXPR_VALUE right, left;
  EFI_STATUS status = ExprPop(&right);
  if (!EFI_ERROR(status) && opcode != EFI_IFR_NOT_OP) status = ExprPop(&left);
  if (EFI_ERROR(status)) return status;
  if (right.Type != EFI_IFR_TYPE_BOOLEAN) return EFI_INVALID_PARAMETER;
  if (opcode == EFI_IFR_NOT_OP) {
    *result = EXPR_VALUE::FromBoolean(!right.Boolean());
    return EFI_SUCCESS;
  }
  if (left.Type != EFI_IFR_TYPE_BOOLEAN) return EFI_INVALID_PARAMETER;
  const bool a = left.Boolean(), b = right.Boolean();
  *result = EXPR_VALUE::FromBoolean(opcode == EFI_IFR_AND_OP ? a && b : a || b);
  return EFI_SUCCESS;
}

// The value popped first when the condition holds, else the one popped second.
EFI_STATUS Conditional(EXPR_VALUE* result) {
  EXPR_VALUE first, second, condition;
  const EFI_STATUS status = ExprPop(&first, &second, &condition);
  if (EFI_ERROR(status)) return status;
  if (condition.Type != EFI_IFR_TYPE_BOOLEAN) return EFI_INVALID_PARAMETER;
  *result = condition.Boolean() ? first : second;
  return EFI_SUCCESS;
}

EFI_STATUS Compare(const EVALUATION& e, UINT8 opcode, EXPR_VALUE* result) {
  EXPR_VALUE right, left;
  EFI_STATUS status = ExprPop(&right, &left);
  if (EFI_ERROR(status)) return status;
  if (right.Type > EFI_IFR_TYPE_BOOLEAN && !ExprIsString(right)) return EFI_INVALID_PARAMETER;
  INTN r;
  if (EFI_ERROR(ExprCompareValues(left, right, e.Control->HiiHandle, &r))) return EFI_INVALID_PARAMETER;
  *result = EXPR_VALUE::FromBoolean(ComparisonHolds(opcode, r));
  return EFI_SUCCESS;
}

EFI_STATUS Arithmetic(UINT8 opcode, EXPR_VALUE* result) {
  EXPR_VALUE right, left;
  EFI_STATUS status = ExprPop(&right);
  if (!EFI_ERROR(status) && opcode != EFI_IFR_BITWISE_NOT_OP) status = ExprPop(&left);
  if (EFI_ERROR(status)) return status;
  if (!ExprIsScalar(right)) return EFI_INVALID_PARAMETER;
  UINT64 n;
  if (opcode == EFI_IFR_BITWISE_NOT_OP) {
    n = ~right.Number();
  } else if (!ExprIsScalar(left) || !ExprArithmetic(opcode, left.Number(), right.Number(), &n)) {
    return EFI_INVALID_PARAMETER;
  }
  *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, n);
  return EFI_SUCCESS;
}

// ---- Constants -------------------------------------------------------------------------------

template <typename T>
EFI_STATUS Constant(const IFR_OPCODE& op, UINT8 type, EXPR_VALUE* result) {
  T value;
  if (!ExprField(op, sizeof(EFI_IFR_OP_HEADER), &value)) return EFI_INVALID_PARAMETER;
  *result = EXPR_VALUE::FromNumber(type, value);
  return EFI_SUCCESS;
}

EFI_STATUS StringRef1(const IFR_OPCODE& op, EXPR_VALUE* result) {
  EFI_STRING_ID id;
  if (!ExprField(op, offsetof(EFI_IFR_STRING_REF1, StringId), &id)) return EFI_INVALID_PARAMETER;
  *result = EXPR_VALUE::FromStringId(id);
  return EFI_SUCCESS;
}

// The one-byte format or flags field of TO_STRING, FIND and SPAN.
bool ByteOperand(const IFR_OPCODE& op, UINT8* value) { return ExprField(op, sizeof(EFI_IFR_OP_HEADER), value); }

EFI_STATUS Duplicate() {
  EXPR_VALUE value;
  EFI_STATUS status = ExprPop(&value);
  if (!EFI_ERROR(status)) status = ExprValuePush(value);
  if (!EFI_ERROR(status)) status = ExprValuePush(value);
  return status;
}

// ---- The operator table ----------------------------------------------------------------------

// Whether an opcode is an operator; every other opcode, END included, closes the scope.
bool IsOperator(UINT8 opcode) {
  switch (opcode) {
    case EFI_IFR_EQ_ID_VAL_OP:
    case EFI_IFR_EQ_ID_ID_OP:
    case EFI_IFR_EQ_ID_VAL_LIST_OP:
    case EFI_IFR_AND_OP:
    case EFI_IFR_OR_OP:
    case EFI_IFR_NOT_OP:
    case EFI_IFR_TO_LOWER_OP:
    case EFI_IFR_TO_UPPER_OP:
    case EFI_IFR_VERSION_OP:
    case EFI_IFR_MATCH_OP:
    case EFI_IFR_BITWISE_NOT_OP:
    case EFI_IFR_RULE_REF_OP:
    case EFI_IFR_QUESTION_REF1_OP:
    case EFI_IFR_QUESTION_REF2_OP:
    case EFI_IFR_UINT8_OP:
    case EFI_IFR_UINT16_OP:
    case EFI_IFR_UINT32_OP:
    case EFI_IFR_UINT64_OP:
    case EFI_IFR_TRUE_OP:
    case EFI_IFR_FALSE_OP:
    case EFI_IFR_TO_UINT_OP:
    case EFI_IFR_TO_STRING_OP:
    case EFI_IFR_TO_BOOLEAN_OP:
    case EFI_IFR_MID_OP:
    case EFI_IFR_FIND_OP:
    case EFI_IFR_TOKEN_OP:
    case EFI_IFR_STRING_REF1_OP:
    case EFI_IFR_STRING_REF2_OP:
    case EFI_IFR_CONDITIONAL_OP:
    case EFI_IFR_QUESTION_REF3_OP:
    case EFI_IFR_ZERO_OP:
    case EFI_IFR_ONE_OP:
    case EFI_IFR_ONES_OP:
    case EFI_IFR_UNDEFINED_OP:
    case EFI_IFR_LENGTH_OP:
    case EFI_IFR_DUP_OP:
    case EFI_IFR_THIS_OP:
    case EFI_IFR_SPAN_OP:
    case EFI_IFR_CATENATE_OP: return true;
    default: return IsComparison(opcode) || ExprIsBinaryArithmetic(opcode);
  }
}

// Applies one operator; its result is pushed.
EFI_STATUS ApplyOperator(const EVALUATION& e, const IFR_OPCODE& op) {
  const SETUP_CONTROL* control = e.Control;
  EXPR_VALUE result = EXPR_VALUE::None();
  UINT8 byte;
  EFI_STATUS status;
  switch (op.OpCode) {
    case EFI_IFR_RULE_REF_OP: return RuleRef(e, op);
    case EFI_IFR_DUP_OP: return Duplicate();

    case EFI_IFR_EQ_ID_VAL_OP: status = EqualIdValue(e, op, &result); break;
    case EFI_IFR_EQ_ID_ID_OP: status = EqualIdId(e, op, &result); break;
    case EFI_IFR_EQ_ID_VAL_LIST_OP: status = EqualIdValueList(e, op, &result); break;
    case EFI_IFR_QUESTION_REF1_OP: {
      EFI_QUESTION_ID questionId;
      status = ExprField(op, offsetof(EFI_IFR_QUESTION_REF1, QuestionId), &questionId)
                   ? QuestionValue(questionId, control->PageNumber, &result)
                   : EFI_INVALID_PARAMETER;
      break;
    }
    case EFI_IFR_QUESTION_REF2_OP: {
      EFI_QUESTION_ID questionId;
      status = PopQuestionId(&questionId);
      if (!EFI_ERROR(status)) status = QuestionValue(questionId, control->PageNumber, &result);
      break;
    }
    case EFI_IFR_QUESTION_REF3_OP: status = QuestionRef3(e, op, &result); break;
    case EFI_IFR_THIS_OP: status = QuestionValue(control->QuestionId, control->PageNumber, &result); break;

    case EFI_IFR_AND_OP:
    case EFI_IFR_OR_OP:
    case EFI_IFR_NOT_OP: status = Logic(op.OpCode, &result); break;
    case EFI_IFR_CONDITIONAL_OP: status = Conditional(&result); break;
    case EFI_IFR_BITWISE_NOT_OP: status = Arithmetic(op.OpCode, &result); break;

    case EFI_IFR_UINT8_OP: status = Constant<UINT8>(op, EFI_IFR_TYPE_NUM_SIZE_8, &result); break;
    case EFI_IFR_UINT16_OP: status = Constant<UINT16>(op, EFI_IFR_TYPE_NUM_SIZE_16, &result); break;
    case EFI_IFR_UINT32_OP: status = Constant<UINT32>(op, EFI_IFR_TYPE_NUM_SIZE_32, &result); break;
    case EFI_IFR_UINT64_OP: status = Constant<UINT64>(op, EFI_IFR_TYPE_NUM_SIZE_64, &result); break;
    case EFI_IFR_ZERO_OP: result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, 0), status = EFI_SUCCESS; break;
    case EFI_IFR_ONE_OP: result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, 1), status = EFI_SUCCESS; break;
    case EFI_IFR_ONES_OP:
      result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, kAllOnes), status = EFI_SUCCESS;
      break;
    case EFI_IFR_TRUE_OP: result = EXPR_VALUE::FromBoolean(true), status = EFI_SUCCESS; break;
    case EFI_IFR_FALSE_OP: result = EXPR_VALUE::FromBoolean(false), status = EFI_SUCCESS; break;
    case EFI_IFR_UNDEFINED_OP: result = EXPR_VALUE::None(), status = EFI_SUCCESS; break;
    case EFI_IFR_VERSION_OP:
      result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_16, kExprIfrVersion), status = EFI_SUCCESS;
      break;
    case EFI_IFR_STRING_REF1_OP: status = StringRef1(op, &result); break;

    case EFI_IFR_TO_LOWER_OP:
    case EFI_IFR_TO_UPPER_OP: status = ExprChangeCase(control, op.OpCode == EFI_IFR_TO_UPPER_OP, &result); break;
    case EFI_IFR_MATCH_OP: status = ExprMatch(control, &result); break;
    case EFI_IFR_TO_UINT_OP: status = ExprToUint(control, &result); break;
    case EFI_IFR_TO_STRING_OP:
      status = ByteOperand(op, &byte) ? ExprToString(control, byte, &result) : EFI_INVALID_PARAMETER;
      break;
    case EFI_IFR_TO_BOOLEAN_OP: status = ExprToBoolean(control, &result); break;
    case EFI_IFR_MID_OP: status = ExprMid(control, &result); break;
    case EFI_IFR_FIND_OP:
      status = ByteOperand(op, &byte) ? ExprFind(control, byte, &result) : EFI_INVALID_PARAMETER;
      break;
    case EFI_IFR_TOKEN_OP: status = ExprToken(control, &result); break;
    case EFI_IFR_STRING_REF2_OP: status = ExprStringRef2(control, &result); break;
    case EFI_IFR_LENGTH_OP: status = ExprLength(control, &result); break;
    case EFI_IFR_SPAN_OP:
      status = ByteOperand(op, &byte) ? ExprSpan(control, byte, &result) : EFI_INVALID_PARAMETER;
      break;
    case EFI_IFR_CATENATE_OP: status = ExprCatenate(control, &result); break;

    default: status = IsComparison(op.OpCode) ? Compare(e, op.OpCode, &result) : Arithmetic(op.OpCode, &result); break;
  }
  return EFI_ERROR(status) ? status : ExprValuePush(result);
}

// Applies opcodes from the evaluation's position until the scope stack falls back to
// scopeBase. An opcode that is no operator closes the innermost scope; only an END is consumed.
EFI_STATUS RunExpression(EVALUATION* e, UINTN scopeBase) {
  while (ExprStackDepth(gExprScopeStack) > scopeBase) {
    const IFR_OPCODE op = IfrOpcodeAt(e->Code, e->Position);
    if (!op) return EFI_INVALID_PARAMETER;
    if (!IsOperator(op.OpCode)) {
      UINT8 closed;
      ExprScopePop(&closed);
      if (op.OpCode == EFI_IFR_END_OP) e->Position += op.Length;
      continue;
    }
    const EFI_STATUS status = ApplyOperator(*e, op);
    if (EFI_ERROR(status)) return status;
    e->Position += op.Length;
  }
  return EFI_SUCCESS;
}

// The one value an expression leaves.
EFI_STATUS TakeResult(EXPR_VALUE* result) {
  EXPR_VALUE extra;
  if (EFI_ERROR(ExprValuePop(result)) || !EFI_ERROR(ExprValuePop(&extra))) return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}

}  // namespace

bool ExprIsBinaryArithmetic(UINT8 opcode) {
  return opcode == EFI_IFR_BITWISE_AND_OP || opcode == EFI_IFR_BITWISE_OR_OP ||
         (opcode >= EFI_IFR_SHIFT_LEFT_OP && opcode <= EFI_IFR_MODULO_OP);
}

bool ExprArithmetic(UINT8 opcode, UINT64 left, UINT64 right, UINT64* result) {
  constexpr UINT64 kShiftMask = 63;
  const UINT64 right32 = right & 0xFFFFFFFF;
  switch (opcode) {
    case EFI_IFR_BITWISE_AND_OP: *result = left & right; return true;
    case EFI_IFR_BITWISE_OR_OP: *result = left | right; return true;
    case EFI_IFR_SHIFT_LEFT_OP: *result = left << (right & kShiftMask); return true;
    case EFI_IFR_SHIFT_RIGHT_OP: *result = left >> (right & kShiftMask); return true;
    case EFI_IFR_ADD_OP: *result = left + right; return true;
    case EFI_IFR_SUBTRACT_OP: *result = left - right; return true;
    case EFI_IFR_MULTIPLY_OP: *result = left * right32; return true;
    case EFI_IFR_DIVIDE_OP:
      if (right32 == 0) return false;
      *result = left / right32;
      return true;
    case EFI_IFR_MODULO_OP:
      if (right32 == 0) return false;
      *result = left % right32;
      return true;
    default: return false;
  }
}

EFI_STATUS ExprEvaluate(const SETUP_CONTROL* control, EXPR_VALUE* result, UINTN* consumed) {
  *result = EXPR_VALUE::None();
  *consumed = 0;
  ExprStackCut(&gExprValueStack, 0);
  if (!gExprContext) return EFI_NOT_READY;
  if (!control) return EFI_INVALID_PARAMETER;

  EVALUATION e{control, IfrBytesFrom(control->ConditionStart), 0, 0};
  const IFR_OPCODE opener = IfrOpcodeAt(e.Code, 0);
  if (!opener) return EFI_INVALID_PARAMETER;
  if (!IsConditionOpener(opener.OpCode) && opener.OpCode != EFI_IFR_VALUE_OP) return EFI_SUCCESS;

  const UINTN scopeBase = ExprStackDepth(gExprScopeStack);
  EFI_STATUS status = ExprScopePush(opener.OpCode);
  if (!EFI_ERROR(status)) {
    if (IsCheckOpener(opener.OpCode)) gCurrentCheckOpcode = control->ConditionStart;
    e.Position = opener.Length;
    status = RunExpression(&e, scopeBase);
  }
  if (!EFI_ERROR(status)) status = TakeResult(result);
  if (EFI_ERROR(status)) *result = EXPR_VALUE::None();
  gCurrentCheckOpcode = nullptr;
  ExprStackCut(&gExprScopeStack, scopeBase);
  *consumed = e.Position;
  return status;
}

UINTN IfrConditionScopeLength(const UINT8* opcode) {
  if (!gExprContext) return 0;
  const Bytes bytes = IfrBytesFrom(opcode);
  const IFR_OPCODE op = IfrOpcodeAt(bytes, 0);
  UINTN end;
  if (!op || !IsConditionOpener(op.OpCode) || !ExprScopeExtent(bytes, op.Length, &end)) return 0;
  return end;
}
