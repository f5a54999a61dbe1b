#include "core/forms/expressions/expr_value.h"
#include "core/support/pool.h"

EXPR_STACK gExprScopeStack = {};
EXPR_STACK gExprValueStack = {};

namespace {

constexpr UINTN kStackGrowth = 100;

EFI_STATUS StackPush(EXPR_STACK* stack, const EXPR_VALUE& value) {
  if (stack->Top == stack->End) {
    const EFI_STATUS status = ExprStackGrow(stack);
    if (EFI_ERROR(status)) return status;
  }
  *stack->Top++ = value;
  return EFI_SUCCESS;
}

EFI_STATUS StackPop(EXPR_STACK* stack, EXPR_VALUE* value) {
  if (stack->Top == stack->Base) return EFI_ACCESS_DENIED;
  *value = *--stack->Top;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ExprStackGrow(EXPR_STACK* stack) {
  const UINTN used = ExprStackDepth(*stack);
  const UINTN capacity = used + kStackGrowth;
  auto* block = static_cast<EXPR_VALUE*>(PoolAlloc(capacity * sizeof(EXPR_VALUE)));
  if (!block) return EFI_OUT_OF_RESOURCES;
  if (used) std::memcpy(block, stack->Base, used * sizeof(EXPR_VALUE));
  FreePool(stack->Base);
  *stack = EXPR_STACK{block, block + capacity, block + used};
  return EFI_SUCCESS;
}

EFI_STATUS ExprScopePush(UINT8 opcode) {
  EXPR_VALUE entry = EXPR_VALUE::Of(EFI_IFR_TYPE_NUM_SIZE_8);
  entry.Data[0] = opcode;
  return StackPush(&gExprScopeStack, entry);
}

EFI_STATUS ExprScopePop(UINT8* opcode) {
  EXPR_VALUE entry;
  const EFI_STATUS status = StackPop(&gExprScopeStack, &entry);
  if (!EFI_ERROR(status)) *opcode = entry.Data[0];
  return status;
}

EFI_STATUS ExprValuePush(const EXPR_VALUE& value) { return StackPush(&gExprValueStack, value); }

EFI_STATUS ExprValuePop(EXPR_VALUE* value) { return StackPop(&gExprValueStack, value); }

void ExprStackCut(EXPR_STACK* stack, UINTN depth) {
  if (ExprStackDepth(*stack) > depth) stack->Top = stack->Base + depth;
}
