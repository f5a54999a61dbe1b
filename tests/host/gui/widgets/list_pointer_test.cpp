// A forty-row list worked by the pointer through the input manager's loop: wheel steps move the
// focus like arrow keys, a press on the thumb scrolls the content the other way, and a drag of
// the content never takes it past its range, also when the range ends at -1.
#include <gtest/gtest.h>

#include <deque>

#include "gui/widgets/scroll_view.h"
#include "gui/widgets/vertical_list_container.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

// Pointer states handed out one per loop pass.
class ScriptedPointer final : public CPointerSource {
 public:
  std::deque<POINTER_STATE> States;
  EFI_STATUS GetState(POINTER_STATE* state) override {
    if (States.empty()) return EFI_NOT_READY;
    *state = States.front();
    States.pop_front();
    return EFI_SUCCESS;
  }
};

POINTER_STATE At(INT32 x, INT32 y, bool pressed = false) {
  return POINTER_STATE{x, y, pressed, false, false, false, false};
}
POINTER_STATE Wheel(bool up) { return POINTER_STATE{0, 0, false, false, false, up, !up}; }

struct PointerList : WidgetScreen {
  ScriptedPointer pointer;
  CVerticalListContainer* list;
  std::vector<TestRow*> rows;

  PointerList(int count, INT32 rowHeight, INT32 listHeight) {
    GetInputManager().SetPointerSource(&pointer);
    list = MakeWidget<CVerticalListContainer>(page, 0, 0, 400, listHeight);
    // The rows leave the thumb's strip at the right free, so presses there reach the viewport.
    for (int i = 0; i < count; ++i) rows.push_back(TestRow::Make(list->GetClientContainer(), 380, rowHeight));
    GetDirtyObjectList().Flush();
  }
  ~PointerList() { GetInputManager().SetPointerSource(nullptr); }

  // Each state is one pass of the loop; time moves on by 20 ms between passes.
  void Play(std::initializer_list<POINTER_STATE> states) {
    for (const POINTER_STATE& state : states) {
      pointer.States.push_back(state);
      GetInputManager().RequestModalExit();
      GetInputManager().RunModalLoop();
      Run(20);
      GetDirtyObjectList().Flush();
    }
  }
  CViewElement* Content() const { return list->GetContentView(); }
  bool FocusInSight() {
    const CViewElement* row = Focused();
    return row != nullptr && row->GetAbsoluteY() >= 0 && row->GetAbsoluteY() + row->GetHeight() <= 300;
  }
};

TEST(ListPointer, WheelStepsWalkTheFocusAndKeepItInSight) {
  PointerList s(40, 40, 300);
  s.rows[3]->Grey();
  s.focus.SetFocus(s.rows[0]->GetView());
  // Steps come faster than a reveal ends (every 20 ms against 100 ms): once the list settles
  // the focused row is in sight.
  for (int step = 0; step < 20; ++step) {
    s.Play({Wheel(false)});
    s.Run(100);
    EXPECT_TRUE(s.FocusInSight()) << step;
    EXPECT_NE(s.Focused(), s.rows[3]->GetView());
  }
  EXPECT_EQ(s.Focused(), s.rows[21]->GetView());  // 20 steps over 1..21 without the greyed 3
  for (int step = 0; step < 20; ++step) s.Play({Wheel(true)});
  s.Run(100);
  EXPECT_EQ(s.Focused(), s.rows[0]->GetView());
  EXPECT_EQ(s.Content()->GetY(), 0);
}

TEST(ListPointer, TheThumbMovesTheContentTheOtherWay) {
  PointerList s(40, 40, 300);  // content 1600 in 300: thumb 300 - 1300 x 300 / 1600 = 57 long
  SCROLL_THUMB thumb;
  ASSERT_TRUE(s.list->GetScrollView()->GetThumb(&thumb));
  EXPECT_EQ(thumb.Length, 57);
  const INT32 x = 400 - 8;
  // Press on the thumb, move down by 57 pixels slowly, release: the content moves up by
  // 1600 x 57 / 456 = 200 pixels, scaled as if the viewport were 456 pixels high.
  s.Play({At(x, 10), At(x, 10, true)});
  EXPECT_TRUE(s.list->GetScrollView()->ThumbPressed());
  for (INT32 y = 13; y <= 67; y += 3) s.Play({At(x, y, true)});
  EXPECT_EQ(s.Content()->GetY(), -200);
  s.Play({At(x, 67)});
  s.Run(2000);
  EXPECT_EQ(s.Content()->GetY(), -200);  // the thumb's content does not glide on
  ASSERT_TRUE(s.list->GetScrollView()->GetThumb(&thumb));
  EXPECT_EQ(thumb.Top, 200 * 300 / 1600);

  // Dragged far past the end, the content stops on its last page.
  s.Play({At(x, 60, true)});
  for (INT32 y = 63; y <= 420; y += 3) s.Play({At(x, y, true)});  // the pointer may leave the list
  s.Play({At(x, 420)});
  EXPECT_EQ(s.Content()->GetY(), 300 - 1600);
}

TEST(ListPointer, AContentOnePixelTallerStopsAtMinusOne) {
  PointerList s(1, 301, 300);
  // A drag of the content itself (not the thumb) upwards by far more than one pixel.
  s.Play({At(390, 200), At(390, 200, true)});
  EXPECT_FALSE(s.list->GetScrollView()->ThumbPressed());
  for (INT32 y = 197; y >= 50; y -= 3) s.Play({At(390, y, true)});
  EXPECT_EQ(s.Content()->GetY(), -1);
  s.Play({At(390, 50)});
  s.Run(2000);
  EXPECT_GE(s.Content()->GetY(), -1);
  EXPECT_LE(s.Content()->GetY(), 0);
}

}  // namespace
