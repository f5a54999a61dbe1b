#include "gui/widgets/control_looks.h"

#include "core/support/pool.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/view_element.h"

bool ControlHoverStart(CControl* control, INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  const INT32 state = control->GetState();
  if (state == CONTROL_DISABLED || state == CONTROL_HIDDEN || control->GetHover()) return false;
  control->CControl::OnPointerEnter(x, y, buttons, hit);
  control->UpdateVisualState();
  return true;
}

bool ControlHoverEnd(CControl* control, INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  const INT32 state = control->GetState();
  if (state == CONTROL_DISABLED || state == CONTROL_HIDDEN) return false;
  control->CControl::OnPointerLeave(x, y, buttons, hit);
  control->UpdateVisualState();
  return true;
}

void ControlSetStateCommon(CControl* control, INT32 state) {
  control->CControl::SetState(state);
  if (state == CONTROL_HIDDEN) {
    control->GetView()->SetVisible(false);
  } else {
    control->UpdateVisualState();
  }
}

void LabelTakeText(CTextElement* label, CHAR16** owned, CHAR16* text) {
  CHAR16* old = *owned;
  *owned = text;
  if (label != nullptr) label->SetText(text, text != nullptr ? TextLength(text) : 0);
  if (old != text) FreePool(old);
}

UINT32 TextLength(const CHAR16* text, UINT32 limit) {
  UINT32 length = 0;
  if (text == nullptr) return 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

void ApplyTextColour(CViewElement* view, UINT32 argb) {
  if (argb != 0 && argb != view->GetForegroundColor()) view->SetForegroundColor(argb);
}

void ApplyBackground(CViewElement* view, UINT32 argb, bool allowZero) {
  if ((argb != 0 || allowZero) && argb != view->GetBackgroundColor()) view->SetBackgroundColor(argb);
}

CViewElement* NearestOwnedAncestor(CViewElement* view) {
  for (CViewElement* ancestor = view != nullptr ? view->GetParent() : nullptr; ancestor != nullptr;
       ancestor = ancestor->GetParent()) {
    if (ancestor->GetOwner() != nullptr) return ancestor;
  }
  return nullptr;
}
