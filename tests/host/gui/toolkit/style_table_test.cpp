// Style tables: each attribute kept at its own width, geometry scaled once by the screen's
// factors (signed or unsigned as the id says), unknown ids dropped, groups found by node id,
// and lists that never leak, even when the pool runs dry half-way.
#include "gui/toolkit/style_table.h"

#include <gtest/gtest.h>

#include "gui/toolkit/page_node.h"
#include "gui/toolkit/ui_scale.h"
#include "tests/platform/platform.h"

namespace {

using style::End;
using style::EndOfTable;
using style::Record;

constexpr UINT32 kRow = 0x10012;
constexpr UINT32 kLabel = 0x10001;

std::vector<UINT32> Ids(const ATTRIBUTE_RECORD* list) {
  std::vector<UINT32> ids;
  for (; list != nullptr; list = list->Next) ids.push_back(list->Id);
  return ids;
}

void SetScreen(INT32 width, INT32 height) {
  gUiScaleX = static_cast<float>(width) / kDesignScreenWidth;
  gUiScaleY = static_cast<float>(height) / kDesignScreenHeight;
}

UINT32 StoredWord(UINT32 attributeId, UINT32 value) {
  const STYLE_RECORD group[] = {Record(kRow, attributeId, value), End(kRow)};
  ATTRIBUTE_RECORD* list = nullptr;
  EXPECT_EQ(PageNodeBuildAttributes(&list, group), EFI_SUCCESS);
  const UINT32 stored = list != nullptr ? list->ValueAs<UINT32>() : 0xDEADBEEF;
  FreePropertyList(&list);
  return stored;
}

TEST(StyleTable, ScalesGeometryOnceBySignOfTheId) {
  Platform platform;
  struct CASE {
    INT32 Width, Height;
    UINT32 Attribute;
    UINT32 Value;
    UINT32 Stored;
  };
  const CASE cases[] = {
      {1280, 1024, 301, 100, 125},                                            // x by the width
      {1280, 1024, 302, 100, 133},                                            // y by the height, truncated
      {1280, 1024, 322, static_cast<UINT32>(-10), static_cast<UINT32>(-12)},  // a signed offset
      {1280, 1024, 303, 0x80000000u, 2684354560u},                            // a width is unsigned, not negative
      {1280, 1024, 310, 20, 26},                                              // the font size follows the height
      {1280, 1024, 305, 0xFF1CECFE, 0xFF1CECFE},                              // colours are never scaled
      {1024, 768, 301, 16777215, 16777215},                                   // the design screen changes nothing
      {1024, 768, 322, static_cast<UINT32>(-16777215), static_cast<UINT32>(-16777215)},
      {1024, 768, 304, 768, 768},
  };
  for (const CASE& c : cases) {
    SetScreen(c.Width, c.Height);
    EXPECT_EQ(StoredWord(c.Attribute, c.Value), c.Stored) << c.Attribute << " on " << c.Width << "x" << c.Height;
  }
}

TEST(StyleTable, KeepsEachAttributeAtItsWidthAndDropsUnknownIds) {
  Platform platform;
  SetScreen(1024, 768);
  const UINT8 guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  STYLE_RECORD image{kLabel, 313, {}};
  std::memcpy(image.Value, guid, sizeof(guid));
  STYLE_RECORD hoverIcon{kLabel, 380, {}};
  std::memcpy(hoverIcon.Value, guid, sizeof(guid));
  const STYLE_RECORD table[] = {
      Record(kRow, 301, 5),
      End(kRow),
      Record(kLabel, 305, 0xFFFFFFFFu),
      Record(kLabel, 307, 1),  // read by no one: dropped
      Record(kLabel, 329, 0x80),
      Record(kLabel, 372, 0x0A01),
      Record(kLabel, 356, UINT64{0x1122334455667788}),
      image,
      hoverIcon,
      Record(kLabel, 396, 0x802B2C2Du),  // the label background
      Record(kLabel, 9999, 1),
      End(kLabel),
      EndOfTable(),
  };
  PAGE_NODE* node = PageNodeNew();
  node->NodeId = kLabel;
  PageNodeApplyStyleTable(node, table);

  EXPECT_EQ(Ids(node->Attributes), (std::vector<UINT32>{305, 329, 372, 356, 313, 380, 396}));
  const UINT16 widths[] = {4, 1, 2, 8, 16, 16, 4};
  const ATTRIBUTE_RECORD* attribute = node->Attributes;
  for (UINT16 width : widths) {
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->Length, width) << attribute->Id;
    attribute = attribute->Next;
  }
  EXPECT_EQ(FindAttribute(node->Attributes, 356)->ValueAs<UINT64>(), 0x1122334455667788u);
  EXPECT_EQ(std::memcmp(FindAttribute(node->Attributes, 380)->Value(), guid, sizeof(guid)), 0);
  EXPECT_EQ(FindAttribute(node->Attributes, 396)->ValueAs<UINT32>(), 0x802B2C2Du);
  PageNodeFreeTree(node);
}

TEST(StyleTable, DressesTheWholeTreeByNodeId) {
  Platform platform;
  SetScreen(1024, 768);
  const STYLE_RECORD table[] = {
      Record(kRow, 303, 700), End(kRow), Record(kLabel, 301, 12), End(kLabel), Record(0x777, 0, 0), EndOfTable(),
  };
  PAGE_NODE* root = PageNodeNew();
  PAGE_NODE* row = PageNodeNew();
  PAGE_NODE* label = PageNodeNew();
  PAGE_NODE* unstyled = PageNodeNew();
  root->NodeId = 0x777;  // its group is empty
  row->NodeId = kRow;
  label->NodeId = kLabel;
  unstyled->NodeId = 0x4242;
  PageNodeAppendChild(root, row);
  PageNodeAppendChild(row, label);
  PageNodeAppendChild(root, unstyled);
  ASSERT_EQ(PageNodeAddAttribute(&root->Attributes, 301, 4, "\x01\0\0\0"), EFI_SUCCESS);

  PageNodeApplyStyleTable(root, table);
  for (PAGE_NODE* node : {root, row, label, unstyled}) EXPECT_EQ(node->DirtyLevel, DIRTY_VALUES);
  EXPECT_EQ(root->Attributes, nullptr);  // an empty group clears the list
  EXPECT_EQ(Ids(row->Attributes), std::vector<UINT32>{303});
  EXPECT_EQ(Ids(label->Attributes), std::vector<UINT32>{301});
  EXPECT_EQ(unstyled->Attributes, nullptr);

  // Dressing again replaces the lists, and freeing the tree leaves nothing behind.
  const UINT64 mark = platform.Memory().Mark();
  PageNodeApplyStyleTable(root, table);
  PageNodeFreeTree(root);
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

TEST(StyleTable, AFailedAllocationLeavesAnEmptyListAndNoLeak) {
  Platform platform;
  const STYLE_RECORD group[] = {Record(kRow, 301, 1), Record(kRow, 302, 2), Record(kRow, 303, 3), End(kRow)};
  const UINT64 mark = platform.Memory().Mark();
  ATTRIBUTE_RECORD* list = nullptr;
  platform.Memory().FailNth(2);
  EXPECT_EQ(PageNodeBuildAttributes(&list, group), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(list, nullptr);
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

}  // namespace
