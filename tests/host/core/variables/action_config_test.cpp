// An ACTION question's QuestionConfig string, sent to the driver it names.
#include <gtest/gtest.h>

#include "core/browser/browser_context.h"
#include "core/forms/app_data.h"
#include "core/variables/config_access.h"
#include "tests/host/core/forms/forms_fixture.h"
#include "tests/host/core/variables/variable_list_fixture.h"

namespace {

class ActionConfig : public FormsTest {};

TEST_F(ActionConfig, TheQuestionsConfigurationGoesToItsDriver) {
  HiiStoreDriver driver(platform_);
  SETUP_VARIABLE record{};
  record.Guid = kStoreGuid;
  std::memcpy(record.Name, u"Store", sizeof(u"Store"));
  record.HiiHandle = reinterpret_cast<UINT64>(driver.Handle());
  CHAR16* header = nullptr;
  UINTN size = 0;
  ASSERT_EQ(ConfigHdrBuild(record, &header, &size), EFI_SUCCESS);
  const std::u16string configuration = std::u16string(header) + u"&OFFSET=0&WIDTH=1&VALUE=07";
  FreePool(header);

  const EFI_HII_HANDLE handle = Publish(OneForm([](IfrBuilder& ifr) {
                                          ifr.Action(0x500, 0x30);
                                          ifr.Action(0x501, 0);
                                          ifr.Action(0x502, 0x31);
                                        }),
                                        {{0x30, configuration}, {0x31, u""}});
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const auto controls = Controls(PageOfForm(handle, 1)->PageNumber);
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(ActionQuestionRouteConfig(controls[0]), EFI_SUCCESS);
  ASSERT_EQ(driver.configurations.size(), 1u);
  EXPECT_EQ(driver.configurations[0], configuration);
  // No string, or an empty one: nothing is sent.
  EXPECT_EQ(ActionQuestionRouteConfig(controls[1]), EFI_SUCCESS);
  EXPECT_EQ(ActionQuestionRouteConfig(controls[2]), EFI_SUCCESS);
  EXPECT_EQ(driver.configurations.size(), 1u);
  EXPECT_EQ(ActionQuestionRouteConfig(nullptr), EFI_UNSUPPORTED);
  EXPECT_FALSE(gInConfigRouting);
}

}  // namespace
