// The panels: the animated stack that slides open from its corner and closes to the left, the
// free-placement panel's focus moves and highlight, and the line control's geometry.
#include <gtest/gtest.h>

#include "gui/toolkit/ui_scale.h"
#include "gui/widgets/animated_stack_container.h"
#include "gui/widgets/free_placement_container.h"
#include "gui/widgets/line_control.h"
#include "gui/widgets/separator_line.h"
#include "gui/widgets/stack_layout.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

TEST(AnimatedStack, OpensFromItsCornerAndClosesToTheLeft) {
  WidgetScreen s;
  TestRow* outside = TestRow::Make(s.page, 100, 30);
  auto* panel = MakeWidget<CAnimatedStackContainer>(s.page, 800, 100, 200, 300);
  std::vector<TestRow*> rows;
  for (int i = 0; i < 2; ++i) rows.push_back(TestRow::Make(panel->GetClientContainer(), 200, 30));

  panel->OnPointerEnter(179, 10, 0, panel->GetView());  // left of the corner
  panel->OnPointerEnter(195, 21, 0, panel->GetView());  // below it
  EXPECT_FALSE(panel->IsOpen());

  panel->OnPointerEnter(195, 10, 0, panel->GetView());
  EXPECT_TRUE(panel->IsOpen());
  s.Run(0);
  EXPECT_EQ(panel->GetView()->GetX(), 1000);
  s.Run(350);                                            // half of 700 ms under t^3: an eighth of the way
  EXPECT_NEAR(panel->GetView()->GetX(), 975, 1);         // the clock reads whole milliseconds
  panel->OnPointerLeave(-500, 10, 0, panel->GetView());  // ignored while it moves
  EXPECT_TRUE(panel->IsOpen());
  s.Run(350);
  EXPECT_EQ(panel->GetView()->GetX(), 800);
  EXPECT_FALSE(panel->IsAnimating());

  // Up and down walk the children, which are reachable now.
  s.focus.SetFocus(rows[0]->GetView());
  EXPECT_EQ(s.Focused(), rows[0]->GetView());
  rows[0]->OnAction(ACTION_DOWN);
  EXPECT_EQ(s.Focused(), rows[1]->GetView());
  EXPECT_FALSE(panel->OnAction(ACTION_DOWN));  // no wrap

  panel->OnPointerLeave(250, 10, 0, panel->GetView());  // to the right: stays open
  panel->OnPointerLeave(10, -5, 0, panel->GetView());   // above: stays open
  EXPECT_TRUE(panel->IsOpen());
  panel->OnPointerLeave(-1, 10, 0, panel->GetView());  // left of its home
  EXPECT_FALSE(panel->IsOpen());
  s.Run(700);
  EXPECT_FALSE(panel->GetView()->GetVisible());
  // The child that held the focus is disabled now: the focus moved on.
  EXPECT_EQ(s.Focused(), outside->GetView());
}

TEST(AnimatedStack, OrientationPicksTheStackAndItsScale) {
  WidgetScreen s;
  gUiScaleY = 1.5f;
  auto* panel = MakeWidget<CAnimatedStackContainer>(s.page, 0, 0, 200, 300);
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddInt(&attributes, 340, 0);
  AddInt(&attributes, 347, 5);
  panel->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  EXPECT_NE(panel->GetLayout()->Orientation(), STACK_HORIZONTAL);
  EXPECT_EQ(panel->GetLayout()->Spacing(), 7);
  gUiScaleY = 1.0f;
  EXPECT_TRUE(panel->OnAction(ACTION_UP) == false);  // nothing held the focus yet
}

struct PanelScreen : WidgetScreen {
  struct Recorder : CUiObject {
    explicit Recorder(CViewElement* parent) {
      auto* view = new CViewElement(parent);
      view->SetOwner(this);
    }
    void OnNotify(UINT32 code) override { Codes.push_back(code); }
    std::vector<UINT32> Codes;
  };
  Recorder* above = new Recorder(page);
  CFreePlacementContainer* panel = MakeWidget<CFreePlacementContainer>(above->GetView(), 0, 0, 400, 60);
  std::vector<TestRow*> rows;

  explicit PanelScreen(INT32 mode) {
    above->Release();
    ATTRIBUTE_RECORD* attributes = nullptr;
    AddInt(&attributes, ATTR_FOCUS_MOVE_MODE, mode);
    AddInt(&attributes, 336, static_cast<INT32>(0xFF1C4A50));
    AddInt(&attributes, 337, static_cast<INT32>(0xFF303030));
    panel->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
    for (int i = 0; i < 3; ++i) rows.push_back(TestRow::Make(panel->GetClientContainer(), 100, 30));
  }
};

TEST(FreePlacementPanel, ModesDecideWhetherMovesWrapOrLeave) {
  struct CASE {
    INT32 Mode;
    UINT32 Code;
    bool Wraps;  // else passed on
  };
  const CASE cases[] = {
      {FOCUS_MOVE_PASS_ON, NOTIFY_MOVE_RIGHT, false},
      {FOCUS_MOVE_PASS_ON, NOTIFY_MOVE_NEXT, false},
      {FOCUS_MOVE_WRAP_ALL, NOTIFY_MOVE_RIGHT, true},
      {FOCUS_MOVE_WRAP_ALL, NOTIFY_MOVE_NEXT, true},
      {2, NOTIFY_MOVE_RIGHT, true},
      {2, NOTIFY_MOVE_NEXT, false},
  };
  for (const CASE& c : cases) {
    PanelScreen s(c.Mode);
    s.focus.SetFocus(s.rows[2]->GetView());
    s.above->Codes.clear();
    s.panel->OnNotify(c.Code);
    if (c.Wraps) {
      EXPECT_EQ(s.Focused(), s.rows[0]->GetView()) << c.Mode << " " << c.Code;
    } else {
      EXPECT_EQ(s.above->Codes, (std::vector<UINT32>{c.Code})) << c.Mode << " " << c.Code;
    }
  }
}

TEST(FreePlacementPanel, HighlightFollowsFocusAndPointer) {
  PanelScreen s(FOCUS_MOVE_WRAP_ALL);
  static std::vector<std::pair<UINT32, UINT32>> gReports;  // event, parameter (0 when null)
  gReports.clear();
  static int gData;
  s.panel->SetBindingData(&gData);
  s.panel->SetCallback([](void*, WIDGET_EVENT* event, void* parameter) {
    gReports.emplace_back(event->Code, parameter != nullptr ? *static_cast<UINT32*>(parameter) : 0);
  });
  CViewElement* highlight = s.panel->GetHighlightView();
  EXPECT_EQ(highlight->GetY(), 3);
  EXPECT_EQ(highlight->GetHeight(), 54);

  s.panel->OnNotify(NOTIFY_POINTER_ENTER);
  EXPECT_EQ(highlight->GetBackgroundColor(), 0xFF303030u);
  s.panel->OnNotify(NOTIFY_POINTER_LEAVE);
  EXPECT_EQ(highlight->GetBackgroundColor(), 0u);

  s.focus.SetFocus(s.rows[1]->GetView());
  EXPECT_EQ(highlight->GetBackgroundColor(), 0xFF1C4A50u);
  s.panel->OnNotify(NOTIFY_POINTER_ENTER);  // focused: the focus colour stays
  EXPECT_EQ(highlight->GetBackgroundColor(), 0xFF1C4A50u);
  s.panel->OnNotify(NOTIFY_POINTER_LEAVE);
  EXPECT_EQ(highlight->GetBackgroundColor(), 0xFF1C4A50u);
  s.focus.DropFocus(s.rows[1]->GetView());
  EXPECT_EQ(highlight->GetBackgroundColor(), 0u);
  EXPECT_EQ(gReports, (std::vector<std::pair<UINT32, UINT32>>{{3, 0}, {3, 3}}));

  // A panel 5 pixels high or less has no room for the highlight.
  s.panel->GetView()->SetHeight(5);
  EXPECT_EQ(highlight->GetHeight(), 0);
}

TEST(LineControl, ASolidLineThroughTheMiddleInTheTextColour) {
  WidgetScreen s;
  auto* line = MakeWidget<CLineControl>(s.page, 0, 0, 400, 20);
  ATTRIBUTE_RECORD* attributes = nullptr;
  line->ApplyAttributes(attributes);
  CViewElement* drawn = line->GetLine()->GetView();
  EXPECT_EQ(drawn->GetForegroundColor(), 0xFFFFFFFFu);  // white without a colour
  AddInt(&attributes, 305, static_cast<INT32>(0xFF1CECFE));
  line->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  EXPECT_EQ(drawn->GetForegroundColor(), 0xFF1CECFEu);
  EXPECT_EQ(drawn->GetWidth(), 400);
  EXPECT_EQ(drawn->GetHeight(), 2);
  EXPECT_EQ(drawn->GetY(), 10);
  EXPECT_EQ(line->GetLine()->Style(), SEPARATOR_SOLID);

  line->SetState(CONTROL_DISABLED);
  EXPECT_TRUE(line->GetView()->GetVisible());
  line->SetState(CONTROL_HIDDEN);
  EXPECT_FALSE(line->GetView()->GetVisible());
}

}  // namespace
