#include "core/browser/question_fields.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/browser/question_values.h"
#include "core/forms/question_fields.h"
#include "tests/host/core/browser/browser_fixture.h"

namespace {

using Ifr = std::vector<UINT8>;

TEST(IfrFields, ReadOnlyInsideTheOpcode) {
  struct CASE {
    Ifr Opcode;
    UINT16 Prompt, Help, Title, Width;
    UINT64 Minimum, Maximum, Step;
  } cases[] = {
      // NUMERIC of 16 bits: minimum 0x0010, maximum 0x0200, step 5.
      {{EFI_IFR_NUMERIC_OP, 20, 7, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0x01, 0x10, 0, 0, 2, 5, 0},
       7,
       8,
       0,
       2,
       0x10,
       0x200,
       5},
      // The same cut after its minimum: the rest reads as absent.
      {{EFI_IFR_NUMERIC_OP, 16, 7, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0x01, 0x10, 0}, 7, 8, 0, 2, 0x10, 0, 0},
      // A NUMERIC too short for its flags has no width.
      {{EFI_IFR_NUMERIC_OP, 13, 7, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0}, 7, 8, 0, 0, 0, 0, 0},
      {{EFI_IFR_PASSWORD_OP, 17, 7, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 6, 0, 20, 0}, 7, 8, 0, 40, 6, 20, 0},
      {{EFI_IFR_STRING_OP, 16, 7, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 1, 30, 0}, 7, 8, 0, 60, 1, 30, 0},
      {{EFI_IFR_CHECKBOX_OP, 14, 7, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 7, 8, 0, 1, 0, 0, 0},
      {{EFI_IFR_DATE_OP, 14, 7, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 7, 8, 0, 4, 0, 0, 0},
      {{EFI_IFR_TIME_OP, 14, 7, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 7, 8, 0, 3, 0, 0, 0},
      {{EFI_IFR_TEXT_OP, 8, 7, 0, 8, 0, 0, 0}, 0, 8, 0, 0, 0, 0, 0},
      {{EFI_IFR_SUBTITLE_OP, 7, 7, 0, 8, 0, 0}, 0, 0, 7, 0, 0, 0, 0},
      {{EFI_IFR_FORM_OP, 6, 1, 0, 9, 0}, 0, 0, 9, 0, 0, 0, 0},
      {{EFI_IFR_FORM_OP, 5, 1, 0, 9}, 0, 0, 0, 0, 0, 0, 0},       // title cut off
      {{EFI_IFR_ONE_OF_OP, 1, 7, 0, 8, 0}, 0, 0, 0, 0, 0, 0, 0},  // a length below its header
  };
  for (const CASE& c : cases) {
    const UINT8* op = c.Opcode.data();
    const IfrBlock block(c.Opcode);
    SCOPED_TRACE(testing::Message() << "opcode " << int(op[0]) << " length " << int(op[1]));
    EXPECT_EQ(IfrGetPromptId(op), c.Prompt);
    EXPECT_EQ(IfrGetHelpId(op), c.Help);
    EXPECT_EQ(IfrGetTitleId(op), c.Title);
    EXPECT_EQ(IfrGetStorageWidth(op), c.Width);
    EXPECT_EQ(IfrGetMinimum(op), c.Minimum);
    EXPECT_EQ(IfrGetMaximum(op), c.Maximum);
    EXPECT_EQ(IfrGetStep(op), c.Step);
  }
  EXPECT_EQ(IfrGetStorageWidth(nullptr), 0);
  EXPECT_EQ(IfrGetVarOffset(nullptr), 0);
}

TEST(IfrFields, OptionWalksEndAtAZeroLength) {
  const Ifr list = {EFI_IFR_ORDERED_LIST_OP,
                    0x80 | 15,
                    1,
                    0,
                    2,
                    0,
                    0x40,
                    0,
                    0,
                    0,
                    0,
                    0,
                    0,
                    4,
                    0,
                    EFI_IFR_SUPPRESS_IF_OP,
                    0x80 | 2,
                    EFI_IFR_TRUE_OP,
                    2,
                    EFI_IFR_END_OP,
                    2,  // a scope passed over
                    EFI_IFR_ONE_OF_OPTION_OP,
                    0,
                    0,
                    0,
                    0,
                    0};  // length 0
  const IfrBlock block(list);
  SETUP_CONTROL control{};
  control.Opcode = list.data();
  control.Type = 15;
  UINT8 type = 0xFF;
  UINT8 width = 0xFF;
  IfrGetOptionValueType(control, &type, &width);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(QuestionValueWidth(control), 0);
  EXPECT_EQ(ControlGetValueWidth(&control), 4) << "MaxContainers";
}

TEST(IfrFields, ANameValueQuestionOfTheCurrentFormSetHasOffsetZero) {
  Platform platform;
  FormSetDriver driver;
  SETUP_VARIABLE nameValue = BufferStore(driver.hii, u"", 2);
  nameValue.StoreFlags = StoreFlag::NameValue;
  nameValue.VarStoreId = 3;
  VariableList variables({nameValue});
  const Ifr question = {EFI_IFR_CHECKBOX_OP, 14, 1, 0, 2, 0, 9, 0, 3, 0, 0x22, 0, 0, 0};
  const IfrBlock block(question);
  EXPECT_EQ(IfrGetVarOffset(question.data()), 0x22) << "no page of that form set is current";

  UINT8 page[sizeof(SETUP_PAGE) + 8]{};
  reinterpret_cast<SETUP_PAGE*>(page + 8)->HiiHandle = reinterpret_cast<UINT64>(driver.hii);
  const UINT32 list[] = {1, 8};
  std::memcpy(page, list, sizeof(list));
  gPageList = reinterpret_cast<const OFFSET_LIST*>(page);
  gCurrentPageIndex = 0;
  EXPECT_EQ(IfrGetVarOffset(question.data()), 0);
  gPageList = nullptr;
}

TEST(QuestionSetDateTime, KeepsAValidStoredFieldForOneOutOfRange) {
  Platform platform;
  FormSetDriver driver;
  VariableList variables({BufferStore(driver.hii, u"Setup", 8)});
  const Ifr date = {EFI_IFR_DATE_OP, 14, 1, 0, 2, 0, 9, 0, 0, 0, 2, 0, 0, 0};
  const Ifr time = {EFI_IFR_TIME_OP, 14, 1, 0, 2, 0, 9, 0, 0, 0, 5, 0, 0, 0};
  const IfrBlock dateBlock(date);
  const IfrBlock timeBlock(time);
  SETUP_CONTROL dateControl{};
  dateControl.Opcode = date.data();
  SETUP_CONTROL timeControl = dateControl;
  timeControl.Opcode = time.data();

  const UINT8 stored[] = {0, 0, 0xE8, 0x07, 5, 40, 0, 0};  // 2024, month 5, day 40
  ASSERT_EQ(VarCacheSetValue(0, 0, sizeof(stored), stored), EFI_SUCCESS);
  EFI_TIME t{};
  t.Year = 2030;
  t.Month = 13;
  t.Day = 32;
  ASSERT_EQ(QuestionSetDateTime(dateControl, t), EFI_SUCCESS);
  EFI_TIME read{};
  ASSERT_EQ(QuestionGetDateTime(dateControl, &read), EFI_SUCCESS);
  EXPECT_EQ(read.Year, 2030);
  EXPECT_EQ(read.Month, 5) << "the stored month";
  EXPECT_EQ(read.Day, 1) << "the stored day is no better";

  t.Hour = 24;
  t.Minute = 60;
  t.Second = 7;
  ASSERT_EQ(QuestionSetDateTime(timeControl, t), EFI_SUCCESS);
  // The time sits at offset 5, over the date's day: its stored hour is that day, 1.
  EXPECT_EQ(CachedBytes(0), (std::vector<UINT8>{0, 0, 0xEE, 0x07, 5, 1, 0, 7}));
}

TEST(QuestionSetDateTime, GoesToTheClockForClockStorage) {
  Platform platform;
  const Ifr date = {EFI_IFR_DATE_OP, 14, 1, 0, 2, 0, 9, 0, 0, 0, 0, 0, 0, 0x10};
  const Ifr other = {EFI_IFR_DATE_OP, 14, 1, 0, 2, 0, 9, 0, 0, 0, 0, 0, 0, 0x30};
  const IfrBlock dateBlock(date);
  const IfrBlock otherBlock(other);
  SETUP_CONTROL control{};
  control.Opcode = date.data();
  EFI_TIME t{};
  ASSERT_EQ(QuestionGetDateTime(control, &t), EFI_SUCCESS);
  t.Year = 2031;
  ASSERT_EQ(QuestionSetDateTime(control, t), EFI_SUCCESS);
  EFI_TIME again{};
  ASSERT_EQ(QuestionGetDateTime(control, &again), EFI_SUCCESS);
  EXPECT_EQ(again.Year, 2031);
  control.Opcode = other.data();
  EXPECT_EQ(QuestionSetDateTime(control, t), EFI_UNSUPPORTED);
}

}  // namespace
