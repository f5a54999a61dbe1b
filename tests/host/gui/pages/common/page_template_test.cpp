// The template builder: one node per record, linked under its parent in table order, with the
// type ids the page gives and static text for a string without a handler.
#include "gui/pages/common/page_template.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/platform.h"

namespace {

EFI_STATUS Handler(void*, void*, UINT32, UINT32) { return EFI_SUCCESS; }

enum : UINT32 { kRoot = 10, kPanel = 11, kTitle = 12, kButton = 13, kLabel = 14, kOrphan = 15 };
constexpr UINT32 kRootType = 0x10100;
constexpr UINT32 kButtonType = 0x10015;

UINT32 TypeOf(UINT32 itemId) {
  if (itemId == kRoot) return kRootType;
  if (itemId == kButton) return kButtonType;
  return 0;
}

class PageTemplate : public ::testing::Test {
 protected:
  // Children listed before their parent, a string with a handler, one without, an orphan.
  std::vector<PAGE_ITEM_TEMPLATE> table = {
      {0, 0, 0, WIDGET_PAGE_CONTAINER, 0, kRoot, 100},
      {0, 77, 105, WIDGET_VALUE_TEXT, kPanel, kTitle, 102},
      {TemplateHandler(Handler), 78, 105, WIDGET_TEXT_BUTTON, kPanel, kButton, 103},
      {0, 0, 0, WIDGET_FREE_PLACEMENT, kRoot, kPanel, 101},
      {0, 79, 105, WIDGET_VALUE_TEXT, kRoot, kLabel, 104},
      {0, 0, 0, WIDGET_IMAGE, 999, kOrphan, 105},
      {},
  };
  PAGE_TEMPLATE_BUILD Build(const STYLE_RECORD* style = nullptr) {
    return {table.data(), static_cast<UINT32>(table.size() - 1), kRootType, TypeOf, style};
  }
  void TearDown() override { PageTemplateTreeFree(tree); }

  Platform platform;
  PAGE_NODE* tree = nullptr;
};

std::vector<UINT32> ChildItems(const PAGE_NODE* node) {
  std::vector<UINT32> items;
  for (const PAGE_NODE* child = node->FirstChild; child != nullptr; child = child->Next)
    items.push_back(child->ObjectId);
  return items;
}

TEST_F(PageTemplate, LinksEveryNodeUnderItsParentInTableOrderAndDropsOrphans) {
  tree = PageBuildFromTemplate(Build());
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->ObjectId, kRoot);
  EXPECT_EQ(tree->NodeId, 100U);
  EXPECT_EQ(ChildItems(tree), (std::vector<UINT32>{kPanel, kLabel}));
  PAGE_NODE* panel = PageNodeFindByItemId(tree, kPanel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(ChildItems(panel), (std::vector<UINT32>{kTitle, kButton}));
  EXPECT_EQ(panel->Parent, tree);
  EXPECT_EQ(PageNodeFindByItemId(tree, kOrphan), nullptr);
}

TEST_F(PageTemplate, NodesTakeTheRecordsFieldsAndThePagesTypeIds) {
  tree = PageBuildFromTemplate(Build());
  ASSERT_NE(tree, nullptr);
  struct CASE {
    UINT32 Item;
    UINT32 TypeId;
    UINT8 Activatable;
    UINT64 Head;
  };
  const CASE cases[] = {
      {kRoot, kRootType, 0, 0},
      {kTitle, kItemStaticText, 0, 77},  // a string and no handler: static text
      {kButton, kButtonType, 1, 78},     // the page's own type wins
      {kPanel, 0, 0, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.Item);
    PAGE_NODE* node = PageNodeFindByItemId(tree, c.Item);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(PageItemDescriptor(node), nullptr);
    EXPECT_EQ(PageItemDescriptor(node)->Kind, UI_DESC_ITEM);
    EXPECT_EQ(PageItemDescriptor(node)->TypeId, c.TypeId);
    EXPECT_EQ(node->CallbackFlag, c.Activatable);
    EXPECT_EQ(PageItemRecord(node)->Head, c.Head);
    EXPECT_EQ(node->DirtyLevel, DIRTY_VALUES);
  }
  EXPECT_EQ(PageItemRecord(PageNodeFindByItemId(tree, kButton))->Activate, &Handler);
  EXPECT_EQ(PageNodeFindByItemId(tree, kTitle)->ValueType, 105U);
}

TEST_F(PageTemplate, TheStyleTableDressesTheTree) {
  const STYLE_RECORD style[] = {
      style::Record(102, ATTR_X, 40),
      style::Record(102, ATTR_WIDTH, 300),
      style::End(102),
      style::EndOfTable(),
  };
  tree = PageBuildFromTemplate(Build(style));
  ASSERT_NE(tree, nullptr);
  const PAGE_NODE* title = PageNodeFindByItemId(tree, kTitle);
  ASSERT_NE(FindAttribute(title->Attributes, ATTR_X), nullptr);
  EXPECT_EQ(FindAttribute(title->Attributes, ATTR_WIDTH)->ValueAs<UINT32>(), 300U);
  EXPECT_EQ(tree->Attributes, nullptr);
}

TEST_F(PageTemplate, ATableWithoutItsRootBuildsNothing) {
  table[0].ParentItemId = kPanel;  // the would-be root hangs under a child: a loop
  EXPECT_EQ(PageBuildFromTemplate(Build()), nullptr);
  EXPECT_EQ(PageBuildFromTemplate({nullptr, 0, kRootType, TypeOf, nullptr}), nullptr);
}

TEST_F(PageTemplate, AShortPoolKeepsTheNodesThatWereMadeAndFreesTheRest) {
  // Every node takes three allocations; the fifth node's fail.
  for (UINT64 nth = 1; nth <= 3 * table.size(); ++nth) {
    SCOPED_TRACE(nth);
    platform.Memory().FailNth(nth);
    PAGE_NODE* partial = PageBuildFromTemplate(Build());
    if (partial != nullptr) {
      EXPECT_EQ(partial->ObjectId, kRoot);
      PageTemplateTreeFree(partial);
    }
  }
}

}  // namespace
