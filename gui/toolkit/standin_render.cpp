#include "gui/toolkit/standin_render.h"

#include "gui/toolkit/view_element.h"

namespace {
CViewElement* gCursorView = nullptr;
void ForgetCursorView(CViewElement* view) {
  if (gCursorView == view) gCursorView = nullptr;
}
}  // namespace

void SetCursorView(CViewElement* view) {
  RegisterViewForgetter(ForgetCursorView);
  gCursorView = view;
}

void MoveCursorView(INT32 x, INT32 y) {
  if (gCursorView == nullptr) return;
  gCursorView->SetX(x);
  gCursorView->SetY(y);
}

void FlushDirtyObjectList() {}
