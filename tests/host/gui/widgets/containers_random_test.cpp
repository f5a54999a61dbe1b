// Random keys, pointer states and removals on a page holding every container, under the
// sanitizers: nothing may crash, loop, leak or keep a dead view.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "gui/widgets/animated_stack_container.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/free_placement_container.h"
#include "gui/widgets/horizontal_list_container.h"
#include "gui/widgets/line_control.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/sliding_page_container.h"
#include "gui/widgets/tree_node_container.h"
#include "gui/widgets/vertical_list_container.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

// Builds one page of nested containers and drives it with 3000 random steps of keys, pointer
// samples, row removals and elapsed time. ScriptedPointer hands the input manager one queued state
// per call and reports not ready once its queue is empty. EveryContainer installs that source and
// records the rows a step may take out. After each step the pending updates are flushed and the
// focused views must still hang under the screen. The seed is fixed, so a failing step number can
// be reached again.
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

struct EveryContainer : WidgetScreen {
  ScriptedPointer pointer;
  // These pointers do not keep the rows alive, so an entry has to leave the vector when its row
  // leaves the page.
  std::vector<CViewElement*> removable;  // rows that a step may remove, by parent
  std::vector<CControl*> controls;

  EveryContainer() {
    GetInputManager().SetPointerSource(&pointer);
    auto* top = MakeWidget<CPageContainer>(page, 0, 0, 1024, 768);
    auto* panel = MakeWidget<CPageContainer>(top->GetClientContainer(), 0, 0, 500, 700);
    auto* list = MakeWidget<CVerticalListContainer>(panel->GetClientContainer(), 0, 0, 480, 300);
    // Rows 3, 10, 17 and 24 are greyed, so the focus meets disabled rows between enabled ones.
    for (int i = 0; i < 30; ++i) Row(list->GetClientContainer(), 460, 30, i % 7 == 3);
    auto* tree = MakeWidget<CVerticalListContainer>(panel->GetClientContainer(), 0, 320, 480, 200);
    CTreeNodeContainer* parent = nullptr;
    for (int i = 0; i < 12; ++i) {
      // Nodes 0, 3, 6 and 9 stand at the top of the tree; the two after each go inside it, so 1
      // and 2 are children of 0.
      CViewElement* into =
          (i % 3 != 0 && parent != nullptr) ? parent->GetClientContainer() : tree->GetClientContainer();
      auto* node = new CTreeNodeContainer(into);
      // Gives up the creator's reference; the node lives on through its place in the view tree,
      // which is why it can still be used below.
      node->Release();
      node->GetView()->SetAutoHeight(true);
      node->GetView()->SetWidth(into->GetWidth());
      ATTRIBUTE_RECORD* attributes = nullptr;
      AddByte(&attributes, ATTR_EXPANDABLE, 1);
      AddInt(&attributes, 310, 16);
      node->ApplyAttributes(attributes);
      FreePropertyList(&attributes);
      node->SetFocusable(true);
      node->SetState(CONTROL_NORMAL);
      node->UpdateFocusRegistration();
      if (i % 3 == 0) parent = node;
      controls.push_back(node);
    }
    auto* strip = MakeWidget<CHorizontalListContainer>(top->GetClientContainer(), 520, 0, 300, 40);
    for (int i = 0; i < 6; ++i) Row(strip->GetClientContainer(), 90, 40, false);
    auto* flow = MakeWidget<CFlowContainer>(top->GetClientContainer(), 520, 60, 300, 200);
    for (int i = 0; i < 12; ++i) Row(flow->GetClientContainer(), 60, 30, false);
    auto* stack = MakeWidget<CAnimatedStackContainer>(top->GetClientContainer(), 820, 300, 200, 200);
    for (int i = 0; i < 3; ++i) Row(stack->GetClientContainer(), 200, 30, false);
    auto* free = MakeWidget<CFreePlacementContainer>(top->GetClientContainer(), 520, 300, 280, 120);
    for (int i = 0; i < 5; ++i) Row(free->GetClientContainer(), 80, 30, false);
    auto* dialog = MakeWidget<CSlidingPageContainer>(top->GetClientContainer(), 520, 450, 300, 100);
    for (int i = 0; i < 3; ++i) Row(dialog->GetClientContainer(), 80, 30, false);
    MakeWidget<CLineControl>(top->GetClientContainer(), 520, 580, 300, 10);
    GetDirtyObjectList().Flush();
  }
  // The input manager holds the address of a member that dies with this object, so it is taken out
  // first.
  ~EveryContainer() { GetInputManager().SetPointerSource(nullptr); }

  void Row(CViewElement* parent, INT32 width, INT32 height, bool greyed) {
    TestRow* row = TestRow::Make(parent, width, height);
    if (greyed) row->Grey();
    removable.push_back(row->GetView());
  }
};

TEST(ContainersRandom, KeysPointerAndRemovalsRunClean) {
  EveryContainer s;
  std::mt19937 random(20261229);
  const UINT32 actions[] = {ACTION_LEFT, ACTION_RIGHT,  ACTION_UP,   ACTION_DOWN, ACTION_PAGE_UP, ACTION_PAGE_DOWN,
                            ACTION_NEXT, ACTION_SELECT, ACTION_HOME, ACTION_END,  ACTION_SHOW_END};
  s.focus.FocusFirstEnabled();
  int moves = 0;
  CViewElement* last = nullptr;
  for (int step = 0; step < 3000; ++step) {
    // Out of 100: 0 to 44 is a key, 45 to 89 a pointer sample, 90 a removal, and 91 to 99 lets
    // time pass. Once no row is left, 90 lets time pass too.
    const UINT32 pick = random() % 100;
    if (pick < 45) {
      s.Key(actions[random() % std::size(actions)]);
    } else if (pick < 90) {
      const auto x = static_cast<INT32>(random() % 1024);
      const auto y = static_cast<INT32>(random() % 768);
      const UINT32 kind = random() % 6;
      // Kinds 1 and 2 set the same flag, so it is on in about a third of the samples; kinds 0 and
      // 3 only move the pointer.
      s.pointer.States.push_back(POINTER_STATE{x, y, kind == 1 || kind == 2, false, false, kind == 4, kind == 5});
      // The exit is requested before the loop starts, so that the loop can return instead of
      // waiting for more input.
      GetInputManager().RequestModalExit();
      GetInputManager().RunModalLoop();
    } else if (pick < 91 && !s.removable.empty()) {
      // A row leaves its container, focused or not.
      const size_t index = random() % s.removable.size();
      CViewElement* row = s.removable[index];
      // The entry is erased before the view is removed, since removal may destroy the row and a
      // later step must not pick it again.
      s.removable.erase(s.removable.begin() + static_cast<std::ptrdiff_t>(index));
      row->GetParent()->RemoveChild(row);
    } else {
      s.Run(random() % 300);
    }
    GetDirtyObjectList().Flush();
    // Whatever holds the focus is alive and still in the tree.
    CViewElement* focused = s.Focused();
    moves += focused != last;
    // The view may be gone by the next step; the pointer is only compared, never followed.
    last = focused;
    ASSERT_TRUE(focused == nullptr || focused->IsWithin(s.screen)) << step;
    ASSERT_TRUE(gFocusedView == nullptr || gFocusedView->IsWithin(s.screen)) << step;
  }
  EXPECT_GT(moves, 100);  // the run did walk the page
}

}  // namespace
