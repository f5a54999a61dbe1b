// Page containers: slide and fade transitions, the navigation modes of the arrow notifications,
// the setup page's tab strip and focus reports, the sliding page's wrap, the actions, and the
// tick timers.
#include "gui/widgets/page_container.h"

#include <gtest/gtest.h>

#include "gui/toolkit/view_timer.h"
#include "gui/widgets/horizontal_list_container.h"
#include "gui/widgets/sliding_page_container.h"
#include "gui/widgets/vemo_setup_page_container.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

TEST(PageContainer, SlidesInFromTheRightAndFadesOut) {
  WidgetScreen s;
  auto* page = MakeWidget<CPageContainer>(s.page, 0, 0, 1024, 768);
  page->StartTransition();
  EXPECT_EQ(gPageRefreshEnabled, 0);
  EXPECT_TRUE(page->IsTransitionRunning());
  s.Run(200);  // half of 400 ms under t^3: an eighth of the way (a linear slide would be at 512)
  EXPECT_NEAR(page->GetView()->GetX(), 896, 2);  // the clock reads whole milliseconds
  s.Run(200);
  EXPECT_EQ(page->GetView()->GetX(), 0);
  EXPECT_FALSE(page->IsTransitionRunning());
  EXPECT_EQ(gPageRefreshEnabled, 1);

  // The home is taken once: a page moved meanwhile still slides back to it. The page switch
  // may end a slide early.
  page->GetView()->SetX(50);
  page->StartTransition();
  s.Run(1);
  EXPECT_NEAR(page->GetView()->GetX(), 1024, 1);
  page->EndTransition();
  EXPECT_EQ(page->GetView()->GetX(), 0);
  EXPECT_EQ(gPageRefreshEnabled, 1);

  page->SetFadeFlag(true);
  page->GetView()->SetVisible(false);
  page->StartTransition();
  EXPECT_TRUE(page->GetView()->GetVisible());
  s.Run(200);
  EXPECT_NEAR(page->GetView()->GetAlpha(), 223, 2);  // trunc(0.875 x 255)
  EXPECT_EQ(page->GetView()->GetX(), 0);
  s.Run(200);
  EXPECT_FALSE(page->GetView()->GetVisible());
  EXPECT_EQ(page->GetView()->GetAlpha(), 255);
  EXPECT_FALSE(page->GetFadeFlag());
}

// A panel of three rows inside a top-level page, so that both kinds of enclosing control occur.
struct PanelScreen : WidgetScreen {
  CPageContainer* top = MakeWidget<CPageContainer>(page, 0, 0, 1024, 768);
  CPageContainer* panel = MakeWidget<CPageContainer>(top->GetClientContainer(), 0, 0, 500, 300);
  TestRow* outside = TestRow::Make(top->GetClientContainer(), 100, 30, "outside");
  std::vector<TestRow*> rows;

  explicit PanelScreen(INT32 mode) {
    ATTRIBUTE_RECORD* attributes = nullptr;
    AddByte(&attributes, ATTR_NAVIGATION_MODE, static_cast<UINT8>(mode));
    panel->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
    for (int i = 0; i < 3; ++i)
      rows.push_back(TestRow::Make(panel->GetClientContainer(), 100, 30, "p" + std::to_string(i)));
  }
};

TEST(PageContainer, NavigationModesDecideWhereArrowsGo) {
  struct CASE {
    INT32 Mode;
    UINT32 Code;
    int From;
    const char* Expected;  // the row that holds the focus after, or "outside" when the move left
  };
  const CASE cases[] = {
      {NAVIGATE_WRAP, NOTIFY_MOVE_DOWN, 2, "p0"},
      {NAVIGATE_WRAP, NOTIFY_MOVE_UP, 0, "p2"},
      {NAVIGATE_WRAP_AT_ROOT, NOTIFY_MOVE_RIGHT, 2, "outside"},  // inside a page: handed on
      {NAVIGATE_WRAP_AT_ROOT, NOTIFY_MOVE_DOWN, 0, "p1"},
      {NAVIGATE_LEAVE_DOWN, NOTIFY_MOVE_DOWN, 0, "outside"},
      {NAVIGATE_LEAVE_DOWN, NOTIFY_MOVE_UP, 1, "p1"},  // dropped
      {NAVIGATE_LEAVE_UP, NOTIFY_MOVE_DOWN, 1, "p1"},
      {NAVIGATE_ACROSS_AT_ROOT, NOTIFY_MOVE_DOWN, 1, "p1"},
      {NAVIGATE_ACROSS_AT_ROOT, NOTIFY_MOVE_RIGHT, 2, "p2"},  // no wrap inside a page, dropped
      {NAVIGATE_ACROSS_ONLY, NOTIFY_MOVE_DOWN, 1, "p1"},
      {NAVIGATE_ACROSS_ONLY, NOTIFY_MOVE_RIGHT, 0, "p1"},
      {NAVIGATE_ACROSS_ONLY, NOTIFY_MOVE_RIGHT, 2, "outside"},
      {NAVIGATE_ACROSS_ONLY, NOTIFY_MOVE_NEXT, 2, "p0"},  // next always wraps in this mode
      {9, NOTIFY_MOVE_UP, 1, "p1"},                       // unknown modes act as across-only
  };
  for (const CASE& c : cases) {
    PanelScreen s(c.Mode);
    s.focus.SetFocus(s.rows[c.From]->GetView());
    s.rows[c.From]->GetView()->NotifyAncestors(c.Code);
    const CViewElement* focused = s.Focused();
    const std::string name = focused == s.outside->GetView() ? "outside"
                             : focused != nullptr            ? static_cast<TestRow*>(focused->GetOwner())->Name
                                                             : "none";
    EXPECT_EQ(name, c.Expected) << "mode " << c.Mode << " code " << c.Code << " from p" << c.From;
  }
}

TEST(PageContainer, ActionsWrapAndFallBackToTheCallback) {
  PanelScreen s(NAVIGATE_WRAP);
  s.focus.SetFocus(s.rows[2]->GetView());
  EXPECT_TRUE(s.top->OnAction(ACTION_DOWN));  // past the last view of the order: the first
  EXPECT_EQ(s.Focused(), s.outside->GetView());
  EXPECT_TRUE(s.top->OnAction(ACTION_UP));  // before the first: the last
  EXPECT_EQ(s.Focused(), s.rows[2]->GetView());
  EXPECT_TRUE(s.top->OnAction(ACTION_HOME));
  EXPECT_EQ(s.Focused(), s.outside->GetView());
  EXPECT_TRUE(s.top->OnAction(ACTION_END));
  EXPECT_EQ(s.Focused(), s.rows[2]->GetView());

  // Other actions: the callback decides; without one they are not consumed.
  EXPECT_FALSE(s.top->OnAction(ACTION_SELECT));
  static UINT32 gAsked;
  s.top->SetCallback([](void*, WIDGET_EVENT* event, void* parameter) {
    gAsked = event->Code;
    *static_cast<UINT8*>(parameter) = 1;
  });
  EXPECT_TRUE(s.top->OnAction(ACTION_SELECT));
  EXPECT_EQ(gAsked, UINT32{ACTION_SELECT});
}

TEST(PageContainer, AWrapThatFindsNothingEnds) {
  PanelScreen s(NAVIGATE_WRAP);
  // Before any child held the focus, a wrapping search starts from the first child.
  s.panel->OnNotify(NOTIFY_MOVE_DOWN);
  EXPECT_EQ(s.Focused(), s.rows[0]->GetView());
  // Every row greyed while one still holds the focus: one pass over the children, then stop.
  s.focus.SetFocus(s.rows[1]->GetView());
  for (TestRow* row : s.rows) row->Grey();
  s.panel->OnNotify(NOTIFY_MOVE_DOWN);
  s.panel->OnNotify(NOTIFY_MOVE_UP);
  EXPECT_EQ(s.Focused(), s.rows[1]->GetView());
}

TEST(PageContainer, TicksReachTheCallbackAndTimersAreReleasedOnce) {
  WidgetScreen s;
  static int gTicks;
  gTicks = 0;
  CViewTimerService* timers = GetViewTimerService(0);
  auto* page = MakeWidget<CPageContainer>(s.page, 0, 0, 100, 100);
  page->SetCallback([](void*, WIDGET_EVENT* event, void* parameter) {
    if (event->Code == kPageEventTick && parameter == nullptr) ++gTicks;
  });
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddByte(&attributes, ATTR_TICK_PERIOD, 2);
  page->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  const UINT32 handle = page->GetTimerHandle();
  ASSERT_NE(handle, kNoTimerHandle);
  for (int i = 0; i < 4; ++i) timers->OnTick();
  EXPECT_EQ(gTicks, 2);

  // All callback timers taken: the page gets no handle, and destroying it stops nothing else.
  std::vector<UINT32> others;
  struct NoTick : CTimerClient {
    void OnTick() override {}
  } sink;
  for (UINT32 h; (h = timers->AddCallbackTimer(&sink, 1)) != kNoTimerHandle;) others.push_back(h);
  auto* starved = MakeWidget<CPageContainer>(s.page, 0, 0, 100, 100);
  AddByte(&attributes, ATTR_TICK_PERIOD, 1);
  starved->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  EXPECT_EQ(starved->GetTimerHandle(), kNoTimerHandle);
  s.page->RemoveChild(starved->GetView());
  for (UINT32 h : others) EXPECT_TRUE(timers->CallbackTimer(h & ~kCallbackTimerHandleBit).Active);

  s.page->RemoveChild(page->GetView());
  EXPECT_FALSE(timers->CallbackTimer(handle & ~kCallbackTimerHandleBit).Active);
}

TEST(SetupPageContainer, HandsLeftAndRightToTheTabStripAndReportsTheFocusedSetting) {
  WidgetScreen s;
  auto* frame = MakeWidget<CVemoSetupPageContainer>(s.page, 0, 0, 1024, 768);
  auto* strip = MakeWidget<CHorizontalListContainer>(frame->GetClientContainer(), 0, 0, 600, 40);
  std::vector<TestRow*> tabs;
  for (int i = 0; i < 3; ++i)
    tabs.push_back(TestRow::Make(strip->GetClientContainer(), 100, 40, "t" + std::to_string(i)));
  auto* tab = MakeWidget<CPageContainer>(frame->GetClientContainer(), 0, 50, 1024, 700);
  TestRow* setting = TestRow::Make(tab->GetClientContainer(), 400, 30, "setting");
  static int gSettingData;
  setting->SetBindingData(&gSettingData);
  static void* gReported;
  gReported = nullptr;
  frame->SetCallback([](void*, WIDGET_EVENT* event, void* parameter) {
    if (event->Code == kPageEventFocusChanged) gReported = parameter;
  });
  EXPECT_FALSE(frame->OnAction(ACTION_DOWN));

  s.focus.SetFocus(setting->GetView());
  EXPECT_EQ(gReported, &gSettingData);

  // Left and right move the tab strip, not the focus inside the page.
  s.focus.SetFocus(tabs[1]->GetView());
  s.focus.SetFocus(setting->GetView());
  setting->OnAction(ACTION_RIGHT);
  EXPECT_EQ(s.Focused(), tabs[2]->GetView());
}

TEST(SlidingPageContainer, EveryDirectionWraps) {
  WidgetScreen s;
  auto* dialog = MakeWidget<CSlidingPageContainer>(s.page, 0, 0, 600, 400);
  std::vector<TestRow*> buttons;
  for (int i = 0; i < 3; ++i) buttons.push_back(TestRow::Make(dialog->GetClientContainer(), 100, 30));
  EXPECT_TRUE(dialog->IsClass(&kPageContainerClass));
  s.focus.SetFocus(buttons[2]->GetView());
  buttons[2]->OnAction(ACTION_RIGHT);
  EXPECT_EQ(s.Focused(), buttons[0]->GetView());
  buttons[0]->OnAction(ACTION_UP);
  EXPECT_EQ(s.Focused(), buttons[2]->GetView());
  buttons[2]->OnAction(ACTION_NEXT);
  EXPECT_EQ(s.Focused(), buttons[0]->GetView());

  // Its own slide: from the start point towards the end point, then onto the rest point.
  dialog->StartSlide({0, 400}, {0, 0}, {10, 10});
  EXPECT_TRUE(dialog->IsSliding());
  s.Run(200);
  EXPECT_NEAR(dialog->GetView()->GetY(), 350, 2);
  s.Run(200);
  EXPECT_FALSE(dialog->IsSliding());
  EXPECT_EQ(dialog->GetView()->GetX(), 10);
  EXPECT_EQ(dialog->GetView()->GetY(), 10);
}

}  // namespace
