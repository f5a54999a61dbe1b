// The form that the expression tests evaluate against, and helpers to state expected values.
//
// Page 1 (form set kFormSet) holds, in this order:
//   a RULE 1 (2 + 3), placed before question 1 so that a look-up by id must pass over it;
//   NUMERIC question 1, one byte at offset 0 of variable 0, holding 5;
//   a RESET_BUTTON whose DefaultId field is 2, before question 2;
//   NUMERIC question 2, two bytes at offset 2, holding 0x105;
//   STRING question 3, at most 8 characters at offset 8, holding "abc";
//   RULE 3 (33), after question 3 so that a rule look-up must pass over the question;
//   RULE 4 (refers to itself), RULE 5 (rule 1 + 1), RULE 6 (leaves two values).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/variables/var_cache.h"
#include "tests/host/core/forms/expressions/expr_fake_forms.h"
#include "tests/platform/platform.h"

// String ids of the form set.
enum : EFI_STRING_ID {
  kAbcdef = 1,
  kAbc,
  kAbcAgain,
  kCd,
  kAbcdcd,
  kAb12,
  kDigits,
  kHex1f,
  kText31,
  kHexInside,
  kTrueText,
  kFalseText,
  kTrueCapital,
  kCsv,
  kComma,
  kHello,
  kHelloPattern,
  kXyz,
  kEmpty,
  kAbd,
  kEll,
  kNoText = 999,
};

inline void LoadStrings(FakeForms& forms) {
  const std::pair<EFI_STRING_ID, const char16_t*> texts[] = {
      {kAbcdef, u"abcdef"}, {kAbc, u"abc"},          {kAbcAgain, u"abc"},     {kCd, u"cd"},      {kAbcdcd, u"abcdcd"},
      {kAb12, u"ab12"},     {kDigits, u"09"},        {kHex1f, u"0x1f"},       {kText31, u"31"},  {kHexInside, u"z0x10"},
      {kTrueText, u"true"}, {kFalseText, u"false"},  {kTrueCapital, u"True"}, {kCsv, u"a,b,,c"}, {kComma, u","},
      {kHello, u"Hello"},   {kHelloPattern, u"H*o"}, {kXyz, u"xyz"},          {kEmpty, u""},     {kAbd, u"abd"},
      {kEll, u"eLl"},
  };
  for (const auto& [id, text] : texts) forms.SetString(FakeForms::kFormSet, id, text);
}

// What an evaluation should give: a status, and on success a value of a type with a number
// (numbers, BOOLEAN) or a text (STRING).
struct EXPECTED {
  EFI_STATUS Status;
  UINT8 Type;
  UINT64 Number;
  std::u16string Text;
};
inline EXPECTED Num(UINT8 type, UINT64 n) { return {EFI_SUCCESS, type, n, {}}; }
inline EXPECTED Num64(UINT64 n) { return Num(EFI_IFR_TYPE_NUM_SIZE_64, n); }
inline EXPECTED Bool(bool b) { return Num(EFI_IFR_TYPE_BOOLEAN, b); }
inline EXPECTED Text(std::u16string text) { return {EFI_SUCCESS, EFI_IFR_TYPE_STRING, 0, std::move(text)}; }
inline EXPECTED NoValue() { return {EFI_SUCCESS, EFI_IFR_TYPE_OTHER, 0, {}}; }
inline EXPECTED Fails(EFI_STATUS status) { return {status, EFI_IFR_TYPE_OTHER, 0, {}}; }

inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class ExprFixture : public ::testing::Test {
 protected:
  static constexpr UINT16 kPage = 1;

  void SetUp() override {
    LoadStrings(forms);
    AddRule(1, U8(2) + U8(3) + Op(EFI_IFR_ADD_OP));
    forms.AddControl(kPage, CTRL_NUMERIC, 1, forms.Add(Numeric(1, 0, EFI_IFR_NUMERIC_SIZE_1)));
    forms.AddControl(kPage, CTRL_RESET_BUTTON, 2,
                     forms.Add(Op(EFI_IFR_RESET_BUTTON_OP, Le<UINT16>(0) + Le<UINT16>(0) + Le<UINT16>(2))));
    forms.AddControl(kPage, CTRL_NUMERIC, 2, forms.Add(Numeric(2, 2, EFI_IFR_NUMERIC_SIZE_2)));
    forms.AddControl(kPage, CTRL_STRING, 3, forms.Add(StringQuestion(3, 8, 8)));
    AddRule(3, U8(33));
    AddRule(4, Op(EFI_IFR_RULE_REF_OP, {4}));
    AddRule(5, Op(EFI_IFR_RULE_REF_OP, {1}) + U8(1) + Op(EFI_IFR_ADD_OP));
    AddRule(6, U8(1) + U8(2));
    forms.Variable(0) = {5, 0, 0x05, 0x01, 0, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0};
  }

  void AddRule(UINT8 ruleId, const Ifr& expression) {
    const UINT8* rule = forms.Add(Scoped(EFI_IFR_RULE_OP, {ruleId}) + expression + End());
    forms.AddControl(kPage, CTRL_RULE, ruleId, nullptr, rule + sizeof(EFI_IFR_RULE));
  }

  // A control of page 1 that the page does not list, whose condition is the given IFR.
  SETUP_CONTROL ControlFor(const Ifr& condition, EFI_QUESTION_ID questionId = 0) {
    SETUP_CONTROL control{};
    control.HiiHandle = FakeForms::kFormSet;
    control.QuestionId = questionId;
    control.PageNumber = kPage;
    control.ConditionStart = forms.Add(condition);
    return control;
  }

  void ExpectValue(EFI_STATUS status, const EXPR_VALUE& result, const EXPECTED& expected) {
    ASSERT_EQ(status, expected.Status);
    ASSERT_EQ(result.Type, expected.Type);
    if (expected.Type == EFI_IFR_TYPE_STRING) {
      EXPECT_EQ(Narrow(forms.Text(result.StringId())), Narrow(expected.Text));
    } else if (expected.Type == EFI_IFR_TYPE_BOOLEAN) {
      EXPECT_EQ(result.Boolean(), expected.Number);
    } else if (expected.Type != EFI_IFR_TYPE_OTHER) {
      EXPECT_EQ(result.Number(), expected.Number);
    }
  }

  Platform platform;
  FakeForms forms;
  UINT16 page = forms.AddPage(FakeForms::kFormSet);
};
