// The IFR expression engine. Conditions (SUPPRESS_IF, GRAY_OUT_IF, DISABLE_IF, INCONSISTENT_IF,
// NO_SUBMIT_IF), VALUE, and the READ, WRITE and default expressions of questions are postfix
// expressions in the forms package; these routines evaluate them for a control record.
//
// Every walk is bounded by the block of IFR that holds the expression (IfrBytesFrom):
// an opcode shorter than its header or its fields, or one that runs past the package, fails the
// evaluation (EFI_INVALID_PARAMETER, or an UNDEFINED value) and touches nothing else.
#pragma once

#include "core/forms/expressions/expr_context.h"
#include "core/forms/expressions/expr_value.h"
#include "core/forms/ifr_bytes.h"
#include "core/forms/records.h"

// The version of the IFR expressions that VERSION answers.
constexpr UINT16 kExprIfrVersion = 0x0231;
// Rules may refer to rules; deeper nesting than this fails the evaluation.
constexpr UINTN kExprMaxRuleDepth = 16;

// The INCONSISTENT_IF or NO_SUBMIT_IF whose expression is being evaluated; null otherwise.
extern const UINT8* gCurrentCheckOpcode;
// Unicode Collation, located on first use.
extern EFI_UNICODE_COLLATION_PROTOCOL* gUnicodeCollation;

// Evaluates the condition or VALUE opcode at the control's ConditionStart to one value. Any
// other opcode there gives EFI_SUCCESS, *consumed 0 and a value of type OTHER. *consumed is the
// byte length of the opcode and its expression, with the END when the expression was closed by
// one. On failure *result has type OTHER. The scope stack is left as it was found.
EFI_STATUS ExprEvaluate(const SETUP_CONTROL* control, EXPR_VALUE* result, UINTN* consumed);

// Evaluates a READ, WRITE or DEFAULT/VALUE expression from its first opcode (through the END of
// that opcode's scope when it opens one). A result of type UNDEFINED means it failed.
void ExprEvaluateValue(const UINT8* first, const SETUP_CONTROL* control, EXPR_VALUE* result);

// One operator of a value expression that takes no part in the walk: a constant, a comparison
// (comparison is ExprCompareValues' answer), or AND, OR, NOT over the value stack. Other
// opcodes give a value of type UNDEFINED.
void ExprApplyValueOperator(const IFR_OPCODE& op, EXPR_VALUE* result, INTN comparison);

// The value of a question, found by QuestionId first among the records of the page and then in
// every page of the same form set. The number is read into the value's UINT64 and its type is
// left as the caller set it. No such question: EFI_SUCCESS with the value unchanged. A page of
// no form set: EFI_NOT_FOUND.
EFI_STATUS ExprGetQuestionValue(EFI_QUESTION_ID questionId, UINTN pageNumber, EXPR_VALUE* value);
// Stores the value's number as the question's value; no such question: EFI_SUCCESS.
EFI_STATUS ExprSetQuestionValue(EFI_QUESTION_ID questionId, UINTN pageNumber, const EXPR_VALUE& value);

// Compares two values: numbers, BOOLEAN, TIME and DATE as signed 64-bit numbers (1, 0, -1);
// two strings by their texts in the form set (the difference of the first differing code
// units). Types OTHER and above, one string against a non-string, a string id 0 or a string
// without text: EFI_INVALID_PARAMETER.
EFI_STATUS ExprCompareValues(const EXPR_VALUE& left, const EXPR_VALUE& right, UINT64 hiiHandle, INTN* result);

// The byte length of a condition opcode (SUPPRESS_IF, NO_SUBMIT_IF, INCONSISTENT_IF,
// GRAY_OUT_IF, DISABLE_IF) with the first term of its expression (that term's whole scope when
// it opens one); 0 for other opcodes and for opcodes that do not fit their package.
UINTN IfrConditionScopeLength(const UINT8* opcode);

// The string operators. Each pops its operands from the value stack and writes its result; the
// texts are those of the control's form set and a new text becomes a new string id there.
EFI_STATUS ExprToString(const SETUP_CONTROL* control, UINT8 format, EXPR_VALUE* result);
EFI_STATUS ExprToUint(const SETUP_CONTROL* control, EXPR_VALUE* result);
EFI_STATUS ExprCatenate(const SETUP_CONTROL* control, EXPR_VALUE* result);
EFI_STATUS ExprMatch(const SETUP_CONTROL* control, EXPR_VALUE* result);
EFI_STATUS ExprFind(const SETUP_CONTROL* control, UINT8 format, EXPR_VALUE* result);
EFI_STATUS ExprMid(const SETUP_CONTROL* control, EXPR_VALUE* result);
EFI_STATUS ExprToken(const SETUP_CONTROL* control, EXPR_VALUE* result);
EFI_STATUS ExprSpan(const SETUP_CONTROL* control, UINT8 flags, EXPR_VALUE* result);
