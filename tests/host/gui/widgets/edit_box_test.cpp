// The edit box: numbers checked against their range on Enter, the digit room of signed ranges,
// the step grid, plus and minus, replace mode, texts within their lengths, and passwords that
// only ever show their mask.
#include "gui/widgets/edit_box.h"

#include <gtest/gtest.h>

#include "gui/toolkit/text_element.h"
#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

template <typename T>
CEditBox* NumberBox(ControlScreen& s, UINT32 type, UINT32 kind, T minimum, T maximum, T step, UINT8 base, T value,
                    bool commitOnLeave = false) {
  auto* box = MakeWidget<CEditBox>(s.page, 100, 100, 200, 30);
  ATTRIBUTE_RECORD* list = nullptr;
  if (commitOnLeave) AddByte(&list, ATTR_EDIT_COMMIT_ON_LEAVE, 1);
  box->ApplyAttributes(list);
  box->SetBindingData(BoundData());
  box->SetCallback(Recorder::Callback);
  box->SetFocusable(true);
  box->SetValueKind(kind);
  box->SetValueDescriptor(PoolRange<T>(kind, minimum, maximum, step, base));
  box->SetValueType(type);
  box->Bind(PoolValue<T>(value), sizeof(T));
  // The box keeps its attribute list for as long as it shows it.
  static std::vector<ATTRIBUTE_RECORD*> lists;
  lists.push_back(list);
  return box;
}

std::u16string ShownText(CEditBox* box) { return Shown(box->GetLabel()->Text, box->GetLabel()->TextLength); }

TEST(EditBox, ANumberOutsideItsRangeIsRefusedWithTheBoxAndTheOldValueComesBack) {
  ControlScreen s;
  auto* box = NumberBox<UINT8>(s, VALUE_U8, VALUE_DESC_U8, 0, 255, 1, kBaseUnsignedDecimal, 42);
  EXPECT_EQ(ShownText(box), u"42");
  Type(box, 0x08);
  Type(box, 0x08);
  TypeText(box, u"3000");  // the fourth digit finds no room
  EXPECT_EQ(ShownText(box), u"300");
  Press(box, ACTION_SELECT, 0);

  ASSERT_EQ(PageRequests::MessageBoxes.size(), 1u);
  EXPECT_EQ(PageRequests::MessageBoxes[0], std::make_pair(kStringErrorTitle, kStringInvalidInputRange));
  EXPECT_EQ(PageRequests::PagesShown, 1u);
  EXPECT_EQ(ShownText(box), u"42");
  EXPECT_FALSE(box->IsEditing());
  for (const REPORT& report : Recorder::Reports) EXPECT_NE(report.Code, kEventValueEntered);
}

TEST(EditBox, ASignedRangeHasRoomForItsLongerLimitAndMinusReachesMinusOne) {
  ControlScreen s;
  auto* box = NumberBox<UINT8>(s, VALUE_I8, VALUE_DESC_I8, static_cast<UINT8>(-100), 100, 1, kBaseSignedDecimal, 0);
  EXPECT_EQ(box->GetMaximumLength(), 4);  // "-100"
  Type(box, u'-');                        // minus steps the number
  EXPECT_EQ(ShownText(box), u"-1");
  Recorder::ParameterBytes = 1;
  Press(box, ACTION_SELECT, 0);
  ASSERT_FALSE(Recorder::Reports.empty());
  EXPECT_EQ(Recorder::Reports.back().Code, kEventValueEntered);
  EXPECT_EQ(Recorder::Reports.back().Value, 0xFFu);  // stored in the value's own width
  EXPECT_TRUE(PageRequests::MessageBoxes.empty());

  // A short entry is judged by the range, not by the digits of the minimum.
  Recorder::Clear();
  Type(box, 0x08);
  Type(box, 0x08);
  Type(box, u'5');
  Press(box, ACTION_SELECT, 0);
  EXPECT_EQ(Recorder::Reports.back().Value, 5u);
  EXPECT_TRUE(PageRequests::MessageBoxes.empty());
}

TEST(EditBox, EntriesAreCheckedOnEnter) {
  struct Case {
    const char16_t* typed;
    UINT8 minimum, maximum, step, base;
    bool accepted;
    const char16_t* shownAfter;
  };
  const Case cases[] = {
      {u"99", 100, 200, 1, kBaseUnsignedDecimal, false, u"150"},
      {u"5", 100, 200, 1, kBaseUnsignedDecimal, false, u"150"},
      {u"7", 0, 200, 1, kBaseUnsignedDecimal, true, u"7"},
      {u"12", 0, 200, 5, kBaseUnsignedDecimal, true, u"10"},  // down to the step grid
      {u"aG", 0, 255, 1, kBaseHexadecimal, true, u"A"},       // a becomes A, G is no digit
  };
  for (const Case& c : cases) {
    ControlScreen s;
    auto* box = NumberBox<UINT8>(s, VALUE_U8, VALUE_DESC_U8, c.minimum, c.maximum, c.step, c.base, 150);
    while (box->GetLength() > 0) Type(box, 0x08);
    TypeText(box, c.typed);
    Press(box, ACTION_SELECT, 0);
    EXPECT_EQ(PageRequests::MessageBoxes.empty(), c.accepted) << std::string(c.typed, c.typed + 2);
    EXPECT_EQ(ShownText(box), c.shownAfter);
    if (c.accepted) {
      EXPECT_EQ(box->GetDisplayText(), std::u16string(c.shownAfter));
    }
  }
}

TEST(EditBox, PlusAndMinusStepInsideTheRange) {
  ControlScreen s;
  auto* box = NumberBox<UINT16>(s, VALUE_U16, VALUE_DESC_U16, 10, 30, 10, kBaseUnsignedDecimal, 30);
  EXPECT_FALSE(Type(box, u'+'));  // the step is taken, and the key goes on to the page
  EXPECT_EQ(ShownText(box), u"30");
  Type(box, u'-');
  Type(box, u'-');
  Type(box, u'-');
  EXPECT_EQ(ShownText(box), u"10");
  EXPECT_EQ(Recorder::Codes(), (std::vector<UINT32>{31, 31, 31, 31}));
}

TEST(EditBox, WithCommitOnLeaveTheFirstCharacterReplacesTheValueAndLeavingCommits) {
  ControlScreen s;
  auto* box = NumberBox<UINT8>(s, VALUE_U8, VALUE_DESC_U8, 0, 255, 1, kBaseUnsignedDecimal, 123, true);
  Type(box, u'x');  // no digit: the old value stays
  EXPECT_EQ(ShownText(box), u"123");
  Type(box, u'7');
  EXPECT_EQ(ShownText(box), u"7");
  box->OnFocusLost();
  ASSERT_FALSE(Recorder::Reports.empty());
  EXPECT_EQ(Recorder::Reports.back().Code, kEventValueEntered);
  EXPECT_EQ(Recorder::Reports.back().Value & 0xFF, 7u);
  EXPECT_GE(PageRequests::KeyboardHidden, 1u);
}

TEST(EditBox, AMaximumOfZeroGivesNoBufferAndKeysChangeNothing) {
  ControlScreen s;
  auto* box = NumberBox<UINT8>(s, VALUE_U8, VALUE_DESC_U8, 0, 0, 1, kBaseUnsignedDecimal, 0);
  EXPECT_EQ(box->GetEditText(), nullptr);
  Type(box, u'5');
  EXPECT_FALSE(Press(box, ACTION_SELECT, 0));
  EXPECT_TRUE(Recorder::Reports.empty());
}

CEditBox* TextBox(ControlScreen& s, UINT32 type, UINT16 minimum, UINT16 maximum, const char16_t* value) {
  auto* box = MakeWidget<CEditBox>(s.page, 100, 100, 300, 30);
  box->ApplyAttributes(nullptr);
  box->SetBindingData(BoundData());
  box->SetCallback(Recorder::TextCallback);
  box->SetFocusable(true);
  box->SetValueKind(VALUE_DESC_PLAIN);
  box->SetValueDescriptor(PoolLengths(minimum, maximum));
  box->SetValueType(type);
  box->Bind(PoolText(value), TextBytes(value));
  return box;
}

TEST(EditBox, ATextOutsideItsLengthsIsQuietlyRestored) {
  ControlScreen s;
  auto* box = TextBox(s, VALUE_TEXT, 3, 8, u"name");
  TypeText(box, u" xyzw");  // the space goes in, and the last letter finds no room
  EXPECT_EQ(ShownText(box), u"name xyz");
  Press(box, ACTION_SELECT, 0);
  ASSERT_EQ(Recorder::Texts.size(), 1u);
  EXPECT_EQ(Recorder::Texts[0], u"name xyz");

  for (int i = 0; i < 7; ++i) Type(box, 0x08);
  Press(box, ACTION_SELECT, 0);  // one character, below the minimum of 3
  EXPECT_EQ(Recorder::Texts.size(), 1u);
  EXPECT_EQ(ShownText(box), u"name");
}

TEST(EditBox, APasswordShowsOnlyStarsAndItsPageMayRefuseACharacter) {
  ControlScreen s;
  auto* box = TextBox(s, VALUE_PASSWORD, 0, 10, u"secret");
  EXPECT_EQ(ShownText(box), u"******");
  Recorder::ParameterBytes = 2;
  // The page sees every character before it is stored, and can refuse it.
  box->SetCallback([](void*, WIDGET_EVENT* event, void* parameter) {
    if (event->Code == ACTION_LETTER && *static_cast<CHAR16*>(parameter) == u'q')
      *static_cast<CHAR16*>(parameter) = 0x2000;
    Recorder::Callback(nullptr, event, parameter);
  });
  TypeText(box, u"aq");
  EXPECT_EQ(ShownText(box), u"*******");
  EXPECT_EQ(std::u16string(box->GetEditText()), u"secreta");

  // Leaving with an emptied buffer shows the old value again, still as its mask.
  for (int i = 0; i < 7; ++i) Type(box, 0x08);
  EXPECT_EQ(ShownText(box), u"");
  box->OnFocusLost();
  EXPECT_EQ(ShownText(box), u"******");
}

TEST(EditBox, APasswordOnTheEntryPageIsHandedOverOnEnter) {
  ControlScreen s;
  static UINT32 entryData[4] = {0x1001, kPasswordEntryTypeId, 0, 0};
  auto* box = TextBox(s, VALUE_PASSWORD, 0, 10, u"");
  box->SetBindingData(entryData);
  TypeText(box, u"pw1");
  Press(box, ACTION_SELECT, 0);
  ASSERT_EQ(Recorder::Texts.size(), 1u);
  EXPECT_EQ(Recorder::Texts[0], u"pw1");
}

TEST(EditBox, AFieldRebuiltByItsPageDuringACommitIsLeftAlone) {
  ControlScreen s;
  auto* box = NumberBox<UINT8>(s, VALUE_U8, VALUE_DESC_U8, 0, 255, 1, kBaseUnsignedDecimal, 1);
  static CEditBox* target;
  target = box;
  Recorder::During = [](void*, UINT32 code) {
    if (code != kEventValueEntered) return;
    // The page rebinds the field and then takes it off the screen.
    target->Bind(PoolValue<UINT8>(9), 1);
    target->GetView()->GetParent()->RemoveChild(target->GetView());
  };
  Type(box, 0x08);
  Type(box, u'4');
  Press(box, ACTION_SELECT, 0);  // runs clean under the sanitizers
  EXPECT_EQ(Recorder::Reports.back().Code, kEventValueEntered);
}

}  // namespace
