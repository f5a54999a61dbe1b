#include "boot/post/setup_pages.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/support/pool.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GUID kPage = {0x2E3A9C51, 0x7D1B, 0x4F0A, {0x9E, 0x21, 0x6B, 0x55, 0x0C, 0x8D, 0x31, 0x7F}};

MENU_TAB_ORDER_ENTRY Header(UINT16 flow) { return {MENU_TAB_GROUP_GUID, flow, {}, 0}; }
MENU_TAB_ORDER_ENTRY Tab(UINT16 formId) { return {kPage, formId, {}, 0}; }
const MENU_TAB_ORDER_ENTRY kEnd{};

// The first group is taken when it is for this boot flow, or for any flow while a flow is set;
// its tabs end at the next group or the end of the table.
TEST(MenuTabOrder, TakesTheFirstGroupWhenItIsForThisFlow) {
  const struct {
    std::vector<MENU_TAB_ORDER_ENTRY> Source;
    UINT32 Flow;
    std::vector<UINT16> Tabs;
  } cases[] = {
      {{Header(4), Tab(1), Tab(2), Header(0), Tab(3), kEnd}, 4, {1, 2}},
      {{Header(4), Tab(1), kEnd}, 0, {}},
      {{Header(0), Tab(3), Tab(4), kEnd}, 0, {3, 4}},
      {{Header(0), Tab(3), kEnd}, 7, {3}},
      {{Tab(5), kEnd}, 0, {}},  // no group header
      {{kEnd}, 0, {}},
  };
  Platform platform;
  for (const auto& c : cases) {
    BuildMenuTabOrder(c.Source, c.Flow);
    std::vector<UINT16> tabs;
    for (UINTN i = 0; i < gMenuTabOrderCount; ++i) tabs.push_back(gMenuTabOrder[i].FormId);
    EXPECT_EQ(tabs, c.Tabs) << c.Flow;
    EXPECT_EQ(gMenuTabOrderEnabled, c.Tabs.empty() ? 0 : 1);
    FreePoolAndClear(&gMenuTabOrder);
    gMenuTabOrderCount = 0;
    gMenuTabOrderEnabled = 0;
  }
}

TEST(MenuTabOrder, IsBuiltOnlyOnce) {
  Platform platform;
  const std::vector<MENU_TAB_ORDER_ENTRY> first = {Header(0), Tab(1), kEnd};
  const std::vector<MENU_TAB_ORDER_ENTRY> second = {Header(0), Tab(2), Tab(3), kEnd};
  BuildMenuTabOrder(first, 0);
  BuildMenuTabOrder(second, 0);
  ASSERT_EQ(gMenuTabOrderCount, 1u);
  EXPECT_EQ(gMenuTabOrder[0].FormId, 1);
}

}  // namespace
