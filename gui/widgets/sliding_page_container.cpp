#include "gui/widgets/sliding_page_container.h"

#include "gui/toolkit/view_element.h"

CSlidingPageContainer::CSlidingPageContainer(CViewElement* parent) : CPageContainer(parent) {
  slide_.SetDuration(kTransitionMs);
  slide_.SetEasing(EaseCubic);
  slide_.SetTarget(&slideTarget_);
}

void CSlidingPageContainer::StartSlide(UI_POINT start, UI_POINT end, UI_POINT rest) {
  slide_.Stop();
  slideStart_ = start;
  slideEnd_ = end;
  rest_ = rest;
  running_ = true;
  StartAnimation(&slide_);
}

void CSlidingPageContainer::OnSlideStep(double progress) {
  CViewElement* own = GetView();
  if (own == nullptr) return;
  own->SetX(static_cast<INT32>(slideStart_.X + (slideEnd_.X - slideStart_.X) * progress));
  own->SetY(static_cast<INT32>(slideStart_.Y + (slideEnd_.Y - slideStart_.Y) * progress));
}

void CSlidingPageContainer::OnSlideEnd() {
  slide_.Stop();
  running_ = false;
  if (CViewElement* own = GetView()) {
    own->SetX(rest_.X);
    own->SetY(rest_.Y);
  }
}

// Every direction searches and wraps; there is no root test, a dialog page is always on top.
void CSlidingPageContainer::OnNotify(UINT32 code) {
  Ref<CUiObject> hold(this);
  switch (code) {
    case NOTIFY_MOVE_LEFT:
    case NOTIFY_MOVE_UP: SearchFocus(false, true); return;
    case NOTIFY_MOVE_RIGHT:
    case NOTIFY_MOVE_DOWN:
    case NOTIFY_MOVE_NEXT: SearchFocus(true, true); return;
    case NOTIFY_FOCUS_GAINED: RecordFocusPath(true); return;
    default: return;
  }
}
