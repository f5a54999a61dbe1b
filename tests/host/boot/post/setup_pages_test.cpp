#include "boot/post/setup_pages.h"

#include <gtest/gtest.h>

#include <vector>

#include "boot/post/post_hooks.h"
#include "core/forms/app_data.h"
#include "core/setup_data/setup_data.h"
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

// The board's own pages stand at the top level and the special ones become ordinary; a page of
// another form set with the same FormId is left alone.
TEST(SetupPageLinks, LiftsTheBoardsPagesToTheTopLevel) {
  constexpr EFI_GUID kDriverPages = {0x941BC855, 0xBF7E, 0x4FCB, {0x88, 0x2F, 0x7A, 0xEA, 0xD1, 0x5C, 0x9D, 0x47}};
  constexpr UINT32 kPages = 5;
  struct PAGES {
    UINT32 Count = kPages;
    UINT32 Offsets[kPages];
    SETUP_PAGE Page[kPages];
  } pages{};
  struct KEYS {
    UINT32 Count = 3;
    UINT32 Offsets[3];
    FORMSET_KEY Key[3];
  } keys{};
  for (UINT32 i = 0; i < kPages; ++i) pages.Offsets[i] = offsetof(PAGES, Page) + i * sizeof(SETUP_PAGE);
  for (UINT32 i = 0; i < 3; ++i) keys.Offsets[i] = offsetof(KEYS, Key) + i * sizeof(FORMSET_KEY);
  keys.Key[0] = {SETUP_CORE_VENDOR_GUID, 1, 0};
  keys.Key[1] = {kPage, 1, 0};
  keys.Key[2] = {kDriverPages, 1, 0};
  const struct {
    UINT16 Key;
    UINT16 FormId;
    UINT32 Flags;
    UINT16 ParentAfter;
    UINT32 FlagsAfter;
  } cases[] = {
      {0, 0x2714, 0, 0, 0},
      {0, 0x2711, PageFlag::Special, 3, PageFlag::TopLevel},
      {1, 0x2714, 0, 3, 0},
      {2, 0, PageFlag::Special | PageFlag::Modal, 3, PageFlag::TopLevel | PageFlag::Modal},
  };
  for (UINT32 i = 0; i < 4; ++i) {
    pages.Page[i + 1].FormSetKeyIndex = cases[i].Key;
    pages.Page[i + 1].FormId = cases[i].FormId;
    pages.Page[i + 1].Flags = cases[i].Flags;
    pages.Page[i + 1].ParentPageNumber = 3;
  }
  Platform platform;
  gPageList = reinterpret_cast<const OFFSET_LIST*>(&pages);
  gFormSetKeyList = reinterpret_cast<const OFFSET_LIST*>(&keys);
  PatchSetupPageLinks();
  for (UINT32 i = 0; i < 4; ++i) {
    EXPECT_EQ(pages.Page[i + 1].ParentPageNumber, cases[i].ParentAfter) << i;
    EXPECT_EQ(pages.Page[i + 1].Flags, cases[i].FlagsAfter) << i;
  }
  EXPECT_EQ(gMenuTabOrderEnabled, 0);  // this board keeps its tabs in page order
  gPageList = gFormSetKeyList = nullptr;
}

}  // namespace
