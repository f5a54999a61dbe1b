// Values of IFR expressions and the two stacks that the form parser and the evaluators share.
#pragma once

#include <cstring>

#include "uefi/base.h"
#include "uefi/hii/ifr.h"

// One stack entry: byte 0 an EFI_IFR_TYPE code, bytes 1-22 the value. Numbers are a
// little-endian UINT64 at byte 1 (always all eight bytes), a BOOLEAN is byte 1, a STRING is the
// UINT16 string id of the form set at byte 1, TIME and DATE are their EFI_HII_TIME and
// EFI_HII_DATE bytes. Entries of the scope stack carry an opcode in byte 1.
//
// EFI_IFR_TYPE_OTHER stands for "no value": the result of a failed or empty evaluation.
struct EXPR_VALUE {
  UINT8 Type;
  UINT8 Data[22];

  UINT64 Number() const {
    UINT64 n;
    std::memcpy(&n, Data, sizeof(n));
    return n;
  }
  BOOLEAN Boolean() const { return Data[0]; }
  EFI_STRING_ID StringId() const {
    EFI_STRING_ID id;
    std::memcpy(&id, Data, sizeof(id));
    return id;
  }

  static EXPR_VALUE Of(UINT8 type) { return EXPR_VALUE{type, {}}; }
  static EXPR_VALUE FromNumber(UINT8 type, UINT64 n) {
    EXPR_VALUE value = Of(type);
    std::memcpy(value.Data, &n, sizeof(n));
    return value;
  }
  static EXPR_VALUE FromBoolean(bool b) {
    EXPR_VALUE value = Of(EFI_IFR_TYPE_BOOLEAN);
    value.Data[0] = b ? TRUE : FALSE;
    return value;
  }
  static EXPR_VALUE FromStringId(EFI_STRING_ID id) {
    EXPR_VALUE value = Of(EFI_IFR_TYPE_STRING);
    std::memcpy(value.Data, &id, sizeof(id));
    return value;
  }
  static EXPR_VALUE None() { return Of(EFI_IFR_TYPE_OTHER); }
};
static_assert(sizeof(EXPR_VALUE) == 23);
static_assert(offsetof(EXPR_VALUE, Data) == 1);

// Type classes that the operators accept.
constexpr bool ExprIsNumber(const EXPR_VALUE& v) { return v.Type <= EFI_IFR_TYPE_NUM_SIZE_64; }
// Numbers, BOOLEAN, TIME and DATE: the types that the bitwise and arithmetic operators take.
constexpr bool ExprIsScalar(const EXPR_VALUE& v) { return v.Type <= EFI_IFR_TYPE_DATE; }
constexpr bool ExprIsString(const EXPR_VALUE& v) { return v.Type == EFI_IFR_TYPE_STRING; }

// A stack of entries in one pool block. Top is the next free entry.
struct EXPR_STACK {
  EXPR_VALUE* Base;
  EXPR_VALUE* End;
  EXPR_VALUE* Top;
};

// Opcodes of the scopes that are open (the form parser's and those of the evaluation running).
extern EXPR_STACK gExprScopeStack;
// Operands of the evaluation running.
extern EXPR_STACK gExprValueStack;

// Moves the stack into a new block of (entries in use + 100) entries; the old block is freed.
EFI_STATUS ExprStackGrow(EXPR_STACK* stack);

EFI_STATUS ExprScopePush(UINT8 opcode);
// EFI_ACCESS_DENIED when the stack is empty.
EFI_STATUS ExprScopePop(UINT8* opcode);

EFI_STATUS ExprValuePush(const EXPR_VALUE& value);
// EFI_ACCESS_DENIED when the stack is empty.
EFI_STATUS ExprValuePop(EXPR_VALUE* value);

inline UINTN ExprStackDepth(const EXPR_STACK& stack) { return static_cast<UINTN>(stack.Top - stack.Base); }
// Drops the entries above depth; a stack at or below it is left as it is.
void ExprStackCut(EXPR_STACK* stack, UINTN depth);
