// ExprEvaluateValue (READ, WRITE and default expressions), writing question values, comparing
// values directly, and the two stacks.
#include "core/forms/expressions/expressions.h"
#include "tests/host/core/forms/expressions/expr_fixture.h"

namespace {

constexpr EFI_VARSTORE_ID kStore = 3;
constexpr UINT32 kStoreVariable = 2;

Ifr O(UINT8 opcode) { return Op(opcode); }
Ifr Get(UINT16 offset, UINT8 type) { return Op(EFI_IFR_GET_OP, Le(kStore) + Le(offset) + Ifr{type}); }
Ifr Set(UINT16 offset, UINT8 type) { return Op(EFI_IFR_SET_OP, Le(kStore) + Le(offset) + Ifr{type}); }
Ifr Read(const Ifr& expression) { return Scoped(EFI_IFR_READ_OP) + expression + End(); }
Ifr Map(const Ifr& pairs) { return Scoped(EFI_IFR_MAP_OP) + pairs + End(); }

struct VALUE_CASE {
  const char* Name;
  Ifr Expression;  // the whole scope handed to the evaluator
  UINT8 Type;
  UINT64 Number;  // when the type is not UNDEFINED
};

void PrintTo(const VALUE_CASE& c, std::ostream* os) { *os << c.Name; }

constexpr UINT8 kUndefined = EFI_IFR_TYPE_UNDEFINED;
constexpr UINT8 kNum8 = EFI_IFR_TYPE_NUM_SIZE_8;
constexpr UINT8 kNum64 = EFI_IFR_TYPE_NUM_SIZE_64;

const VALUE_CASE kValueCases[] = {
    {"This", Read(Op(EFI_IFR_THIS_OP) + U8(1) + O(EFI_IFR_ADD_OP)), kNum64, 0x106},
    {"Constant", Read(U32(77)), EFI_IFR_TYPE_NUM_SIZE_32, 77},
    {"SingleOpcode", U16(9), EFI_IFR_TYPE_NUM_SIZE_16, 9},
    {"Empty", Read({}), kUndefined, 0},
    // CONDITIONAL picks the same operand as in conditions.
    {"ConditionalFails", Read(U8(1) + U8(0) + O(EFI_IFR_EQUAL_OP) + U8(10) + U8(20) + O(EFI_IFR_CONDITIONAL_OP)), kNum8,
     10},
    {"ConditionalHolds", Read(U8(1) + U8(1) + O(EFI_IFR_EQUAL_OP) + U8(10) + U8(20) + O(EFI_IFR_CONDITIONAL_OP)), kNum8,
     20},
    {"ComparisonGivesZeroOrOne", Read(U8(3) + U8(5) + O(EFI_IFR_LESS_THAN_OP)), kNum8, 1},
    {"ComparisonThatFailsPushesNothing", Read(U8(1) + U8(7) + U8(3) + Map({}) + O(EFI_IFR_EQUAL_OP)), kNum8, 1},
    {"Arithmetic", Read(U8(6) + U8(7) + O(EFI_IFR_MULTIPLY_OP)), kNum64, 42},
    {"ArithmeticOfNoValueGivesZero", Read(U8(5) + Map({}) + U8(1) + O(EFI_IFR_ADD_OP)), kNum8, 0},
    {"DivisionByZeroIsNoValue", Read(U8(5) + U8(0) + O(EFI_IFR_DIVIDE_OP)), kUndefined, 0},
    {"UndefinedEndsAtOnce", Read(U8(1) + O(EFI_IFR_UNDEFINED_OP) + U8(2)), kUndefined, 0},
    {"OtherOpcodesAreSteppedOver", Read(U8(4) + O(EFI_IFR_TRUE_OP) + O(EFI_IFR_VERSION_OP)), kNum8, 4},
    {"MapHit", Read(U8(2) + Map(U8(1) + U8(100) + U8(2) + U8(200) + U8(3) + U8(255))), kNum8, 200},
    {"MapMissGivesLastMatch", Read(U8(7) + Map(U8(1) + U8(100) + U8(2) + U8(200))), kNum8, 2},
    {"MapAcrossWidths", Read(U16(2) + Map(U8(2) + U64(0x1234))), kNum64, 0x1234},
    {"Get", Read(Get(4, EFI_IFR_TYPE_NUM_SIZE_16)), kNum64, 0xBEEF},
    {"GetIsZeroExtended", Read(Get(4, EFI_IFR_TYPE_NUM_SIZE_8)), kNum64, 0xEF},
    {"GetOfUnknownStore", Read(Op(EFI_IFR_GET_OP, Le<UINT16>(9) + Le<UINT16>(0) + Ifr{0})), kUndefined, 0},
    {"GetOfTypeWithoutWidth", Read(Get(4, EFI_IFR_TYPE_OTHER)), kUndefined, 0},
    {"SetGivesItsValue", Read(U16(0x1234) + Set(0, EFI_IFR_TYPE_NUM_SIZE_16)), EFI_IFR_TYPE_NUM_SIZE_16, 0x1234},
    // Hostile bytes end the walk with no value.
    {"OpcodeOfLengthZero", Read(Ifr{EFI_IFR_UINT8_OP, 0}), kUndefined, 0},
    {"ScopeNeverClosed", Scoped(EFI_IFR_READ_OP) + U8(1), kUndefined, 0},
    {"GetCut", Read(Op(EFI_IFR_GET_OP, Le(kStore))), kUndefined, 0},
    {"ConstantCut", Read(Op(EFI_IFR_UINT32_OP, Ifr{1})), kUndefined, 0},
    {"MapNeverClosed", Scoped(EFI_IFR_READ_OP) + U8(1) + Scoped(EFI_IFR_MAP_OP) + U8(1) + U8(2) + End(), kUndefined, 0},
};

class ValueTest : public ExprFixture, public ::testing::WithParamInterface<VALUE_CASE> {};

TEST_P(ValueTest, GivesItsValue) {
  forms.MapVarStore(kStore, kStoreVariable);
  forms.Variable(kStoreVariable) = {0, 0, 0, 0, 0xEF, 0xBE};
  const UINT8* first = forms.Add(GetParam().Expression);
  const SETUP_CONTROL* control = forms.AddControl(kPage, CTRL_NUMERIC, 2, forms.Add(Numeric(2, 2, 1)));
  EXPR_VALUE result;
  ExprEvaluateValue(first, control, &result);
  ASSERT_EQ(result.Type, GetParam().Type);
  if (result.Type != kUndefined) {
    EXPECT_EQ(result.Number(), GetParam().Number);
  }
}

INSTANTIATE_TEST_SUITE_P(Operators, ValueTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using ValueExpressionTest = ExprFixture;

TEST_F(ValueExpressionTest, SetStoresThroughTheVariableCacheUnlessUndefined) {
  forms.MapVarStore(kStore, kStoreVariable);
  const SETUP_CONTROL* control = forms.AddControl(kPage, CTRL_NUMERIC, 2, forms.Add(Numeric(2, 2, 1)));
  EXPR_VALUE result;
  ExprEvaluateValue(forms.Add(Read(U32(0xA1B2C3D4) + Set(1, EFI_IFR_TYPE_NUM_SIZE_16))), control, &result);
  EXPECT_EQ(forms.Variable(kStoreVariable), (std::vector<UINT8>{0, 0xD4, 0xC3}));
  // MAP with no pairs pushes an UNDEFINED value, which SET passes on without storing it.
  ExprEvaluateValue(forms.Add(Read(U8(9) + Map({}) + Set(0, EFI_IFR_TYPE_NUM_SIZE_8))), control, &result);
  EXPECT_EQ(result.Type, kUndefined);
  EXPECT_EQ(forms.Variable(kStoreVariable), (std::vector<UINT8>{0, 0xD4, 0xC3}));
}

TEST_F(ValueExpressionTest, OutsideEveryPackageIsNoValue) {
  const UINT8 elsewhere[] = {EFI_IFR_UINT8_OP, 3, 1};
  EXPR_VALUE result;
  ExprEvaluateValue(elsewhere, forms.AddControl(kPage, CTRL_NUMERIC, 1, nullptr), &result);
  EXPECT_EQ(result.Type, kUndefined);
}

// ---- Question values -----------------------------------------------------------------------------

using QuestionValueTest = ExprFixture;

TEST_F(QuestionValueTest, SetWritesAtMostEightBytesOfTheQuestionsWidth) {
  const UINT8* wide = forms.Add(Numeric(20, 16, EFI_IFR_NUMERIC_SIZE_8));
  forms.AddControl(kPage, CTRL_NUMERIC, 20, wide);
  EXPECT_EQ(ExprSetQuestionValue(2, kPage, EXPR_VALUE::FromNumber(kNum64, 0x12345)), EFI_SUCCESS);
  EXPECT_EQ(ExprSetQuestionValue(20, kPage, EXPR_VALUE::FromNumber(kNum64, 0x1122334455667788)), EFI_SUCCESS);
  EXPECT_EQ(ExprSetQuestionValue(99, kPage, EXPR_VALUE::FromNumber(kNum64, 1)), EFI_SUCCESS);
  const std::vector<UINT8>& bytes = forms.Variable(0);
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(bytes[2], 0x45);
  EXPECT_EQ(bytes[3], 0x23);
  EXPECT_EQ(bytes[4], 0);  // the third byte of the value is not the question's
  EXPECT_EQ(bytes[16], 0x88);
  EXPECT_EQ(bytes[23], 0x11);

  EXPR_VALUE value = EXPR_VALUE::FromNumber(kNum64, 0);
  EXPECT_EQ(ExprGetQuestionValue(2, kPage, &value), EFI_SUCCESS);
  EXPECT_EQ(value.Number(), 0x2345u);
}

TEST_F(QuestionValueTest, PagesWithoutFormSetHaveNoQuestions) {
  EXPR_VALUE value = EXPR_VALUE::FromNumber(kNum64, 0);
  EXPECT_EQ(ExprGetQuestionValue(1, 0, &value), EFI_NOT_FOUND);
  EXPECT_EQ(ExprGetQuestionValue(1, 42, &value), EFI_NOT_FOUND);
  EXPECT_EQ(ExprSetQuestionValue(1, 0, value), EFI_NOT_FOUND);
}

// A question found on another page of the same form set, but never one of another form set.
TEST_F(QuestionValueTest, FallsBackToPagesOfTheSameFormSet) {
  const UINT16 sibling = forms.AddPage(FakeForms::kFormSet);
  const UINT16 stranger = forms.AddPage(FakeForms::kOtherFormSet);
  forms.AddControl(stranger, CTRL_NUMERIC, 30, forms.Add(Numeric(30, 0, EFI_IFR_NUMERIC_SIZE_1)), nullptr, 1);
  forms.AddControl(sibling, CTRL_NUMERIC, 31, forms.Add(Numeric(31, 0, EFI_IFR_NUMERIC_SIZE_1)), nullptr, 1);
  forms.Variable(1) = {0x42};
  EXPR_VALUE value = EXPR_VALUE::FromNumber(kNum64, 0);
  EXPECT_EQ(ExprGetQuestionValue(31, kPage, &value), EFI_SUCCESS);
  EXPECT_EQ(value.Number(), 0x42u);
  value = EXPR_VALUE::FromNumber(kNum64, 0);
  EXPECT_EQ(ExprGetQuestionValue(30, kPage, &value), EFI_SUCCESS);
  EXPECT_EQ(value.Number(), 0u);
}

TEST_F(QuestionValueTest, QuestionOpcodeTooShortForItsStorageFails) {
  forms.AddControl(kPage, CTRL_NUMERIC, 40, forms.Add(Op(EFI_IFR_NUMERIC_OP, Le<UINT32>(0) + Le<UINT16>(40))));
  EXPR_VALUE value = EXPR_VALUE::FromNumber(kNum64, 0);
  EXPECT_EQ(ExprGetQuestionValue(40, kPage, &value), EFI_INVALID_PARAMETER);
}

// ---- Comparing -----------------------------------------------------------------------------------

TEST(ExprCompareValuesTest, StringsAnswerTheDifferenceOfTheFirstDifferingUnits) {
  Platform platform;
  FakeForms forms;
  LoadStrings(forms);
  const auto s = [](EFI_STRING_ID id) { return EXPR_VALUE::FromStringId(id); };
  INTN r = 0;
  EXPECT_EQ(ExprCompareValues(s(kAbc), s(kAbd), FakeForms::kFormSet, &r), EFI_SUCCESS);
  EXPECT_EQ(r, INTN{'c' - 'd'});
  EXPECT_EQ(ExprCompareValues(s(kAbcdef), s(kAbc), FakeForms::kFormSet, &r), EFI_SUCCESS);
  EXPECT_EQ(r, INTN{'d'});
  // Equal ids need no text; an id 0 is never a string.
  EXPECT_EQ(ExprCompareValues(s(kNoText), s(kNoText), FakeForms::kFormSet, &r), EFI_SUCCESS);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(ExprCompareValues(s(0), s(0), FakeForms::kFormSet, &r), EFI_INVALID_PARAMETER);
  // Without a form set there are no texts to compare.
  EXPECT_EQ(ExprCompareValues(s(kAbc), s(kAbcAgain), kNoFormSetHandle, &r), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ExprCompareValues(EXPR_VALUE::Of(EFI_IFR_TYPE_UNDEFINED), EXPR_VALUE::FromNumber(kNum8, 0),
                              FakeForms::kFormSet, &r),
            EFI_INVALID_PARAMETER);
}

// ---- The stacks ----------------------------------------------------------------------------------

TEST(ExprStackTest, GrowsByAHundredKeepingItsEntries) {
  Platform platform;
  const UINT64 mark = platform.Memory().Mark();
  for (UINT64 n = 0; n < 250; ++n) ASSERT_EQ(ExprValuePush(EXPR_VALUE::FromNumber(kNum64, n)), EFI_SUCCESS);
  EXPECT_EQ(gExprValueStack.End - gExprValueStack.Base, 300);
  EXPECT_EQ(platform.Memory().LiveBlocks(mark).size(), 1u);
  for (UINT64 n = 250; n-- > 0;) {
    EXPR_VALUE value;
    ASSERT_EQ(ExprValuePop(&value), EFI_SUCCESS);
    ASSERT_EQ(value.Number(), n);
  }
  EXPR_VALUE value;
  EXPECT_EQ(ExprValuePop(&value), EFI_ACCESS_DENIED);
  UINT8 opcode;
  EXPECT_EQ(ExprScopePop(&opcode), EFI_ACCESS_DENIED);
}

TEST(ExprStackTest, AFailedGrowthLeavesTheStackAsItWas) {
  Platform platform;
  for (UINT8 k = 0; k < 100; ++k) ASSERT_EQ(ExprScopePush(k), EFI_SUCCESS);
  platform.Memory().FailNth(1);
  EXPECT_EQ(ExprScopePush(0xEE), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(ExprStackDepth(gExprScopeStack), 100u);
  UINT8 opcode;
  ASSERT_EQ(ExprScopePop(&opcode), EFI_SUCCESS);
  EXPECT_EQ(opcode, 99);
}

TEST_F(ValueExpressionTest, AStackThatCannotGrowFailsTheEvaluation) {
  const SETUP_CONTROL control = ControlFor(SuppressIf(True()));
  platform.Memory().FailNth(1);
  EXPR_VALUE result;
  UINTN consumed;
  EXPECT_EQ(ExprEvaluate(&control, &result, &consumed), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(result.Type, EFI_IFR_TYPE_OTHER);
}

}  // namespace
