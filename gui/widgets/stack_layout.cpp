#include "gui/widgets/stack_layout.h"

#include "gui/toolkit/view_element.h"

CStackLayout* CStackLayout::Create(INT32 orientation, INT32 startOffset, INT32 spacing) {
  return new CStackLayout(orientation, startOffset, spacing);
}

CStackLayout* AttachStackLayout(CViewElement* view, INT32 orientation, INT32 startOffset, INT32 spacing) {
  CStackLayout* layout = CStackLayout::Create(orientation, startOffset, spacing);
  view->SetLayout(layout);
  layout->Release();
  return layout;
}

void CStackLayout::Relayout(CViewElement* view) {
  if (view == nullptr) return;
  INT32 position = startOffset_;
  for (CViewElement* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->GetVisible() || child->GetExcludeFromLayout()) continue;
    if (orientation_ == STACK_HORIZONTAL) {
      child->SetX(position);
      position += child->GetWidth() + spacing_;
    } else {
      child->SetY(position);
      position += child->GetHeight() + spacing_;
    }
  }
}

void CStackLayout::OnChildAdded(CViewElement* view, CViewElement* child) {
  TrackChild(child);
  Relayout(view);
}

void CStackLayout::OnChildRemoved(CViewElement* view, const CViewElement* child) {
  ForgetChild(child);
  Relayout(view);
}
