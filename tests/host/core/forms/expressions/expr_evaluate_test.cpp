// ExprEvaluate: every operator family against the form of the fixture, then the walk itself:
// what it consumes, what it leaves on the shared scope stack, and hostile opcode lengths.
#include "core/forms/expressions/expressions.h"
#include "tests/host/core/forms/expressions/expr_fixture.h"

namespace {

// Many operators take no operand bytes and work only on the stack, so their opcode is the bare
// two-byte header.
Ifr O(UINT8 opcode) { return Op(opcode); }
Ifr WithByte(UINT8 opcode, UINT8 operand) { return Op(opcode, {operand}); }
// The question id and the value are two bytes each, so the opcode is 2 + 4 = 6 bytes long, the
// length that the tests of consumed bytes and scope lengths count on.
Ifr EqIdVal(EFI_QUESTION_ID id, UINT16 value) { return Op(EFI_IFR_EQ_ID_VAL_OP, Le(id) + Le(value)); }
Ifr EqIdId(EFI_QUESTION_ID a, EFI_QUESTION_ID b) { return Op(EFI_IFR_EQ_ID_ID_OP, Le(a) + Le(b)); }
// The count field is taken from the list, so it agrees with the values that follow. A list whose
// count is wrong has to be put together by hand, as the ValueListLongerThanOpcode case does.
Ifr EqIdValList(EFI_QUESTION_ID id, std::initializer_list<UINT16> values) {
  // The cast fixes the count at two bytes; size() is wider and would shift every value behind it.
  // For {1, 0x105, 3} the operands are 2 + 2 + 3 * 2 = 10 bytes.
  Ifr list = Le(id) + Le(static_cast<UINT16>(values.size()));
  for (UINT16 v : values) list = list + Le(v);
  return Op(EFI_IFR_EQ_ID_VAL_LIST_OP, list);
}
Ifr QuestionRef1(EFI_QUESTION_ID id) { return Op(EFI_IFR_QUESTION_REF1_OP, Le(id)); }
Ifr RuleRef(UINT8 id) { return WithByte(EFI_IFR_RULE_REF_OP, id); }

// One row of the operator table. Expression holds only the terms; the test adds the SUPPRESS_IF
// around them and the END.
struct OPERATOR_CASE {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters and digits.
  const char* Name;
  Ifr Expression;
  // Either the value that must be left or, through Fails, the status that the evaluation must
  // return.
  EXPECTED Expected;
};

// GoogleTest finds this overload by the argument's type and names the case in its messages instead
// of dumping the struct's bytes.
void PrintTo(const OPERATOR_CASE& c, std::ostream* os) { *os << c.Name; }

// Expressions are in postfix order: operands are pushed from left to right and the operator
// follows, so 10, 4, MODULO gives 10 % 4 = 2. Arithmetic gives a 64-bit number whatever the
// operand widths, while constants and CONDITIONAL keep the width that was pushed.
// DivideByZeroFails divides by 0x100000000, which is not zero as a whole, but its low 32 bits are.
// ShiftLeftMasksCount shifts by 65 & 63 = 1, which makes 2 out of 1.
const OPERATOR_CASE kOperatorCases[] = {
    // Arithmetic and bitwise operators: 64-bit wrap, a 32-bit right operand for the three
    // multiplicative ones, scalar operands only.
    {"AddWraps", U64(~0ull) + U8(2) + O(EFI_IFR_ADD_OP), Num64(1)},
    {"SubtractWraps", U8(1) + U8(2) + O(EFI_IFR_SUBTRACT_OP), Num64(~0ull)},
    {"MultiplyByLow32Bits", U8(3) + U64(0x100000002) + O(EFI_IFR_MULTIPLY_OP), Num64(6)},
    {"DivideByLow32Bits", U8(9) + U64(0x100000003) + O(EFI_IFR_DIVIDE_OP), Num64(3)},
    {"Modulo", U8(10) + U8(4) + O(EFI_IFR_MODULO_OP), Num64(2)},
    {"DivideByZeroFails", U8(1) + U64(0x100000000) + O(EFI_IFR_DIVIDE_OP), Fails(EFI_INVALID_PARAMETER)},
    {"ModuloByZeroFails", U8(1) + U8(0) + O(EFI_IFR_MODULO_OP), Fails(EFI_INVALID_PARAMETER)},
    {"ShiftLeftMasksCount", U8(1) + U8(65) + O(EFI_IFR_SHIFT_LEFT_OP), Num64(2)},
    {"ShiftRightIsLogical", U64(1ull << 63) + U8(63) + O(EFI_IFR_SHIFT_RIGHT_OP), Num64(1)},
    {"BitwiseAnd", U8(0x0C) + U8(0x0A) + O(EFI_IFR_BITWISE_AND_OP), Num64(0x08)},
    {"BitwiseOr", U8(0x0C) + U8(0x0A) + O(EFI_IFR_BITWISE_OR_OP), Num64(0x0E)},
    {"BitwiseNot", U8(0) + O(EFI_IFR_BITWISE_NOT_OP), Num64(~0ull)},
    {"BooleanCountsAsScalar", True() + U8(1) + O(EFI_IFR_ADD_OP), Num64(2)},
    {"StringIsNoScalar", Str(kAbc) + U8(1) + O(EFI_IFR_ADD_OP), Fails(EFI_INVALID_PARAMETER)},
    {"ArithmeticOnEmptyStack", U8(1) + O(EFI_IFR_ADD_OP), Fails(EFI_ACCESS_DENIED)},

    // Comparisons: signed numbers, strings by their text.
    {"SignedLessThan", U64(~0ull) + U8(1) + O(EFI_IFR_LESS_THAN_OP), Bool(true)},
    {"SignedGreaterThan", U64(~0ull) + U8(1) + O(EFI_IFR_GREATER_THAN_OP), Bool(false)},
    {"EqualAcrossWidths", U8(5) + U16(5) + O(EFI_IFR_EQUAL_OP), Bool(true)},
    {"NotEqual", U8(5) + U8(6) + O(EFI_IFR_NOT_EQUAL_OP), Bool(true)},
    {"GreaterEqual", U8(5) + U8(5) + O(EFI_IFR_GREATER_EQUAL_OP), Bool(true)},
    {"LessEqual", U8(6) + U8(5) + O(EFI_IFR_LESS_EQUAL_OP), Bool(false)},
    {"StringsEqualByText", Str(kAbc) + Str(kAbcAgain) + O(EFI_IFR_EQUAL_OP), Bool(true)},
    {"StringsOrderByText", Str(kAbc) + Str(kAbcdef) + O(EFI_IFR_LESS_THAN_OP), Bool(true)},
    {"StringAgainstNumber", Str(kAbc) + U8(1) + O(EFI_IFR_EQUAL_OP), Fails(EFI_INVALID_PARAMETER)},
    {"NumberAgainstString", U8(1) + Str(kAbc) + O(EFI_IFR_EQUAL_OP), Fails(EFI_INVALID_PARAMETER)},
    {"StringWithoutText", Str(kNoText) + Str(kAbc) + O(EFI_IFR_EQUAL_OP), Fails(EFI_INVALID_PARAMETER)},
    {"RightOperandWithoutValue", U8(1) + O(EFI_IFR_UNDEFINED_OP) + O(EFI_IFR_EQUAL_OP), Fails(EFI_INVALID_PARAMETER)},

    // Logic over BOOLEANs only.
    {"And", True() + False() + O(EFI_IFR_AND_OP), Bool(false)},
    {"Or", True() + False() + O(EFI_IFR_OR_OP), Bool(true)},
    {"Not", False() + O(EFI_IFR_NOT_OP), Bool(true)},
    {"AndOfNumber", True() + U8(1) + O(EFI_IFR_AND_OP), Fails(EFI_INVALID_PARAMETER)},
    {"NotOfNumber", U8(0) + O(EFI_IFR_NOT_OP), Fails(EFI_INVALID_PARAMETER)},

    // CONDITIONAL: the value pushed last when the condition holds.
    {"ConditionalTrue", True() + U8(10) + U8(20) + O(EFI_IFR_CONDITIONAL_OP), Num(EFI_IFR_TYPE_NUM_SIZE_8, 20)},
    {"ConditionalFalse", False() + U8(10) + U8(20) + O(EFI_IFR_CONDITIONAL_OP), Num(EFI_IFR_TYPE_NUM_SIZE_8, 10)},
    {"ConditionalOfNumber", U8(1) + U8(10) + U8(20) + O(EFI_IFR_CONDITIONAL_OP), Fails(EFI_INVALID_PARAMETER)},

    // Constants and the stack.
    {"Version", O(EFI_IFR_VERSION_OP), Num(EFI_IFR_TYPE_NUM_SIZE_16, 0x0231)},
    {"Zero", O(EFI_IFR_ZERO_OP), Num(EFI_IFR_TYPE_NUM_SIZE_8, 0)},
    {"One", O(EFI_IFR_ONE_OP), Num(EFI_IFR_TYPE_NUM_SIZE_8, 1)},
    {"Ones", O(EFI_IFR_ONES_OP), Num64(~0ull)},
    {"Uint32", U32(0xDEADBEEF), Num(EFI_IFR_TYPE_NUM_SIZE_32, 0xDEADBEEF)},
    {"Undefined", O(EFI_IFR_UNDEFINED_OP), NoValue()},
    {"Dup", U8(7) + O(EFI_IFR_DUP_OP) + O(EFI_IFR_ADD_OP), Num64(14)},
    {"DupOfNothing", O(EFI_IFR_DUP_OP), Fails(EFI_ACCESS_DENIED)},
    {"TwoValuesLeft", U8(1) + U8(2), Fails(EFI_INVALID_PARAMETER)},
    {"NoValueLeft", {}, Fails(EFI_INVALID_PARAMETER)},

    // Conversions.
    {"ToUintOfHexText", Str(kHex1f) + O(EFI_IFR_TO_UINT_OP), Num64(31)},
    {"ToUintOfDecimalText", Str(kText31) + O(EFI_IFR_TO_UINT_OP), Num64(0)},
    {"ToUintAfterText", Str(kHexInside) + O(EFI_IFR_TO_UINT_OP), Num64(16)},
    {"ToUintOfBoolean", True() + O(EFI_IFR_TO_UINT_OP), Num64(1)},
    {"ToUintOfNoValue", O(EFI_IFR_UNDEFINED_OP) + O(EFI_IFR_TO_UINT_OP), Fails(EFI_UNSUPPORTED)},
    {"ToUintWithoutText", Str(kNoText) + O(EFI_IFR_TO_UINT_OP), Fails(EFI_NOT_FOUND)},
    {"ToStringLowerHex", U8(255) + WithByte(EFI_IFR_TO_STRING_OP, 2), Text(u"ff")},
    {"ToStringUpperHex", U8(255) + WithByte(EFI_IFR_TO_STRING_OP, 3), Text(u"FF")},
    {"ToStringDecimal", U8(255) + WithByte(EFI_IFR_TO_STRING_OP, 0), Text(u"255")},
    {"ToStringIsSigned", U64(~0ull) + WithByte(EFI_IFR_TO_STRING_OP, 1), Text(u"-1")},
    {"ToStringOfBoolean", True() + WithByte(EFI_IFR_TO_STRING_OP, 0), Text(u"True")},
    {"ToStringOfString", Str(kAbc) + WithByte(EFI_IFR_TO_STRING_OP, 0), Text(u"abc")},
    {"ToStringBadFormat", U8(1) + WithByte(EFI_IFR_TO_STRING_OP, 4), Fails(EFI_UNSUPPORTED)},
    {"ToBooleanOfZero", U8(0) + O(EFI_IFR_TO_BOOLEAN_OP), Bool(false)},
    {"ToBooleanOfNumber", U16(0x100) + O(EFI_IFR_TO_BOOLEAN_OP), Bool(true)},
    {"ToBooleanOfTrueText", Str(kTrueText) + O(EFI_IFR_TO_BOOLEAN_OP), Bool(true)},
    {"ToBooleanOfFalseText", Str(kFalseText) + O(EFI_IFR_TO_BOOLEAN_OP), Bool(false)},
    {"ToBooleanIsExact", Str(kTrueCapital) + O(EFI_IFR_TO_BOOLEAN_OP), NoValue()},
    {"ToBooleanWithoutText", Str(kNoText) + O(EFI_IFR_TO_BOOLEAN_OP), Fails(EFI_INVALID_PARAMETER)},

    // String operators.
    {"Mid", Str(kAbcdef) + U8(2) + U8(3) + O(EFI_IFR_MID_OP), Text(u"cde")},
    {"MidCutAtEnd", Str(kAbcdef) + U8(4) + U8(10) + O(EFI_IFR_MID_OP), Text(u"ef")},
    {"MidPastEnd", Str(kAbc) + U8(5) + U8(1) + O(EFI_IFR_MID_OP), Text(u"")},
    {"MidOfNoLength", Str(kAbcdef) + U8(1) + U8(0) + O(EFI_IFR_MID_OP), Text(u"")},
    {"MidHugeLength", Str(kAbcdef) + U8(1) + U64(~0ull) + O(EFI_IFR_MID_OP), Text(u"bcdef")},
    {"MidOfNumber", U8(1) + U8(1) + U8(1) + O(EFI_IFR_MID_OP), Fails(EFI_UNSUPPORTED)},
    {"Find", Str(kAbcdcd) + Str(kCd) + U8(3) + WithByte(EFI_IFR_FIND_OP, 0), Num64(4)},
    {"FindNothing", Str(kAbcdcd) + Str(kXyz) + U8(0) + WithByte(EFI_IFR_FIND_OP, 0), Num64(~0ull)},
    {"FindFromPastEnd", Str(kAbcdcd) + Str(kCd) + U8(6) + WithByte(EFI_IFR_FIND_OP, 0), Num64(~0ull)},
    {"FindIsCaseSensitive", Str(kHello) + Str(kEll) + U8(0) + WithByte(EFI_IFR_FIND_OP, 0), Num64(~0ull)},
    {"FindCaseInsensitive", Str(kHello) + Str(kEll) + U8(0) + WithByte(EFI_IFR_FIND_OP, 1), Num64(1)},
    {"FindBadFormat", Str(kAbcdcd) + Str(kCd) + U8(0) + WithByte(EFI_IFR_FIND_OP, 2), Fails(EFI_UNSUPPORTED)},
    {"Token", Str(kCsv) + Str(kComma) + U8(1) + O(EFI_IFR_TOKEN_OP), Text(u"b")},
    {"TokenEmptyPiece", Str(kCsv) + Str(kComma) + U8(2) + O(EFI_IFR_TOKEN_OP), Text(u"")},
    {"TokenLastPiece", Str(kCsv) + Str(kComma) + U8(3) + O(EFI_IFR_TOKEN_OP), Text(u"c")},
    {"TokenPastLast", Str(kCsv) + Str(kComma) + U8(4) + O(EFI_IFR_TOKEN_OP), Text(u"")},
    {"TokenWithoutDelimiter", Str(kCsv) + Str(kEmpty) + U8(0) + O(EFI_IFR_TOKEN_OP), Text(u"a,b,,c")},
    {"Span", Str(kAb12) + Str(kDigits) + U8(0) + WithByte(EFI_IFR_SPAN_OP, 0), Num64(2)},
    {"SpanNonMatching", Str(kAb12) + Str(kDigits) + U8(2) + WithByte(EFI_IFR_SPAN_OP, 1), Num64(4)},
    {"SpanNoneMatching", Str(kAbcdef) + Str(kDigits) + U8(0) + WithByte(EFI_IFR_SPAN_OP, 0), Num64(6)},
    {"SpanFromPastEnd", Str(kAb12) + Str(kDigits) + U8(4) + WithByte(EFI_IFR_SPAN_OP, 0), Fails(EFI_UNSUPPORTED)},
    {"Catenate", Str(kAbc) + Str(kCd) + O(EFI_IFR_CATENATE_OP), Text(u"abccd")},
    {"CatenateOfNumber", Str(kAbc) + U8(1) + O(EFI_IFR_CATENATE_OP), Fails(EFI_UNSUPPORTED)},
    {"Length", Str(kAbcdef) + O(EFI_IFR_LENGTH_OP), Num64(6)},
    {"LengthOfNumber", U8(1) + O(EFI_IFR_LENGTH_OP), Fails(EFI_INVALID_PARAMETER)},
    {"ToUpper", Str(kAbc) + O(EFI_IFR_TO_UPPER_OP), Text(u"ABC")},
    {"ToLower", Str(kHello) + O(EFI_IFR_TO_LOWER_OP), Text(u"hello")},
    {"ToUpperOfNumber", U8(1) + O(EFI_IFR_TO_UPPER_OP), Fails(EFI_UNSUPPORTED)},
    {"ToLowerWithoutText", Str(kNoText) + O(EFI_IFR_TO_LOWER_OP), Fails(EFI_NOT_FOUND)},
    // MATCH takes the string from the top of the stack and the pattern from below it.
    {"Match", Str(kHelloPattern) + Str(kHello) + O(EFI_IFR_MATCH_OP), Bool(true)},
    {"MatchOperandOrder", Str(kHello) + Str(kHelloPattern) + O(EFI_IFR_MATCH_OP), Bool(false)},
    {"MatchOfNumber", Str(kHello) + U8(1) + O(EFI_IFR_MATCH_OP), Fails(EFI_UNSUPPORTED)},
    {"StringRef2", U16(kAbc) + O(EFI_IFR_STRING_REF2_OP), Text(u"abc")},
    {"StringRef2WithoutText", U16(kNoText) + O(EFI_IFR_STRING_REF2_OP), Text(u"")},
    {"StringRef2PastIds", U32(0x10000) + O(EFI_IFR_STRING_REF2_OP), Fails(EFI_NOT_FOUND)},

    // Question references, by type: rule 1 and the reset button's DefaultId 2 share their
    // field with questions 1 and 2, and come first on the page.
    {"EqIdValOneByteQuestion", EqIdVal(1, 5), Bool(true)},
    {"EqIdValZeroExtends", EqIdVal(1, 0x105), Bool(false)},
    {"EqIdIdDiffer", EqIdId(1, 2), Bool(false)},
    {"EqIdIdSame", EqIdId(2, 2), Bool(true)},
    {"EqIdValListHit", EqIdValList(2, {1, 0x105, 3}), Bool(true)},
    {"EqIdValListMiss", EqIdValList(2, {1, 2}), Bool(false)},
    {"QuestionRefPassesOverRule", QuestionRef1(1), Num64(5)},
    {"QuestionRefPassesOverResetButton", QuestionRef1(2), Num64(0x105)},
    {"QuestionRef2", U16(2) + O(EFI_IFR_QUESTION_REF2_OP), Num64(0x105)},
    {"QuestionRef2PastIds", U32(0x10000) + O(EFI_IFR_QUESTION_REF2_OP), Fails(EFI_NOT_FOUND)},
    {"QuestionRef2OfString", Str(kAbc) + O(EFI_IFR_QUESTION_REF2_OP), Fails(EFI_NOT_FOUND)},
    {"UnknownQuestionIsZero", QuestionRef1(99), Num64(0)},

    // Rules, looked up by type, and their depth.
    {"RuleRef", RuleRef(1), Num64(5)},
    {"RuleRefPassesOverQuestion", RuleRef(3), Num(EFI_IFR_TYPE_NUM_SIZE_8, 33)},
    {"RuleOfRule", RuleRef(5), Num64(6)},
    {"RuleInsideExpression", U8(10) + RuleRef(1) + O(EFI_IFR_SUBTRACT_OP), Num64(5)},
    {"RuleMissing", RuleRef(9), Fails(EFI_NOT_FOUND)},
    {"RuleRefersToItself", RuleRef(4), Fails(EFI_INVALID_PARAMETER)},
    {"RuleLeavingTwoValues", RuleRef(6), Fails(EFI_INVALID_PARAMETER)},
};

// ExprFixture already brings the GoogleTest base class, so only the parameter interface is added;
// a second test base would make the class ambiguous.
class OperatorTest : public ExprFixture, public ::testing::WithParamInterface<OPERATOR_CASE> {};

TEST_P(OperatorTest, GivesItsValue) {
  // The condition belongs to a control because the evaluator takes its starting point, its page
  // and its form set from the control, not from a bare pointer to bytes.
  const SETUP_CONTROL control = ControlFor(SuppressIf(GetParam().Expression));
  EXPR_VALUE result;
  UINTN consumed;
  const EFI_STATUS status = ExprEvaluate(&control, &result, &consumed);
  // Status and value are judged together, so one body serves the rows that succeed and those that
  // fail.
  ExpectValue(status, result, GetParam().Expected);
  // This test pushes no scope itself, so anything left here was pushed by the evaluation. The
  // failing rows matter most: they leave the walk early, with the condition's scope still open.
  EXPECT_EQ(ExprStackDepth(gExprScopeStack), 0u);
  // The pointer is global and outlives the call, so it has to be null again after failures as well
  // as after successes.
  EXPECT_EQ(gCurrentCheckOpcode, nullptr);
}

// The generator turns each row's Name into the test name, so a single row can be run as
// Families/OperatorTest.GivesItsValue/AddWraps.
INSTANTIATE_TEST_SUITE_P(Families, OperatorTest, ::testing::ValuesIn(kOperatorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- The walk ----------------------------------------------------------------------------------

using ExprEvaluateTest = ExprFixture;

TEST_F(ExprEvaluateTest, ConsumesTheEndThatClosesTheCondition) {
  const SETUP_CONTROL control = ControlFor(SuppressIf(EqIdVal(1, 5)));
  EXPR_VALUE result;
  UINTN consumed;
  ASSERT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_SUCCESS);
  // SUPPRESS_IF is 2 bytes, EQ_ID_VAL 6 and END 2. The END is counted because it closes the
  // condition's own scope, with no statement inside it.
  EXPECT_EQ(consumed, 2u + 6u + 2u);
}

// A real condition usually encloses statements. The first opcode that is not part of an expression
// ends the walk, and the value on the stack by then is the result.
TEST_F(ExprEvaluateTest, StopsBeforeTheStatementsOfTheScope) {
  const SETUP_CONTROL control =
      ControlFor(Scoped(EFI_IFR_GRAY_OUT_IF_OP) + True() + Numeric(7, 0, EFI_IFR_NUMERIC_SIZE_1) + End());
  EXPR_VALUE result;
  UINTN consumed;
  ASSERT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_SUCCESS);
  EXPECT_EQ(result.Type, EFI_IFR_TYPE_BOOLEAN);
  EXPECT_EQ(result.Boolean(), TRUE);
  // Only GRAY_OUT_IF and TRUE are consumed, 2 + 2 bytes. A caller that adds this to the
  // condition's start lands on the NUMERIC, and the END stays in place for the statements' scope.
  EXPECT_EQ(consumed, 4u);
}

TEST_F(ExprEvaluateTest, ValueOpensAnExpressionToo) {
  const SETUP_CONTROL control = ControlFor(Scoped(EFI_IFR_VALUE_OP) + U8(3) + End());
  EXPR_VALUE result;
  UINTN consumed;
  ASSERT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_SUCCESS);
  // The constant comes back with the 8-bit type it was pushed with; nothing widens it on the way
  // out.
  ExpectValue(EFI_SUCCESS, result, Num(EFI_IFR_TYPE_NUM_SIZE_8, 3));
  // The UINT8 term is a two-byte header and one operand byte, which makes 7 bytes with the opener
  // and the END.
  EXPECT_EQ(consumed, 2u + 3u + 2u);
}

// An opcode that opens no expression is not an error: the call succeeds, consumes nothing and
// marks the result as holding no value, so callers must look at the type as well as the status.
TEST_F(ExprEvaluateTest, OtherOpcodesAreNoCondition) {
  const SETUP_CONTROL control = ControlFor(Numeric(7, 0, EFI_IFR_NUMERIC_SIZE_1));
  EXPR_VALUE result;
  // Starts at a value other than 0, so that the check below shows that the evaluator wrote it.
  UINTN consumed = 99;
  ASSERT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_SUCCESS);
  EXPECT_EQ(result.Type, EFI_IFR_TYPE_OTHER);
  EXPECT_EQ(consumed, 0u);
}

// The IFR parser and the evaluator share one scope stack, and the parser may have scopes open when
// it evaluates. The evaluator may remove only what it pushed itself.
TEST_F(ExprEvaluateTest, LeavesTheParsersScopesInPlace) {
  ASSERT_EQ(ExprScopePush(EFI_IFR_FORM_SET_OP), EFI_SUCCESS);
  ASSERT_EQ(ExprScopePush(EFI_IFR_FORM_OP), EFI_SUCCESS);
  // Rule 5 refers to another rule, so this evaluation nests before it succeeds.
  const SETUP_CONTROL good = ControlFor(SuppressIf(RuleRef(5)));
  // Rule 4 refers to itself and fails at some depth of nesting, with several scopes of the
  // evaluator to unwind.
  const SETUP_CONTROL bad = ControlFor(SuppressIf(RuleRef(4)));
  EXPR_VALUE result;
  UINTN consumed;
  EXPECT_EQ(ExprEvaluate(&good, &result, &consumed), EFI_SUCCESS);
  EXPECT_EQ(ExprStackDepth(gExprScopeStack), 2u);
  EXPECT_EQ(ExprEvaluate(&bad, &result, &consumed), EFI_INVALID_PARAMETER);
  // An unwind that emptied the stack would give 0 here, and one that forgot a nested rule would
  // give more than 2.
  EXPECT_EQ(ExprStackDepth(gExprScopeStack), 2u);
  UINT8 opcode;
  ASSERT_EQ(ExprScopePop(&opcode), EFI_SUCCESS);
  // The depth alone could hide a swapped entry, so the top is checked to be still the FORM that
  // was pushed last.
  EXPECT_EQ(opcode, EFI_IFR_FORM_OP);
}

TEST_F(ExprEvaluateTest, ThisIsTheControlsOwnQuestion) {
  // The last argument makes question 2 the control's own. Its value is 0x105, so THIS equals the
  // constant; the operands differ in width, which EQUAL ignores.
  const SETUP_CONTROL control = ControlFor(SuppressIf(Op(EFI_IFR_THIS_OP) + U16(0x105) + O(EFI_IFR_EQUAL_OP)), 2);
  EXPR_VALUE result;
  UINTN consumed;
  ExpectValue(ExprEvaluate(&control, &result, &consumed), result, Bool(true));
}

// A check asks THIS for the question whose scope holds it: the record before it on the page.
TEST_F(ExprEvaluateTest, ChecksSeeTheirQuestionThroughThis) {
  // The numeric is one byte at offset 16 of the variable, and its scope is left open so that the
  // check which follows lies inside it.
  const UINT8* numeric = forms.Add(Numeric(10, 16, EFI_IFR_NUMERIC_SIZE_1, true));
  const UINT8* check = forms.Add(Scoped(EFI_IFR_INCONSISTENT_IF_OP, Le<UINT16>(0x77)) + Op(EFI_IFR_THIS_OP) + U8(5) +
                                 O(EFI_IFR_GREATER_THAN_OP) + End());
  const UINT8* text = forms.Add(StringQuestion(11, 20, 4, true));
  const UINT8* textCheck =
      forms.Add(Scoped(EFI_IFR_NO_SUBMIT_IF_OP, Le<UINT16>(0x78)) + Op(EFI_IFR_THIS_OP) + O(EFI_IFR_LENGTH_OP) + End());
  // Refers to question id 0 by QUESTION_REF1 instead of using THIS.
  const UINT8* blind = forms.Add(Scoped(EFI_IFR_INCONSISTENT_IF_OP, Le<UINT16>(0x79)) + QuestionRef1(0) + End());
  forms.AddControl(kPage, CTRL_NUMERIC, 10, numeric);
  // A check's record has no question opcode of its own, only its condition. The order of these
  // calls is therefore part of the test: each of the first two checks must directly follow the
  // question it belongs to.
  const SETUP_CONTROL* numericCheck = forms.AddControl(kPage, CTRL_INCONSISTENT_IF, 0, nullptr, check);
  forms.AddControl(kPage, CTRL_STRING, 11, text);
  const SETUP_CONTROL* stringCheck = forms.AddControl(kPage, CTRL_NO_SUBMIT_IF, 0, nullptr, textCheck);
  const SETUP_CONTROL* withoutThis = forms.AddControl(kPage, CTRL_INCONSISTENT_IF, 0, nullptr, blind);
  // Must cover both questions: the byte at 16 and the text from 20 on. The new bytes are zero, so
  // the string starts out empty.
  forms.Variable(0).resize(32);
  forms.Variable(0)[16] = 7;
  EXPR_VALUE result;
  UINTN consumed;

  // The stored 7 is greater than 5, so the check holds.
  ExpectValue(ExprEvaluate(numericCheck, &result, &consumed), result, Bool(true));
  EXPECT_EQ(ExprEvaluate(stringCheck, &result, &consumed), EFI_NOT_STARTED);  // the text is empty
  // Characters are two bytes wide, so the second one goes to offset 22. The high bytes and the
  // character at 24 are still zero, which ends the text after "hi" with length 2.
  forms.Variable(0)[20] = 'h';
  forms.Variable(0)[22] = 'i';
  // The same control now gives a value where it failed before: the question is read again on each
  // evaluation.
  ExpectValue(ExprEvaluate(stringCheck, &result, &consumed), result, Num64(2));
  // Unlike an unknown question in an ordinary condition, which reads as zero, question id 0 in a
  // check is refused.
  EXPECT_EQ(ExprEvaluate(withoutThis, &result, &consumed), EFI_UNSUPPORTED);
  EXPECT_EQ(gCurrentCheckOpcode, nullptr);
}

// QUESTION_REF3 takes the question id from the stack and optional fields from the opcode, whose
// length tells which are present: none, a device path string id of 2 bytes, or that id and a
// 16-byte form-set GUID.
TEST_F(ExprEvaluateTest, QuestionRef3FindsOtherFormSets) {
  constexpr EFI_GUID kOther = {0x1234, 0x5678, 0x9ABC, {1, 2, 3, 4, 5, 6, 7, 8}};
  constexpr EFI_STRING_ID kPath = 50;
  const UINT16 other = forms.AddPage(FakeForms::kOtherFormSet, 0, kOther);
  // Question id 1 exists in both form sets on purpose. Here it reads variable 1, which holds 9,
  // while on the control's own page it gives 5, so the number shows which form set answered.
  forms.AddControl(other, CTRL_NUMERIC, 1, forms.Add(Numeric(1, 0, EFI_IFR_NUMERIC_SIZE_1)), nullptr, 1);
  forms.Variable(1) = {9};
  forms.SetDriverDevicePath(FakeForms::kOtherFormSet, u"PciRoot(0x0)/Pci(0x1,0x0)");
  // The string has the same text as the driver's device path set above; that match is what leads
  // from the string id to the other form set.
  forms.SetString(FakeForms::kFormSet, kPath, u"PciRoot(0x0)/Pci(0x1,0x0)");
  // Pushes question id 1 and then adds the opcode with the given fields, so the rows differ only
  // in how the form set is named.
  const auto ref3 = [](const Ifr& fields) { return U16(1) + Op(EFI_IFR_QUESTION_REF3_OP, fields); };
  // The last row carries 2 + 4 bytes of fields: more than a path id, less than a path id and a
  // GUID. It has to fail and not fall back to the path alone.
  const struct {
    Ifr Expression;
    EXPECTED Expected;
  } cases[] = {
      {ref3({}), Num64(5)},                                             // the control's own page
      {ref3(Le(kPath) + Le(kOther)), Num64(9)},                         // by form-set GUID
      {ref3(Le(kPath)), Num64(9)},                                      // by the driver's device path
      {ref3(Le<EFI_STRING_ID>(kNoText)), Fails(EFI_NOT_FOUND)},         // a path that cannot be read
      {ref3(Le(kPath) + Le<UINT32>(0)), Fails(EFI_INVALID_PARAMETER)},  // cut inside the GUID
  };
  for (const auto& c : cases) {
    const SETUP_CONTROL control = ControlFor(SuppressIf(c.Expression));
    EXPR_VALUE result;
    UINTN consumed;
    ExpectValue(ExprEvaluate(&control, &result, &consumed), result, c.Expected);
  }
  // A device path shared by two top-level pages names neither.
  forms.AddPage(FakeForms::kOtherFormSet, 0, kOther);
  const SETUP_CONTROL control = ControlFor(SuppressIf(ref3(Le(kPath))));
  EXPR_VALUE result;
  UINTN consumed;
  // The same expression gave 9 in the loop. With two candidates the lookup reports nothing found
  // and does not settle for the first.
  EXPECT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_NOT_FOUND);
}

TEST_F(ExprEvaluateTest, CollationIsLocatedOnceAndItsFailureReported) {
  const SETUP_CONTROL upper = ControlFor(SuppressIf(Str(kAbc) + O(EFI_IFR_TO_UPPER_OP)));
  EXPR_VALUE result;
  UINTN consumed;
  // The failure comes first, to show that a failed lookup is not remembered and the next
  // evaluation tries again.
  forms.FailCollation(EFI_NOT_FOUND);
  EXPECT_EQ(ExprEvaluate(&upper, &result, &consumed), EFI_NOT_FOUND);
  forms.FailCollation(EFI_SUCCESS);
  EXPECT_EQ(ExprEvaluate(&upper, &result, &consumed), EFI_SUCCESS);
  EXPECT_EQ(ExprEvaluate(&upper, &result, &consumed), EFI_SUCCESS);
  // One lookup failed and one succeeded; the third evaluation used the protocol already found.
  EXPECT_EQ(forms.CollationLocations(), 2u);
}

// TO_STRING has to allocate its text. When it can't, the status says so and the result holds no
// value, so the caller is not handed a half-made string.
TEST_F(ExprEvaluateTest, NewStringsThatCannotBeMadeFail) {
  forms.FailNewStrings();
  const SETUP_CONTROL control = ControlFor(SuppressIf(U8(1) + WithByte(EFI_IFR_TO_STRING_OP, 0)));
  EXPR_VALUE result;
  UINTN consumed;
  EXPECT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(result.Type, EFI_IFR_TYPE_OTHER);
}

// MID, CATENATE and TO_UPPER each make a new string that the next operator uses up: "abcdef" gives
// "bc", then "bccd", then "BCCD", and LENGTH leaves only the number 4. None of the strings reaches
// the caller, so the evaluator has to free them all.
TEST_F(ExprEvaluateTest, TemporariesAreFreed) {
  const SETUP_CONTROL control =
      ControlFor(SuppressIf(Str(kAbcdef) + U8(1) + U8(2) + O(EFI_IFR_MID_OP) + Str(kCd) + O(EFI_IFR_CATENATE_OP) +
                            O(EFI_IFR_TO_UPPER_OP) + O(EFI_IFR_LENGTH_OP)));
  EXPR_VALUE result;
  UINTN consumed;
  ExpectValue(ExprEvaluate(&control, &result, &consumed), result, Num64(4));
  // The first evaluation may grow the stacks; a second one keeps no block at all.
  const UINT64 mark = platform.Memory().Mark();
  // Runs the same control again, so the stacks already have the size they need and any block still
  // live after the mark is a leaked temporary.
  ExpectValue(ExprEvaluate(&control, &result, &consumed), result, Num64(4));
  EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
}

// ---- Hostile lengths -----------------------------------------------------------------------------

struct HOSTILE_CASE {
  const char* Name;
  // The complete condition with its opener, unlike the operator table, because in some rows the
  // opener itself is malformed or the END is missing on purpose.
  Ifr Bytes;
};

void PrintTo(const HOSTILE_CASE& c, std::ostream* os) { *os << c.Name; }

// An opcode's header is two bytes, and the scope bit shares the second with the length. Lengths 0
// and 1 are thus shorter than the header, and a walk that trusted a 0 would never advance. The
// other rows cut an operand short or claim more than is there: ValueListLongerThanOpcode announces
// 50 values, 100 bytes, and carries one, and Uint64Cut has 4 of its 8 bytes.
const HOSTILE_CASE kHostileCases[] = {
    {"OpenerOfLengthZero", Ifr{EFI_IFR_SUPPRESS_IF_OP, kIfrScopeBit}},
    {"OpenerOfLengthOne", Ifr{EFI_IFR_SUPPRESS_IF_OP, kIfrScopeBit | 1}},
    {"OpenerCut", Ifr{EFI_IFR_SUPPRESS_IF_OP}},
    {"OperandOfLengthZero", Scoped(EFI_IFR_SUPPRESS_IF_OP) + Ifr{EFI_IFR_TRUE_OP, 0} + End()},
    {"EndOfLengthZero", Scoped(EFI_IFR_SUPPRESS_IF_OP) + True() + Ifr{EFI_IFR_END_OP, 0}},
    {"NeverClosed", Scoped(EFI_IFR_SUPPRESS_IF_OP) + True() + True() + O(EFI_IFR_AND_OP)},
    {"LengthPastThePackage", Scoped(EFI_IFR_SUPPRESS_IF_OP) + Ifr{EFI_IFR_UINT8_OP, 0x7F, 1}},
    {"EqIdValWithoutValue", Scoped(EFI_IFR_SUPPRESS_IF_OP) + Op(EFI_IFR_EQ_ID_VAL_OP, Le<UINT16>(1)) + End()},
    {"EqIdIdWithOneId", Scoped(EFI_IFR_SUPPRESS_IF_OP) + Op(EFI_IFR_EQ_ID_ID_OP, Le<UINT16>(1)) + End()},
    {"ValueListLongerThanOpcode", Scoped(EFI_IFR_SUPPRESS_IF_OP) +
                                      Op(EFI_IFR_EQ_ID_VAL_LIST_OP, Le<UINT16>(1) + Le<UINT16>(50) + Le<UINT16>(5)) +
                                      End()},
    {"Uint64Cut", Scoped(EFI_IFR_SUPPRESS_IF_OP) + Op(EFI_IFR_UINT64_OP, Le<UINT32>(1)) + End()},
    {"Uint8Empty", Scoped(EFI_IFR_SUPPRESS_IF_OP) + O(EFI_IFR_UINT8_OP) + End()},
    {"QuestionRef1Empty", Scoped(EFI_IFR_SUPPRESS_IF_OP) + O(EFI_IFR_QUESTION_REF1_OP) + End()},
    {"QuestionRef3CutInGuid",
     Scoped(EFI_IFR_SUPPRESS_IF_OP) + U8(1) + Op(EFI_IFR_QUESTION_REF3_OP, Le<UINT16>(0) + Le<UINT32>(7)) + End()},
    {"RuleRefEmpty", Scoped(EFI_IFR_SUPPRESS_IF_OP) + O(EFI_IFR_RULE_REF_OP) + End()},
    {"ToStringWithoutFormat", Scoped(EFI_IFR_SUPPRESS_IF_OP) + U8(1) + O(EFI_IFR_TO_STRING_OP) + End()},
    {"FindWithoutFormat", Scoped(EFI_IFR_SUPPRESS_IF_OP) + Str(kAbc) + Str(kAbc) + U8(0) + O(EFI_IFR_FIND_OP) + End()},
    {"SpanWithoutFlags", Scoped(EFI_IFR_SUPPRESS_IF_OP) + Str(kAbc) + Str(kAbc) + U8(0) + O(EFI_IFR_SPAN_OP) + End()},
    {"StringRef1Empty", Scoped(EFI_IFR_SUPPRESS_IF_OP) + O(EFI_IFR_STRING_REF1_OP) + End()},
};

class HostileTest : public ExprFixture, public ::testing::WithParamInterface<HOSTILE_CASE> {};

// Each case sits at the very end of the package, so a walk past it would leave the package.
TEST_P(HostileTest, FailsAloneWithinItsBytes) {
  // Stands for a scope of the parser, which must survive the failure; the depth of 1 below is this
  // entry.
  ASSERT_EQ(ExprScopePush(EFI_IFR_FORM_OP), EFI_SUCCESS);
  const SETUP_CONTROL control = ControlFor(GetParam().Bytes);
  // Starts as TRUE, so that a result left untouched would be noticed. A caller reading a stale
  // TRUE would take the condition as holding.
  EXPR_VALUE result = EXPR_VALUE::FromBoolean(true);
  // Larger than these short cases, so the upper bound below also fails when the evaluator never
  // writes it.
  UINTN consumed = 99;
  EXPECT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_INVALID_PARAMETER);
  EXPECT_EQ(result.Type, EFI_IFR_TYPE_OTHER);
  EXPECT_LE(consumed, GetParam().Bytes.size());
  EXPECT_EQ(ExprStackDepth(gExprScopeStack), 1u);
  EXPECT_EQ(gCurrentCheckOpcode, nullptr);
  // The scope length is computed by a walk of its own, so it needs the same bound on the same
  // bytes.
  EXPECT_LE(IfrConditionScopeLength(control.ConditionStart), GetParam().Bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Lengths, HostileTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ExprEvaluateTest, ConditionOutsideEveryPackageFails) {
  SETUP_CONTROL control = ControlFor(SuppressIf(True()));
  // A well-formed condition, SUPPRESS_IF, TRUE, END, so its place outside the registered packages
  // is the only reason to fail. Without a package around it there is no end to hold the walk to.
  const UINT8 elsewhere[] = {EFI_IFR_SUPPRESS_IF_OP, kIfrScopeBit | 2, EFI_IFR_TRUE_OP, 2, EFI_IFR_END_OP, 2};
  control.ConditionStart = elsewhere;
  EXPR_VALUE result;
  UINTN consumed;
  EXPECT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_INVALID_PARAMETER);
  // A control without a condition start gets the same status, and the pointer is not read.
  control.ConditionStart = nullptr;
  EXPECT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_INVALID_PARAMETER);
}

// ---- Scope lengths -------------------------------------------------------------------------------

TEST_F(ExprEvaluateTest, ConditionScopeLengthCoversTheFirstTerm) {
  // The length is that of the opener and its first term, without later terms or the closing END.
  // In the first row this is 2 + 6, though TRUE follows. In the second, the opener is 4 bytes with
  // its error string id, and the term is a MAP that opens a scope, so it counts up to its own END:
  // 2 + 3 + 2. A length of 0 means that there is nothing to measure.
  const struct {
    Ifr Bytes;
    UINTN Length;
  } cases[] = {
      {Scoped(EFI_IFR_SUPPRESS_IF_OP) + EqIdVal(1, 5) + True() + End(), 2 + 6},
      {Scoped(EFI_IFR_NO_SUBMIT_IF_OP, Le<UINT16>(1)) + Scoped(EFI_IFR_MAP_OP) + U8(1) + End() + End(), 4 + 2 + 3 + 2},
      {Scoped(EFI_IFR_VALUE_OP) + U8(1) + End(), 0},                         // not a condition
      {Scoped(EFI_IFR_GRAY_OUT_IF_OP) + Scoped(EFI_IFR_MAP_OP) + U8(1), 0},  // the term is never closed
  };
  for (const auto& c : cases) {
    // Each case is added just before it is measured, so no END from a later case can close the MAP
    // that the last row leaves open.
    EXPECT_EQ(IfrConditionScopeLength(forms.Add(c.Bytes)), c.Length);
  }
}

}  // namespace
