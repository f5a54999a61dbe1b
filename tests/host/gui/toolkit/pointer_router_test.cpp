// The pointer router on a small page: hover, capture and drags, what counts as a click, the
// focus moving to a clicked widget, and widgets that destroy themselves in their own events.
#include "gui/toolkit/pointer_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/toolkit/focus_list.h"
#include "tests/host/gui/toolkit/view_fixture.h"

namespace {

using Log = std::vector<std::string>;

// A widget that logs every pointer event with its relative position.
class PointerWidget final : public CUiObject {
 public:
  static PointerWidget* Make(CViewElement* parent, Log* log, std::string name, INT32 x, INT32 y) {
    auto* widget = new PointerWidget(parent, log, std::move(name));
    widget->Release();
    CViewElement* view = widget->GetView();
    view->SetX(x);
    view->SetY(y);
    view->SetWidth(100);
    view->SetHeight(40);
    return widget;
  }
  // Runs inside the next click; tests use it to remove the widget from its page.
  void (*DuringClick)(PointerWidget* self) = nullptr;
  bool* Destroyed = nullptr;

  void OnPointerDown(INT32 x, INT32 y, UINT32, CViewElement*) override { Record("down", x, y); }
  void OnPointerUp(INT32 x, INT32 y, UINT32, CViewElement*) override { Record("up", x, y); }
  void OnPointerUpElsewhere(INT32 x, INT32 y, UINT32, CViewElement*) override { Record("up elsewhere", x, y); }
  void OnClick(INT32 x, INT32 y, UINT32, CViewElement*) override {
    Record("click", x, y);
    if (auto during = DuringClick) {
      DuringClick = nullptr;
      during(this);
      Record("after click", x, y);  // touches the widget after its page let it go
    }
  }
  void OnAuxButton(INT32 x, INT32 y, UINT32, CViewElement*) override { Record("aux", x, y); }
  void OnPointerDrag(INT32 x, INT32 y, UINT32, CViewElement*) override { Record("drag", x, y); }
  void OnPointerEnter(INT32 x, INT32 y, UINT32, CViewElement*) override { Record("enter", x, y); }
  void OnPointerLeave(INT32 x, INT32 y, UINT32, CViewElement*) override { Record("leave", x, y); }
  void OnFocusGained() override { log_->push_back(name_ + " gained"); }
  void OnFocusLost() override { log_->push_back(name_ + " lost"); }

 protected:
  ~PointerWidget() override {
    if (Destroyed != nullptr) *Destroyed = true;
  }

 private:
  PointerWidget(CViewElement* parent, Log* log, std::string name) : log_(log), name_(std::move(name)) {
    auto* view = new CViewElement(parent);
    view->SetOwner(this);
    view->SetEnabled(true);
    view->SetFocusable(true);
    view->SetHitTestable(true);
  }
  void Record(const char* event, INT32 x, INT32 y) {
    log_->push_back(name_ + " " + event + " " + std::to_string(x) + "," + std::to_string(y));
  }
  Log* log_;
  std::string name_;
};

// Two widgets side by side on a page at (0, 0): a at x 100..200, b at x 300..400, both y 100..140.
struct RouterPage {
  Log log;
  CViewElement* screen = MakeScreen();
  CViewElement* page = MakeView(screen, 0, 0, 1024, 768);
  PointerWidget* a = PointerWidget::Make(page, &log, "a", 100, 100);
  PointerWidget* b = PointerWidget::Make(page, &log, "b", 300, 100);
  CPointerEventRouter& router = GetPointerEventRouter();

  RouterPage() {
    router.SetHitTestRoot(page);
    router.GetFocusList()->AddView(a->GetView(), true);
    router.GetFocusList()->AddView(b->GetView(), true);
  }
  ~RouterPage() { screen->Release(); }
  Log Take() { return std::exchange(log, {}); }
};

TEST(PointerRouter, JoinsTheInputManagerFirstAndMakesTheFocusList) {
  CPointerEventRouter& router = GetPointerEventRouter();
  EXPECT_EQ(router.ListenerSlot(), 0);
  ASSERT_NE(router.GetFocusList(), nullptr);
  EXPECT_EQ(router.GetFocusList()->ListenerSlot(), 0);
}

TEST(PointerRouter, AReleaseWithinTwentyPixelsOnEachAxisIsAClick) {
  struct Case {
    INT32 releaseX, releaseY;
    bool click;
  };
  for (const Case& c : {Case{120, 80, true}, Case{80, 120, true}, Case{121, 100, false}, Case{100, 79, false}}) {
    RouterPage page;
    // Press at (150, 120): 50, 20 inside a. The release lands wherever the case says.
    const INT32 dx = c.releaseX - 100, dy = c.releaseY - 100;
    page.router.OnPrimaryDown(150, 120, 0);
    page.router.OnPrimaryUp(150 + dx, 120 + dy, 0);
    const Log log = page.Take();
    const bool clicked = std::find(log.begin(), log.end(),
                                   "a click " + std::to_string(50 + dx) + "," + std::to_string(20 + dy)) != log.end();
    EXPECT_EQ(clicked, c.click) << c.releaseX << "," << c.releaseY;
    EXPECT_EQ(log.front(), "a down 50,20");
    EXPECT_EQ(page.router.PressX(), kNoPressPoint);
  }
}

TEST(PointerRouter, AnyMoveBetweenPressAndReleaseMakesADragAndNoClick) {
  RouterPage page;
  page.router.OnPrimaryDown(150, 120, 0);
  page.router.OnPointerMove(151, 120, 0);
  page.router.OnPrimaryUp(150, 120, 0);
  EXPECT_EQ(page.Take(), (Log{"a down 50,20", "a drag 51,20", "a up 50,20"}));
}

TEST(PointerRouter, CaptureKeepsDragsOnThePressedWidgetAndTheReleaseTellsTheFocusedOne) {
  RouterPage page;
  page.router.GetFocusList()->SetFocus(page.b->GetView());
  page.Take();
  // Pressed on a, dragged over b and released there: no enter for b while a holds the press.
  page.router.OnPrimaryDown(150, 120, 0);
  page.router.OnPointerMove(350, 120, 0);
  page.router.OnPrimaryUp(350, 120, 0);
  EXPECT_EQ(page.Take(), (Log{"a down 50,20", "a drag 250,20", "b up elsewhere 50,20", "a up 250,20"}));
  EXPECT_EQ(page.router.GetCapturedView(), nullptr);

  // A click on a while b holds the focus: b hears of the release, a gets the focus, then the click.
  page.router.OnPrimaryDown(150, 120, 0);
  page.router.OnPrimaryUp(150, 120, 0);
  EXPECT_EQ(page.Take(),
            (Log{"a down 50,20", "b up elsewhere -150,20", "a up 50,20", "b lost", "a gained", "a click 50,20"}));
}

TEST(PointerRouter, HoverEntersAtEveryMoveAndLeavesOverEmptySpace) {
  RouterPage page;
  page.router.OnPointerMove(110, 110, 0);
  page.router.OnPointerMove(120, 110, 0);
  EXPECT_EQ(page.router.GetHoveredView(), page.a->GetView());
  page.router.OnPointerMove(310, 110, 0);
  // The page itself is what the hit test finds over empty space; it has no owner and no parent
  // that listens, so the leave is all that is seen.
  page.router.OnPointerMove(250, 300, 0);
  EXPECT_EQ(page.Take(), (Log{"a enter 10,10", "a enter 20,10", "a leave 210,10", "b enter 10,10", "b leave -50,200"}));
  EXPECT_NE(page.router.GetHoveredView(), page.b->GetView());

  // ClearHover forgets without a leave.
  page.router.OnPointerMove(110, 110, 0);
  page.router.ClearHover();
  page.router.OnPointerMove(310, 110, 0);
  EXPECT_EQ(page.Take(), (Log{"a enter 10,10", "b enter 10,10"}));
}

TEST(PointerRouter, ASecondaryPressCapturesUntilThePrimaryRelease) {
  RouterPage page;
  page.router.OnSecondaryDown(150, 120, 0);
  page.router.OnSecondaryUp(150, 120, 0);
  page.router.OnPointerMove(160, 120, 0);
  page.router.OnPointerMove(170, 125, 0);
  EXPECT_EQ(page.router.GetCapturedView(), page.a->GetView());
  page.router.OnPrimaryUp(170, 125, 0);
  EXPECT_EQ(page.Take(), (Log{"a drag 60,20", "a drag 70,25", "a up 70,25"}));
  page.router.OnAuxButton(350, 110, 0);
  EXPECT_EQ(page.router.GetCapturedView(), nullptr);
  EXPECT_EQ(page.Take(), (Log{"b aux 50,10"}));
}

TEST(PointerRouter, WithoutAHitTestRootEventsAreIgnored) {
  RouterPage page;
  page.router.SetHitTestRoot(nullptr);
  page.router.OnPointerMove(150, 120, 0);
  page.router.OnPrimaryDown(150, 120, 0);
  page.router.OnPrimaryUp(150, 120, 0);
  EXPECT_TRUE(page.Take().empty());
}

TEST(PointerRouter, AWidgetThatRemovesItselfInItsClickLivesUntilTheClickReturns) {
  RouterPage page;
  bool destroyed = false;
  page.a->Destroyed = &destroyed;
  page.a->DuringClick = [](PointerWidget* self) {
    CViewElement* view = self->GetView();
    view->GetParent()->RemoveChild(view);
  };
  page.router.OnPointerMove(150, 120, 0);  // hovered, so the router holds it twice over
  page.router.OnPrimaryDown(150, 120, 0);
  page.router.OnPrimaryUp(150, 120, 0);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(page.log.back(), "a after click 50,20");
  // Nothing still points at it: the next events find only b and the page.
  EXPECT_EQ(page.router.GetHoveredView(), nullptr);
  EXPECT_EQ(page.router.GetCapturedView(), nullptr);
  page.router.OnPointerMove(350, 120, 0);
  page.router.OnPrimaryDown(150, 120, 0);
  page.router.OnPrimaryUp(150, 120, 0);
  EXPECT_EQ(page.log.back(), "b enter 50,20");
}

}  // namespace
