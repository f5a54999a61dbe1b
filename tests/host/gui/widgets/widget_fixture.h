// A screen for the container tests: the platform, a page view, the focus order, rows made as
// the widget factory makes its widgets, keys through the focus order, and the control's reveal
// animation run to its end.
#pragma once

#include <string>
#include <vector>

#include "core/hooks/actions.h"
#include "gui/toolkit/animation.h"
#include "gui/toolkit/control.h"
#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/pointer_router.h"
#include "gui/toolkit/time_base.h"
#include "tests/host/gui/toolkit/view_fixture.h"
#include "tests/platform/platform.h"

// A focusable row that records what reaches it.
class TestRow : public CControl {
 public:
  static TestRow* Make(CViewElement* parent, INT32 width, INT32 height, std::string name = "") {
    auto* row = new TestRow(parent, std::move(name));
    row->Release();
    row->GetView()->SetWidth(width);
    row->GetView()->SetHeight(height);
    row->SetFocusable(true);
    row->SetState(CONTROL_NORMAL);  // as the page tree does for every widget
    row->UpdateFocusRegistration();
    return row;
  }
  bool OnAction(UINT32 action) override {
    Actions.push_back(action);
    return CControl::OnAction(action);
  }
  void OnFocusGained() override {
    Log.push_back(Name + " gained");
    CControl::OnFocusGained();
  }
  void OnFocusLost() override {
    Log.push_back(Name + " lost");
    CControl::OnFocusLost();
  }
  // Greyed rows stay in the list but are passed over.
  void Grey() {
    SetState(CONTROL_DISABLED);
    UpdateFocusRegistration();
  }

  std::string Name;
  std::vector<UINT32> Actions;
  static inline std::vector<std::string> Log;

 private:
  TestRow(CViewElement* parent, std::string name) : CControl(parent), Name(std::move(name)) {}
};

// The view that pages are shown on: the root view holder's own view, on the screen.
inline CViewElement* MakePages(CViewElement* screen) {
  CRootViewHolder* holder = GetRootViewHolder();
  holder->TopLevelView = screen;
  CViewElement* pages = MakeView(screen, 0, 0, screen->GetWidth(), screen->GetHeight());
  pages->SetOwner(holder);
  return pages;
}

struct WidgetScreen {
  Platform platform;
  CViewElement* screen = MakeScreen();
  CViewElement* page = MakePages(screen);
  // The focus order that the pointer router keeps, so that clicks and keys share it.
  CFocusList& focus = *GetPointerEventRouter().GetFocusList();

  WidgetScreen() {
    GetPointerEventRouter().SetHitTestRoot(screen);
    TestRow::Log.clear();
    TscTicksPerSecond();  // measured once, before any clock reading
  }
  ~WidgetScreen() { FreeRootViewHolder(); }

  // A key as the focus order delivers it: to the focused view, then up its ancestors.
  void Key(UINT32 action) { focus.OnKey(action); }
  // Time passes by ms (and half a millisecond, so readings land on whole ones) and the
  // animations take their step.
  void Run(UINT64 ms) {
    platform.AdvanceTime(ms * TscTicksPerSecond() / 1000 + TscTicksPerSecond() / 2000);
    GetAnimationTicker().OnEvent(EVENT_HOOK_ANIMATION, 0);
  }
  CViewElement* Focused() {
    CViewElement* view = nullptr;
    focus.Navigate(FOCUS_FOCUSED, &view);
    return view;
  }
  // The control's 100 ms reveal (and any other animation that runs), to its end.
  void FinishReveal(CControl* control) {
    (void)control;
    Run(1000);
  }
};

template <typename Widget>
Widget* MakeWidget(CViewElement* parent, INT32 x, INT32 y, INT32 width, INT32 height) {
  auto* widget = new Widget(parent);
  widget->Release();
  CViewElement* view = widget->GetView();
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(width);
  view->SetHeight(height);
  return widget;
}

inline void AddInt(ATTRIBUTE_RECORD** list, UINT32 id, INT32 value) { PageNodeAddAttribute(list, id, 4, &value); }
inline void AddByte(ATTRIBUTE_RECORD** list, UINT32 id, UINT8 value) { PageNodeAddAttribute(list, id, 1, &value); }
inline void AddShort(ATTRIBUTE_RECORD** list, UINT32 id, UINT16 value) { PageNodeAddAttribute(list, id, 2, &value); }
