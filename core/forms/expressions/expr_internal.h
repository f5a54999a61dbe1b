// Pieces shared by the files of the expression engine; not for its callers.
#pragma once

#include "core/forms/expressions/expressions.h"
#include "core/support/pool.h"

// The field at offset of an opcode; false when the opcode is too short to hold it.
template <typename T>
bool ExprField(const IFR_OPCODE& op, UINTN offset, T* value) {
  if (!op.Has(offset, sizeof(T))) return false;
  *value = op.Field<T>(offset);
  return true;
}

// The offset just past the opcode at offset with its whole scope; false when the scope is not
// closed inside ifr.
inline bool ExprScopeExtent(Bytes ifr, UINTN offset, UINTN* past) {
  const IFR_OPCODE op = IfrOpcodeAt(ifr, offset);
  if (!op) return false;
  if (!op.Scope) {
    *past = offset + op.Length;
    return true;
  }
  const UINTN end = IfrScopeEnd(ifr, offset);
  if (end >= ifr.size()) return false;
  *past = end + IfrOpcodeAt(ifr, end).Length;
  return true;
}

// The text of a STRING value in the control's form set; EFI_NOT_FOUND when it has none.
EFI_STATUS ExprLoadText(const SETUP_CONTROL* control, const EXPR_VALUE& value, PoolPtr<CHAR16>* text);
// A new string of the control's form set holding text, as a STRING value.
EFI_STATUS ExprNewString(const SETUP_CONTROL* control, const CHAR16* text, EXPR_VALUE* result);
// gUnicodeCollation, located when it is not yet known.
EFI_STATUS ExprCollation(EFI_UNICODE_COLLATION_PROTOCOL** collation);

// The string operators that the public list leaves out; like those, each pops its operands.
EFI_STATUS ExprChangeCase(const SETUP_CONTROL* control, bool upper, EXPR_VALUE* result);
EFI_STATUS ExprLength(const SETUP_CONTROL* control, EXPR_VALUE* result);
EFI_STATUS ExprToBoolean(const SETUP_CONTROL* control, EXPR_VALUE* result);
EFI_STATUS ExprStringRef2(const SETUP_CONTROL* control, EXPR_VALUE* result);

// The binary bitwise and arithmetic operators (BITWISE_AND, BITWISE_OR, SHIFT_LEFT to MODULO).
bool ExprIsBinaryArithmetic(UINT8 opcode);
// left op right with 64-bit wrap; the right operand of MULTIPLY, DIVIDE and MODULO is its low 32
// bits. False for a division by zero.
bool ExprArithmetic(UINT8 opcode, UINT64 left, UINT64 right, UINT64* result);

// Pops the operands of an operator, the last-pushed first: Pop(&right, &left).
inline EFI_STATUS ExprPop(EXPR_VALUE* value) { return ExprValuePop(value); }
template <typename... Rest>
EFI_STATUS ExprPop(EXPR_VALUE* value, Rest*... rest) {
  const EFI_STATUS status = ExprValuePop(value);
  if (EFI_ERROR(status)) return status;
  return ExprPop(rest...);
}
