// The containers drawn on the in-memory screen: a scrolled list with its thumb and a focused
// row, a tree with its header highlight, a panel's focus highlight, the separator line in its
// solid and fading styles. The picture is saved for a person to look at; the checks read the
// pixels that matter.
#include <gtest/gtest.h>

#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/text_element.h"
#include "gui/widgets/animated_stack_container.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/free_placement_container.h"
#include "gui/widgets/horizontal_list_container.h"
#include "gui/widgets/line_control.h"
#include "gui/widgets/scroll_view.h"
#include "gui/widgets/separator_line.h"
#include "gui/widgets/tree_node_container.h"
#include "gui/widgets/vertical_list_container.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

constexpr UINT32 kGround = 0xFF101214;
constexpr UINT32 kBand = 0xFF2B2C2D;
constexpr UINT32 kAccent = 0xFF1CECFE;
constexpr UINT32 kMuted = 0xFF9FA0A0;

UINT32 At(Platform& platform, UINT32 x, UINT32 y) {
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL p = platform.Graphics().Pixel(x, y);
  return 0xFF000000u | (UINT32{p.Red} << 16) | (UINT32{p.Green} << 8) | p.Blue;
}

struct LookScreen : WidgetScreen {
  LookScreen() {
    page->SetBackgroundColor(kGround);
    page->SetOpaque(true);
  }
  void Draw() {
    GetDirtyObjectList().Flush();
    GetRenderManager().Render();
    GetRenderManager().Flush();
  }
};

TEST(ContainersLook, ListTreePanelAndLines) {
  LookScreen s;
  ASSERT_EQ(GetRenderManager().StartScreen(s.screen, s.platform.Graphics().Protocol()), EFI_SUCCESS);

  // A list of 20 rows in 200 pixels, scrolled to its middle, one row focused.
  auto* list = MakeWidget<CVerticalListContainer>(s.page, 40, 40, 300, 200);
  std::vector<TestRow*> rows;
  for (int i = 0; i < 20; ++i) {
    TestRow* row = TestRow::Make(list->GetClientContainer(), 280, 36);
    row->GetView()->SetBackgroundColor(i % 2 == 0 ? kBand : 0xFF232425);
    rows.push_back(row);
  }
  s.focus.SetFocus(rows[0]->GetView());
  for (int i = 0; i < 8; ++i) {
    s.Key(ACTION_DOWN);
    s.FinishReveal(list);
  }
  rows[8]->GetView()->SetBackgroundColor(0xFF1C4A50);

  // A tree of three nodes, the first focused and expanded.
  auto* tree = MakeWidget<CVerticalListContainer>(s.page, 400, 40, 260, 200);
  std::vector<CTreeNodeContainer*> nodes;
  for (int i = 0; i < 3; ++i) {
    auto* node = new CTreeNodeContainer(i == 0 || i == 2 ? tree->GetClientContainer() : nodes[0]->GetClientContainer());
    node->Release();
    node->GetView()->SetAutoHeight(true);
    node->GetView()->SetWidth(node->GetView()->GetParent()->GetWidth());
    ATTRIBUTE_RECORD* attributes = nullptr;
    AddByte(&attributes, ATTR_EXPANDABLE, 1);
    AddInt(&attributes, 310, 16);
    node->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
    node->SetFocusable(true);
    node->SetState(CONTROL_NORMAL);
    node->UpdateFocusRegistration();
    nodes.push_back(node);
  }
  nodes[0]->Expand();

  // A panel with a focus highlight.
  auto* panel = MakeWidget<CFreePlacementContainer>(s.page, 700, 40, 280, 60);
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddInt(&attributes, 336, static_cast<INT32>(0xFF1C4A50));
  AddInt(&attributes, 342, 10);
  AddInt(&attributes, 343, 10);
  panel->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  TestRow* inPanel = TestRow::Make(panel->GetClientContainer(), 120, 30);
  inPanel->GetView()->SetBackgroundColor(kMuted);
  s.focus.SetFocus(inPanel->GetView());
  // The tree's first node shows the focus, its second the pointer.
  nodes[0]->OnFocusGained();
  nodes[2]->OnPointerEnter(40, 10, 0, nodes[2]->GetView());

  // Lines: the control's solid line, and a painter fading to both ends.
  auto* line = MakeWidget<CLineControl>(s.page, 40, 300, 400, 20);
  AddInt(&attributes, 305, static_cast<INT32>(kAccent));
  line->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  auto* fade = new CSeparatorLine(s.page, SEPARATOR_FADE_TO_BOTH_ENDS, false);
  fade->Release();
  fade->GetView()->SetX(40);
  fade->GetView()->SetY(340);
  fade->GetView()->SetWidth(400);
  fade->GetView()->SetHeight(4);
  fade->GetView()->SetForegroundColor(kAccent);

  // A tab strip scrolled to its last tab, a flow of tiles in rows, an opened stack panel.
  auto* strip = MakeWidget<CHorizontalListContainer>(s.page, 40, 400, 300, 36);
  for (int i = 0; i < 5; ++i) {
    TestRow* tab = TestRow::Make(strip->GetClientContainer(), 90, 36);
    tab->GetView()->SetBackgroundColor(i == 4 ? 0xFF1C4A50 : kBand);
  }
  strip->GetContentView()->SetX(300 - 450);
  auto* flow = MakeWidget<CFlowContainer>(s.page, 400, 400, 320, 160);
  for (UINT32 id = 342; id <= 345; ++id) AddInt(&attributes, id, 10);
  flow->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  for (int i = 0; i < 5; ++i) TestRow::Make(flow->GetClientContainer(), 90, 40)->GetView()->SetBackgroundColor(kBand);
  auto* stack = MakeWidget<CAnimatedStackContainer>(s.page, 780, 400, 200, 200);
  AddInt(&attributes, 340, 0);
  AddInt(&attributes, 347, 6);
  stack->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  for (int i = 0; i < 3; ++i)
    TestRow::Make(stack->GetClientContainer(), 200, 40)->GetView()->SetBackgroundColor(kMuted);
  stack->OnPointerEnter(195, 5, 0, stack->GetView());
  s.Run(700);

  s.Draw();
  const std::string path = testing::TempDir() + "containers_look.png";
  EXPECT_TRUE(s.platform.Graphics().SaveScreenshot(path)) << path;

  // The thumb: 3 white pixels wide, 10 to 7 pixels inside the list's right edge, where the
  // content is scrolled (content 720 high in 200: the thumb is 200 - 520 x 200 / 720 = 56 long).
  SCROLL_THUMB thumb;
  ASSERT_TRUE(list->GetScrollView()->GetThumb(&thumb));
  EXPECT_EQ(thumb.Length, 56);
  const UINT32 thumbY = 40 + thumb.Top + thumb.Length / 2;
  EXPECT_EQ(At(s.platform, 40 + 300 - 9, thumbY), 0xFFFFFFFFu);
  EXPECT_EQ(At(s.platform, 40 + 300 - 11, thumbY), kGround);
  // The row revealed last ends on the list's bottom.
  EXPECT_EQ(At(s.platform, 100, 40 + 199), 0xFF1C4A50u);
  // Tree headers: the focused one lighter than the hovered one, both lighter than the ground.
  const UINT32 focused = At(s.platform, 500, 40 + 5) & 0xFF;
  const UINT32 hovered = At(s.platform, 500, nodes[2]->GetView()->GetAbsoluteY() + 5) & 0xFF;
  EXPECT_GT(focused, hovered);
  EXPECT_GT(hovered, kGround & 0xFF);
  // The panel's highlight behind its child, inset 3 pixels from the top.
  EXPECT_EQ(At(s.platform, 960, 40 + 4), 0xFF1C4A50u);
  EXPECT_EQ(At(s.platform, 960, 40 + 1), kGround);
  // The solid line: 2 pixels at half the height.
  EXPECT_EQ(At(s.platform, 200, 300 + 10), kAccent);
  EXPECT_EQ(At(s.platform, 200, 300 + 13), kGround);
  // The fading line: full in the middle, all but gone at the ends.
  EXPECT_EQ(At(s.platform, 240, 342), kAccent);
  EXPECT_LT(At(s.platform, 41, 342) & 0xFF, 0x20u);
  // The strip shows its last tab at its right end, the flow wraps its fourth tile, the stack
  // stands open on its home with its rows 6 pixels apart.
  EXPECT_EQ(At(s.platform, 40 + 299, 410), 0xFF1C4A50u);
  EXPECT_EQ(At(s.platform, 400 + 15, 400 + 60 + 5), kBand);
  EXPECT_EQ(At(s.platform, 880, 400 + 43), kGround);
  EXPECT_EQ(At(s.platform, 880, 400 + 47), kMuted);
  GetRenderManager().StopScreen();
}

}  // namespace
