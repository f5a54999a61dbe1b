#include "core/browser/special_controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/forms/conditions.h"
#include "tests/host/core/forms/forms_fixture.h"

namespace {

constexpr EFI_GUID kSpecialGuid = {0x5BEC1A10, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 9}};
constexpr UINT16 kSpecialQuestion = 0x21;  // a question of the special store
constexpr UINT16 kPlainQuestion = 0x22;    // a question of the form set's own store

class SpecialControls : public FormsTest {
 protected:
  SpecialControls() { LoadSetupData(SetupDataBlob({kSpecialGuid})); }

  // The form set: the two questions, then one TEXT a case (prompts 1, 2, ...).
  template <typename Cases>
  void Build(Cases cases) {
    IfrBuilder ifr;
    ifr.FormSet(kFormSetGuid, 0x10).VarStore(kStoreGuid, 1, 16, "Store").VarStore(kSpecialGuid, 2, 4, "Special");
    ifr.Form(1, 0x11).Checkbox(kSpecialQuestion, 2, 0, 0).Checkbox(kPlainQuestion, 1, 0, 0);
    cases(ifr);
    ifr.End().End();
    handle_ = Publish(ifr);
    ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  }
  const SETUP_CONTROL* Case(UINTN k) const { return Controls(PageOfForm(handle_, 1)->PageNumber).at(2 + k); }
  UINT32 VariableOf(UINT16 questionId) const {
    for (const SETUP_CONTROL* control : Controls(PageOfForm(handle_, 1)->PageNumber)) {
      if (control->QuestionId == questionId) return control->VariableIndex;
    }
    return ~UINT32{0};
  }
  static IfrBuilder& EqIdValList(IfrBuilder& ifr, UINT16 questionId, std::vector<UINT16> values) {
    IfrBuilder::Bytes body;
    for (UINT16 word : std::vector<UINT16>{questionId, static_cast<UINT16>(values.size())}) {
      body.insert(body.end(), {static_cast<UINT8>(word), static_cast<UINT8>(word >> 8)});
    }
    for (UINT16 word : values) body.insert(body.end(), {static_cast<UINT8>(word), static_cast<UINT8>(word >> 8)});
    return ifr.Raw(EFI_IFR_EQ_ID_VAL_LIST_OP, body);
  }

  EFI_HII_HANDLE handle_ = nullptr;
};

TEST_F(SpecialControls, AConditionOnASpecialStoreMakesTheControlSpecialWithItsValue) {
  Build([](IfrBuilder& ifr) {
    ifr.SuppressIf().EqIdVal(kSpecialQuestion, 7).Text(1).End();
    ifr.GrayOutIf().Raw(EFI_IFR_NOT_OP, {});
    EqIdValList(ifr, kSpecialQuestion, {3, 4}).Text(2).End();
    ifr.SuppressIf().EqIdVal(kPlainQuestion, 1).SuppressIf().EqIdVal(kSpecialQuestion, 9).Text(3).End().End();
    ifr.SuppressIf().EqIdVal(kPlainQuestion, 1).Text(4).End();
    ifr.SuppressIf().True().Text(5).End();
    ifr.Text(6);
  });
  struct EXPECTATION {
    UINT32 ConditionVariable;
    UINT16 Value;
  };
  const UINT32 special = VariableOf(kSpecialQuestion);
  const UINT32 plain = VariableOf(kPlainQuestion);
  const EXPECTATION cases[] = {
      {special, 7},               // SUPPRESS_IF EQ_ID_VAL
      {special, 3},               // GRAY_OUT_IF NOT EQ_ID_VAL_LIST: the list's first value
      {plain, 9},                 // the outer condition is plain, the inner one special
      {plain, kNotSpecialValue},  // a plain store only
      {0, kNotSpecialValue},      // no question tested
      {0, kNotSpecialValue},      // no condition
  };
  for (UINTN k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(ControlGetConditionVarIndex(Case(k)), cases[k].ConditionVariable);
    const SETUP_VARIABLE* record = nullptr;
    EXPECT_EQ(ControlGetSpecialValue(Case(k), &record), cases[k].Value);
    if (cases[k].Value == kNotSpecialValue) {
      EXPECT_EQ(record, nullptr);
    } else {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->Guid, kSpecialGuid);
      UINT32 index = 0;
      ASSERT_NE(ControlFindSpecialVariable(Case(k), &index, nullptr), nullptr);
      EXPECT_EQ(index, special);
    }
  }
}

TEST_F(SpecialControls, ACloneCarriesTheConditionAndTheQuestionWithRoomForOptions) {
  Build([](IfrBuilder& ifr) {
    ifr.SuppressIf().EqIdVal(kSpecialQuestion, 1);
    ifr.OneOf(0x30, 1, 2, EFI_IFR_NUMERIC_SIZE_1).Option(1, 0, 0).Option(2, 0, 1).End();
    ifr.End();
  });
  auto* control = const_cast<SETUP_CONTROL*>(Case(0));
  const std::vector<UINT8> condition(control->ConditionStart, control->Opcode);
  const std::vector<UINT8> question(control->Opcode, control->Opcode + (control->Opcode[1] & 0x7F));
  const CONTROL_CONDITION shown = ControlGetCondition(control);

  UINT8* copy = ControlCloneIfrForOptions(3, control);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(control->Opcode, copy);
  EXPECT_EQ(std::vector<UINT8>(control->ConditionStart, control->Opcode), condition);
  EXPECT_EQ(std::vector<UINT8>(copy, copy + question.size()), question) << "the opcode alone, not its options";
  EXPECT_EQ(ControlClonedRoom(*control), question.size() + 3 * kClonedOptionRoom + kClonedTailRoom);
  EXPECT_EQ(copy[question.size()], 0) << "zero-filled after the question";
  EXPECT_EQ(ControlGetCondition(control), shown) << "the copied condition still decides";
  EXPECT_EQ(ControlGetSpecialValue(control, nullptr), 1);

  // A second copy replaces the first, whose block is freed; the sanitizer sees any read of it.
  UINT8* again = ControlCloneIfrForOptions(1, control);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::vector<UINT8>(again, again + question.size()), question);
  EXPECT_EQ(ControlClonedRoom(*control), question.size() + kClonedOptionRoom + kClonedTailRoom);
}

}  // namespace
