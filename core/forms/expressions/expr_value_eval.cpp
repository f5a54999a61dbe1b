// ExprEvaluateValue: the value expressions of READ, WRITE and DEFAULT/VALUE. They walk their
// scope once, apply the operators they know and step over every other opcode; any fault ends
// the walk with an UNDEFINED result, so that nothing is stored from it.
#include "core/forms/expressions/expr_internal.h"
#include "core/forms/form_walker.h"

namespace {

struct VALUE_WALK {
  const SETUP_CONTROL* Control;
  Bytes Code;  // the package from the expression's first opcode on
  UINTN Position;
};

// The variable, offset and width that a GET or SET names, in the control's form set.
bool StoreOperand(const VALUE_WALK& w, const IFR_OPCODE& op, UINT32* variable, UINT16* offset, UINTN* width) {
  EFI_VARSTORE_ID varStoreId;
  UINT8 type;
  if (!ExprField(op, offsetof(EFI_IFR_GET, VarStoreId), &varStoreId) ||
      !ExprField(op, offsetof(EFI_IFR_GET, VarStoreInfo), offset) ||
      !ExprField(op, offsetof(EFI_IFR_GET, VarStoreType), &type))
    return false;
  // Stored values wider than a number are not the expressions' to read or write.
  *width = IfrCopyTypedValue(type, {}, 0, nullptr, {});
  return *width != 0 && *width <= sizeof(UINT64) &&
         !EFI_ERROR(gExprContext->FindVarStore(varStoreId, w.Control, variable));
}

bool Get(const VALUE_WALK& w, const IFR_OPCODE& op) {
  UINT32 variable;
  UINT16 offset;
  UINTN width;
  UINT64 stored = 0;
  if (!StoreOperand(w, op, &variable, &offset, &width) ||
      EFI_ERROR(gExprContext->GetValue(variable, offset, width, &stored)))
    return false;
  return !EFI_ERROR(ExprValuePush(EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, stored)));
}

bool Set(const VALUE_WALK& w, const IFR_OPCODE& op) {
  UINT32 variable;
  UINT16 offset;
  UINTN width;
  EXPR_VALUE value;
  if (!StoreOperand(w, op, &variable, &offset, &width) || EFI_ERROR(ExprPop(&value))) return false;
  if (value.Type != EFI_IFR_TYPE_UNDEFINED) {
    const UINT64 number = value.Number();
    if (EFI_ERROR(gExprContext->SetValue(variable, offset, width, &number))) return false;
  }
  return !EFI_ERROR(ExprValuePush(value));
}

bool This(const VALUE_WALK& w) {
  EXPR_VALUE value = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, 0);
  return !EFI_ERROR(ExprGetQuestionValue(w.Control->QuestionId, w.Control->PageNumber, &value)) &&
         !EFI_ERROR(ExprValuePush(value));
}

// A comparison whose operands cannot be compared pushes nothing.
bool Compare(const IFR_OPCODE& op) {
  EXPR_VALUE right, left;
  if (EFI_ERROR(ExprPop(&right, &left))) return false;
  INTN r;
  if ((right.Type > EFI_IFR_TYPE_BOOLEAN && !ExprIsString(right)) ||
      EFI_ERROR(ExprCompareValues(left, right, kNoFormSetHandle, &r)))
    return true;
  EXPR_VALUE result;
  ExprApplyValueOperator(op, &result, r);
  return !EFI_ERROR(ExprValuePush(result));
}

// Operands of the wrong type give 0; a division by zero fails the walk.
bool Arithmetic(const IFR_OPCODE& op) {
  EXPR_VALUE right, left;
  if (EFI_ERROR(ExprPop(&right, &left))) return false;
  UINT64 n = 0;
  if (ExprIsScalar(left) && ExprIsScalar(right)) {
    if (!ExprArithmetic(op.OpCode, left.Number(), right.Number(), &n)) return false;
    return !EFI_ERROR(ExprValuePush(EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_64, n)));
  }
  return !EFI_ERROR(ExprValuePush(EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, 0)));
}

// The value popped first when the condition holds, else the one popped second.
bool Conditional() {
  EXPR_VALUE first, second, condition;
  if (EFI_ERROR(ExprPop(&first, &second, &condition))) return false;
  return !EFI_ERROR(ExprValuePush(condition.Boolean() ? first : second));
}

// MAP: the input is matched against the match member of each {match, result} pair; the result of
// the first pair that compares equal is pushed, or else the last match member. w.Position moves
// past the MAP's END.
bool Map(VALUE_WALK* w, const IFR_OPCODE& map) {
  UINTN end;
  EXPR_VALUE input;
  if (!ExprScopeExtent(w->Code, w->Position, &end) || EFI_ERROR(ExprPop(&input))) return false;
  EXPR_VALUE last = EXPR_VALUE::Of(EFI_IFR_TYPE_UNDEFINED);
  UINTN position = w->Position + map.Length;
  w->Position = end;
  for (;;) {
    UINTN afterMatch, afterResult;
    const IFR_OPCODE match = IfrOpcodeAt(w->Code, position);
    if (!match || match.OpCode == EFI_IFR_END_OP) break;
    if (!ExprScopeExtent(w->Code, position, &afterMatch)) return false;
    ExprApplyValueOperator(match, &last, 0);
    const IFR_OPCODE result = IfrOpcodeAt(w->Code, afterMatch);
    if (!result || result.OpCode == EFI_IFR_END_OP) break;
    if (!ExprScopeExtent(w->Code, afterMatch, &afterResult)) return false;
    INTN r;
    if (!EFI_ERROR(ExprCompareValues(last, input, kNoFormSetHandle, &r)) && r == 0) {
      EXPR_VALUE value;
      ExprApplyValueOperator(result, &value, 0);
      return !EFI_ERROR(ExprValuePush(value));
    }
    position = afterResult;
  }
  return !EFI_ERROR(ExprValuePush(last));
}

// One opcode of the walk; false ends it with no value.
bool Step(VALUE_WALK* w, const IFR_OPCODE& op) {
  if (op.OpCode == EFI_IFR_MAP_OP) return Map(w, op);
  w->Position += op.Length;
  if (ExprIsBinaryArithmetic(op.OpCode)) return Arithmetic(op);
  switch (op.OpCode) {
    case EFI_IFR_UNDEFINED_OP: return false;
    case EFI_IFR_GET_OP: return Get(*w, op);
    case EFI_IFR_SET_OP: return Set(*w, op);
    case EFI_IFR_THIS_OP: return This(*w);
    case EFI_IFR_CONDITIONAL_OP: return Conditional();
    case EFI_IFR_EQUAL_OP:
    case EFI_IFR_NOT_EQUAL_OP:
    case EFI_IFR_GREATER_THAN_OP:
    case EFI_IFR_GREATER_EQUAL_OP:
    case EFI_IFR_LESS_THAN_OP:
    case EFI_IFR_LESS_EQUAL_OP: return Compare(op);
    case EFI_IFR_UINT8_OP:
    case EFI_IFR_UINT16_OP:
    case EFI_IFR_UINT32_OP:
    case EFI_IFR_UINT64_OP: {
      EXPR_VALUE constant;
      ExprApplyValueOperator(op, &constant, 0);
      return constant.Type != EFI_IFR_TYPE_UNDEFINED && !EFI_ERROR(ExprValuePush(constant));
    }
    default: return true;  // END and every opcode not named above are stepped over
  }
}

EXPR_VALUE NumberOrUndefined(bool ok, UINT8 type, UINT64 n) {
  return ok ? EXPR_VALUE::FromNumber(type, n) : EXPR_VALUE::Of(EFI_IFR_TYPE_UNDEFINED);
}

template <typename T>
EXPR_VALUE ConstantOf(const IFR_OPCODE& op, UINT8 type) {
  T value{};
  const bool ok = ExprField(op, sizeof(EFI_IFR_OP_HEADER), &value);
  return NumberOrUndefined(ok, type, value);
}

// AND, OR and NOT over BOOLEANs of the value stack, as 0 or 1.
EXPR_VALUE ValueLogic(UINT8 opcode) {
  EXPR_VALUE right, left;
  if (EFI_ERROR(ExprPop(&right)) || right.Type != EFI_IFR_TYPE_BOOLEAN) return EXPR_VALUE::Of(EFI_IFR_TYPE_UNDEFINED);
  if (opcode == EFI_IFR_NOT_OP) return EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, !right.Boolean());
  if (EFI_ERROR(ExprPop(&left)) || left.Type != EFI_IFR_TYPE_BOOLEAN) return EXPR_VALUE::Of(EFI_IFR_TYPE_UNDEFINED);
  const bool a = left.Boolean(), b = right.Boolean();
  return EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, opcode == EFI_IFR_AND_OP ? a && b : a || b);
}

}  // namespace

void ExprApplyValueOperator(const IFR_OPCODE& op, EXPR_VALUE* result, INTN comparison) {
  switch (op.OpCode) {
    case EFI_IFR_UINT8_OP: *result = ConstantOf<UINT8>(op, EFI_IFR_TYPE_NUM_SIZE_8); break;
    case EFI_IFR_UINT16_OP: *result = ConstantOf<UINT16>(op, EFI_IFR_TYPE_NUM_SIZE_16); break;
    case EFI_IFR_UINT32_OP: *result = ConstantOf<UINT32>(op, EFI_IFR_TYPE_NUM_SIZE_32); break;
    case EFI_IFR_UINT64_OP: *result = ConstantOf<UINT64>(op, EFI_IFR_TYPE_NUM_SIZE_64); break;
    case EFI_IFR_EQUAL_OP: *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, comparison == 0); break;
    case EFI_IFR_NOT_EQUAL_OP: *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, comparison != 0); break;
    case EFI_IFR_GREATER_THAN_OP: *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, comparison > 0); break;
    case EFI_IFR_GREATER_EQUAL_OP: *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, comparison >= 0); break;
    case EFI_IFR_LESS_THAN_OP: *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, comparison < 0); break;
    case EFI_IFR_LESS_EQUAL_OP: *result = EXPR_VALUE::FromNumber(EFI_IFR_TYPE_NUM_SIZE_8, comparison <= 0); break;
    case EFI_IFR_AND_OP:
    case EFI_IFR_OR_OP:
    case EFI_IFR_NOT_OP: *result = ValueLogic(op.OpCode); break;
    default: *result = EXPR_VALUE::Of(EFI_IFR_TYPE_UNDEFINED); break;
  }
}

void ExprEvaluateValue(const UINT8* first, const SETUP_CONTROL* control, EXPR_VALUE* result) {
  *result = EXPR_VALUE::Of(EFI_IFR_TYPE_UNDEFINED);
  ExprStackCut(&gExprValueStack, 0);
  if (!control || !gExprContext) return;
  VALUE_WALK w{control, IfrBytesFrom(first), 0};
  UINTN end;
  if (!ExprScopeExtent(w.Code, 0, &end)) return;
  while (w.Position < end) {
    const IFR_OPCODE op = IfrOpcodeAt(w.Code, w.Position);
    if (!op || !Step(&w, op)) return;
  }
  EXPR_VALUE top;
  if (!EFI_ERROR(ExprValuePop(&top))) *result = top;
}
