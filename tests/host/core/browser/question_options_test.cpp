#include <gtest/gtest.h>

#include <vector>

#include "core/forms/question_fields.h"
#include "core/startup/driver_entry.h"
#include "tests/host/core/forms/forms_fixture.h"
#include "tests/host/core/forms/tables_context.h"

namespace {

class QuestionOptions : public FormsTest {
 protected:
  QuestionOptions() { gExprContext = &kTablesContext; }
  struct LIST {
    EFI_HII_HANDLE Handle = nullptr;
    std::vector<UINT16> Ids;
    std::vector<UINT64> Values;
    BOOLEAN Callback = FALSE;
    UINT16 QuestionId = 0;
  };
  static LIST Options(const SETUP_CONTROL* control) {
    LIST list;
    UINT16* ids = nullptr;
    UINT64* values = nullptr;
    UINT16 count = 0;
    EXPECT_EQ(IfrGetOptionList(control, &list.Handle, &ids, &values, &count, &list.Callback, &list.QuestionId),
              EFI_SUCCESS);
    list.Ids.assign(ids, ids + count);
    list.Values.assign(values, values + count);
    FreePool(ids);
    FreePool(values);
    return list;
  }
};

TEST_F(QuestionOptions, ACheckboxHasTheCoresOwnTwoChoices) {
  const EFI_HII_HANDLE handle = Publish(OneForm([](IfrBuilder& ifr) { ifr.Checkbox(0x41, 1, 0, 0, false, 0x04); }));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const LIST list = Options(Controls(PageOfForm(handle, 1)->PageNumber).at(0));
  EXPECT_EQ(list.Handle, gSetupHiiHandle);
  EXPECT_EQ(list.Ids, (std::vector<UINT16>{6, 5}));
  EXPECT_EQ(list.Values, (std::vector<UINT64>{0, 1}));
  EXPECT_TRUE(list.Callback);
  EXPECT_EQ(list.QuestionId, 0x41);
}

TEST_F(QuestionOptions, AOneOfListsItsVisibleOptionsInOrder) {
  const EFI_HII_HANDLE handle = Publish(OneForm([](IfrBuilder& ifr) {
    ifr.OneOf(0x42, 1, 0, 0x01);
    for (UINT16 i = 0; i < 25; ++i) ifr.Option(0x100 + i, 0, 1000 + i, EFI_IFR_TYPE_NUM_SIZE_16);
    ifr.Raw(EFI_IFR_SUPPRESS_IF_OP, {}, true).Raw(EFI_IFR_TRUE_OP, {});
    ifr.Option(0x200, 0, 7, EFI_IFR_TYPE_NUM_SIZE_16).Option(0x201, 0, 8, EFI_IFR_TYPE_NUM_SIZE_16);
    ifr.End();
    ifr.Option(0x202, 0, 9, EFI_IFR_TYPE_NUM_SIZE_16);
    ifr.End();
  }));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const LIST list = Options(Controls(PageOfForm(handle, 1)->PageNumber).at(0));
  EXPECT_EQ(list.Handle, handle);
  ASSERT_EQ(list.Ids.size(), 26u) << "the suppressed two are left out";
  EXPECT_EQ(list.Ids[24], 0x118);
  EXPECT_EQ(list.Values[24], 1024u);
  EXPECT_EQ(list.Ids[25], 0x202) << "after the SUPPRESS_IF closes, options count again";
  EXPECT_FALSE(list.Callback);
}

}  // namespace
