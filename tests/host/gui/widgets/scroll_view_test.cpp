// The scroll view: thumb size and place, which presses count as a thumb press, the ranges of
// the content on both axes, and the notifications it relays to its container.
#include "gui/widgets/scroll_view.h"

#include <gtest/gtest.h>

#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

struct ScrollScreen : WidgetScreen {
  struct Recorder : CUiObject {
    explicit Recorder(CViewElement* parent) {
      auto* view = new CViewElement(parent);
      view->SetOwner(this);
    }
    void OnNotify(UINT32 code) override { Codes.push_back(code); }
    std::vector<UINT32> Codes;
  };
  Recorder* owner = new Recorder(page);
  CScrollView* scroll;
  CViewElement* content;

  ScrollScreen(INT32 axis, INT32 viewportHeight, INT32 contentHeight) {
    owner->Release();
    scroll = new CScrollView(owner->GetView(), axis);
    scroll->Release();
    scroll->GetView()->SetWidth(300);
    scroll->GetView()->SetHeight(viewportHeight);
    content = MakeView(scroll->GetView(), 0, 0, 300, contentHeight);
    scroll->SetContent(content);
  }
};

TEST(ScrollView, ThumbLengthAndPlace) {
  struct CASE {
    INT32 Viewport, Content, ContentY;
    INT32 Top, Length;
  };
  const CASE cases[] = {
      {400, 1000, 0, 0, 160},       // 400 - 600 x 400 / 1000
      {400, 1000, -600, 240, 160},  // the thumb's bottom on the viewport's bottom
      {400, 1000, -650, 240, 160},  // never past it
      {0, 500, 0, -10, 10},         // a computed length of 0 becomes 10, and stays inside
  };
  for (const CASE& c : cases) {
    ScrollScreen s(SCROLL_VIEW_VERTICAL, c.Viewport, c.Content);
    s.content->SetY(c.ContentY);
    SCROLL_THUMB thumb{};
    ASSERT_TRUE(s.scroll->GetThumb(&thumb)) << c.Viewport << " over " << c.Content;
    EXPECT_EQ(thumb.Top, c.Top) << c.ContentY;
    EXPECT_EQ(thumb.Length, c.Length) << c.ContentY;
  }
}

TEST(ScrollView, NoThumbWhenTheContentFitsOrOnBothAxes) {
  SCROLL_THUMB thumb{};
  ScrollScreen s(SCROLL_VIEW_VERTICAL, 400, 400);
  EXPECT_FALSE(s.scroll->GetThumb(&thumb));
  s.scroll->OnPointerDown(300 - 8, 50, 1, s.scroll->GetView());
  EXPECT_FALSE(s.scroll->ThumbPressed());
  // Both axes: a list that is dragged either way shows no thumb even over taller content.
  auto* both = new CScrollView(s.page, SCROLL_VIEW_BOTH);
  both->Release();
  both->GetView()->SetWidth(300);
  both->GetView()->SetHeight(400);
  both->SetContent(MakeView(both->GetView(), 0, 0, 300, 1000));
  EXPECT_FALSE(both->GetThumb(&thumb));
  both->OnPointerDown(300 - 8, 50, 1, both->GetView());
  EXPECT_FALSE(both->ThumbPressed());
}

TEST(ScrollView, OnlyPressesOnTheThumbCountAsThumbPresses) {
  ScrollScreen s(SCROLL_VIEW_VERTICAL, 400, 1000);  // thumb 0 to 160
  struct CASE {
    INT32 X, Y;
    bool OnThumb;
  };
  const CASE cases[] = {{290, 50, false}, {293, 50, true}, {291, 50, true},  {294, 50, false},
                        {292, 0, false},  {292, 1, true},  {292, 160, true}, {292, 161, false}};
  for (const CASE& c : cases) {
    s.scroll->OnPointerDown(c.X, c.Y, 1, s.scroll->GetView());
    EXPECT_EQ(s.scroll->ThumbPressed(), c.OnThumb) << c.X << "," << c.Y;
    s.scroll->OnPointerUp(c.X, c.Y, 0, s.scroll->GetView());
  }
}

TEST(ScrollView, RangesFollowTheSizesOnEachAxis) {
  ScrollScreen s(SCROLL_VIEW_BOTH, 400, 1000);
  EXPECT_EQ(s.scroll->RangeY().Min, -600);
  EXPECT_EQ(s.scroll->RangeY().Max, 0);
  EXPECT_EQ(s.scroll->RangeX().Min, 0);
  // A content one pixel larger than the viewport has a real bound of -1.
  s.content->SetHeight(401);
  GetDirtyObjectList().Flush();
  EXPECT_EQ(s.scroll->RangeY().Min, -1);
  // A smaller content gives an empty range: the content stays at 0.
  s.content->SetWidth(100);
  GetDirtyObjectList().Flush();
  EXPECT_EQ(s.scroll->RangeX().Min, 200);
  s.scroll->GetView()->SetHeight(300);
  EXPECT_EQ(s.scroll->RangeY().Min, -101);
}

TEST(ScrollView, RelaysNavigationToItsContainerAndDropsTheRest) {
  ScrollScreen s(SCROLL_VIEW_VERTICAL, 400, 1000);
  for (UINT32 code : {UINT32{NOTIFY_REORDER}, UINT32{NOTIFY_MOVE_DOWN}, UINT32{NOTIFY_END}, UINT32{NOTIFY_FOCUS_GAINED},
                      UINT32{NOTIFY_FOCUS_LOST}, UINT32{NOTIFY_POINTER_ENTER}, 12345u})
    s.scroll->OnNotify(code);
  EXPECT_EQ(s.owner->Codes, (std::vector<UINT32>{NOTIFY_REORDER, NOTIFY_MOVE_DOWN, NOTIFY_END, NOTIFY_FOCUS_GAINED,
                                                 NOTIFY_FOCUS_LOST}));
}

}  // namespace
