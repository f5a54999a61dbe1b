#include "core/browser/pages.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/browser/browser_context.h"
#include "core/browser/config_access.h"
#include "core/forms/app_tables.h"
#include "tests/host/core/browser/browser_fixture.h"

namespace {

// Pages as the build leaves them: an offset list of page records, and their controls in the
// control area. Page 0 (the root) has no form set; every other page belongs to the driver.
class Pages {
 public:
  Pages(const FormSetDriver& driver, const std::vector<std::vector<SETUP_CONTROL>>& pages) {
    for (const auto& controls : pages) {
      for (const SETUP_CONTROL& control : controls) {
        const UINT8* bytes = reinterpret_cast<const UINT8*>(&control);
        area_.insert(area_.end(), bytes, bytes + sizeof(control));
      }
    }
    const UINT32 count = static_cast<UINT32>(pages.size());
    std::vector<UINT32> offsets;
    UINTN at = (OffsetListHeaderSize(count) + 7) & ~UINTN{7};
    UINT32 control = 0;
    std::vector<UINT8> records;
    for (UINT32 n = 0; n < count; ++n) {
      offsets.push_back(static_cast<UINT32>(at + records.size()));
      SETUP_PAGE page{};
      page.HiiHandle = n == 0 ? kNoFormSetHandle : reinterpret_cast<UINT64>(driver.hii);
      page.PageNumber = static_cast<UINT16>(n);
      page.Flags = n == 2 ? PageFlag::Modal : 0;
      page.ControlCount = static_cast<UINT32>(pages[n].size());
      const UINT8* bytes = reinterpret_cast<const UINT8*>(&page);
      records.insert(records.end(), bytes, bytes + sizeof(page));
      for (UINTN k = 0; k < pages[n].size(); ++k, ++control) {
        const UINT32 offset = control * sizeof(SETUP_CONTROL);
        records.insert(records.end(), reinterpret_cast<const UINT8*>(&offset),
                       reinterpret_cast<const UINT8*>(&offset) + sizeof(offset));
      }
      while (records.size() % 8) records.push_back(0);
    }
    list_.resize(at + records.size());
    std::memcpy(list_.data(), &count, sizeof(count));
    std::memcpy(list_.data() + sizeof(count), offsets.data(), offsets.size() * sizeof(UINT32));
    std::memcpy(list_.data() + at, records.data(), records.size());
    gPageList = reinterpret_cast<const OFFSET_LIST*>(list_.data());
    gControlArea = area_.data();
    gControlAreaSize = area_.size();
  }
  ~Pages() {
    gPageList = nullptr;
    gControlArea = nullptr;
    gControlAreaSize = 0;
  }

 private:
  std::vector<UINT8> list_;
  std::vector<UINT8> area_;
};

const UINT8 kCheckbox[] = {EFI_IFR_CHECKBOX_OP, 14, 1, 0, 2, 0, 0x21, 0, 0, 0, 3, 0, 0x04, 0};

SETUP_CONTROL Control(const FormSetDriver& driver, UINT16 type, UINT16 questionId, bool callback) {
  SETUP_CONTROL control{};
  control.HiiHandle = reinterpret_cast<UINT64>(driver.hii);
  control.Type = type;
  control.QuestionId = questionId;
  control.Flags = CF_DISPLAYABLE | (callback ? CF_CALLBACK : 0);
  control.Opcode = kCheckbox;
  return control;
}

TEST(Pages, AnswerByNumberAndPosition) {
  Platform platform;
  FormSetDriver driver;
  const UINT64 mark = platform.Memory().Mark();
  const SETUP_PAGE* page = nullptr;
  EXPECT_EQ(PageGetRecord(0, &page), EFI_NOT_READY);
  {
    Pages pages(driver, {{Control(driver, CTRL_SUBMENU, 0, false)},
                         {Control(driver, CTRL_TEXT, 0x21, false), Control(driver, CTRL_CHECKBOX, 0x21, true)},
                         {Control(driver, CTRL_CHECKBOX, 0x22, true)}});
    ASSERT_EQ(PageGetRecord(1, &page), EFI_SUCCESS);
    EXPECT_EQ(page->PageNumber, 1);
    EXPECT_EQ(PageGetRecord(3, &page), EFI_INVALID_PARAMETER);
    EXPECT_TRUE(PageIsModal(2));
    EXPECT_FALSE(PageIsModal(1));

    SETUP_CONTROL* control = nullptr;
    EXPECT_EQ(PageGetControl(0, 0, &control), EFI_NOT_FOUND) << "the root page has no form set";
    EXPECT_EQ(PageGetControl(1, 2, &control), EFI_INVALID_PARAMETER);
    ASSERT_EQ(PageGetControl(2, 0, &control), EFI_SUCCESS);
    EXPECT_EQ(control->QuestionId, 0x22);
    UINTN position = 9;
    ASSERT_EQ(PageFindQuestion(1, 0x21, &position), EFI_SUCCESS);
    EXPECT_EQ(position, 1u) << "a TEXT has no QuestionId to match";
    EXPECT_EQ(PageFindQuestion(1, 0x22, &position), EFI_NOT_FOUND);
  }
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty());
}

TEST(QuestionCallbackAll, OpensTheFormsOfEveryCallbackQuestion) {
  Platform platform;
  FormSetDriver driver;
  const IfrBlock block(kCheckbox, sizeof(kCheckbox));
  Pages pages(driver, {{Control(driver, CTRL_CHECKBOX, 0x20, true)},
                       {Control(driver, CTRL_CHECKBOX, 0x21, false), Control(driver, CTRL_CHECKBOX, 0x22, true)},
                       {Control(driver, CTRL_CHECKBOX, 0x23, true)}});
  bool inside = true;
  driver.onCallback = [&](CALLBACK_CALL&, EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*) {
    inside = inside && gInBrowserCallback;
    return EFI_SUCCESS;
  };
  QuestionCallbackAll(QUESTION_CALLBACK_FORM_OPEN);
  ASSERT_EQ(driver.calls.size(), 2u) << "the root page's question and the one without the flag are left out";
  EXPECT_EQ(driver.calls[0].QuestionId, 0x22);
  EXPECT_EQ(driver.calls[1].QuestionId, 0x23);
  for (const CALLBACK_CALL& call : driver.calls) {
    EXPECT_EQ(call.Action, EFI_BROWSER_ACTION_FORM_OPEN);
    EXPECT_EQ(call.Type, EFI_IFR_TYPE_UNDEFINED);
  }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(gInBrowserCallback);
}

}  // namespace
