#include "gui/toolkit/ui_object.h"

#include "gui/toolkit/view_element.h"

void CUiObject::Release() {
  if (--referenceCount_ == 0) delete this;
}

void CUiObject::SetViewOrRelease(CViewElement* view) {
  if (view_ == nullptr || view != nullptr) {
    view_ = view;
    return;
  }
  // The view is being destroyed; the pointer must not outlive it, even while a caller's Ref
  // keeps this object alive a little longer.
  view_ = nullptr;
  Release();
}

CUiObject::~CUiObject() = default;

// The base passes these on to the parent view, which asks its own owner in turn, so an event
// no object handles climbs the tree and is dropped at the top.
#define UI_FORWARD_TO_PARENT(Operation)                                            \
  void CUiObject::Operation(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) { \
    CViewElement* parent = view_ != nullptr ? view_->GetParent() : nullptr;        \
    if (parent != nullptr) parent->Operation(x, y, buttons, hit);                  \
  }
UI_FORWARD_TO_PARENT(OnPointerDown)
UI_FORWARD_TO_PARENT(OnPointerUp)
UI_FORWARD_TO_PARENT(OnPointerUpElsewhere)
UI_FORWARD_TO_PARENT(OnClick)
UI_FORWARD_TO_PARENT(OnAuxButton)
UI_FORWARD_TO_PARENT(OnPointerEnter)
UI_FORWARD_TO_PARENT(OnPointerLeave)
#undef UI_FORWARD_TO_PARENT

void CUiObject::OnPointerReserved(INT32, INT32, UINT32, CViewElement*) {}
void CUiObject::OnPointerDrag(INT32, INT32, UINT32, CViewElement*) {}

namespace {
CRootViewHolder* gRootViewHolder = nullptr;
}  // namespace

CRootViewHolder::~CRootViewHolder() {
  CViewElement* own = GetView();
  if (own != nullptr) own->SetOwner(nullptr);
  if (TopLevelView != nullptr) TopLevelView->Release();
}

CRootViewHolder* GetRootViewHolder() {
  if (gRootViewHolder == nullptr) {
    gRootViewHolder = new CRootViewHolder();
    gRootViewHolder->Release();
  }
  return gRootViewHolder;
}

void FreeRootViewHolder() {
  CRootViewHolder* holder = gRootViewHolder;
  gRootViewHolder = nullptr;
  delete holder;
}
