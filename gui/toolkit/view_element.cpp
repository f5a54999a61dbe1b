#include "gui/toolkit/view_element.h"

#include <string.h>

#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/ui_object.h"
#include "gui/toolkit/view_surface.h"

CViewElement* gFocusedView = nullptr;

namespace {

constexpr UINT32 kMaxViewForgetters = 8;
VIEW_FORGETTER gViewForgetters[kMaxViewForgetters] = {};

// The parent's reference and a Ref of the caller may both hold a view while its owner runs;
// every dispatch to an owner holds both the view and the owner until the call returns.
struct OWNER_CALL {
  Ref<CViewElement> View;
  Ref<CUiObject> Owner;
};

OWNER_CALL HoldForCall(CViewElement* view) {
  return OWNER_CALL{Ref<CViewElement>(view), Ref<CUiObject>(view->GetOwner())};
}

}  // namespace

void RegisterViewForgetter(VIEW_FORGETTER forget) {
  for (VIEW_FORGETTER& slot : gViewForgetters) {
    if (slot == forget) return;
    if (slot == nullptr) {
      slot = forget;
      return;
    }
  }
}

CViewElement::CViewElement(CViewElement* parent) {
  if (parent == nullptr) return;
  foregroundColor_ = parent->foregroundColor_;
  parent->AppendChild(this);
  // The parent keeps the view now; the creator's reference cannot be the last one.
  --referenceCount_;
}

void CViewElement::Release() {
  if (--referenceCount_ == 0) delete this;
}

CViewElement::~CViewElement() {
  for (VIEW_FORGETTER forget : gViewForgetters) {
    if (forget != nullptr) forget(this);
  }
  if (gFocusedView == this) gFocusedView = nullptr;
  GetRenderManager().ForgetView(this);

  if (layout_ != nullptr) layout_->Release();
  layout_ = nullptr;
  FreeOwnSurface();
  FreeViewSurface(pictureCache_);
  pictureCache_ = nullptr;
  for (CViewElement* child = firstChild_; child != nullptr;) {
    CViewElement* next = child->nextSibling_;
    RemoveChild(child);
    child = next;
  }
  // Only a caller's Ref can keep a view alive after its parent dropped it, and RemoveChild
  // unlinks before it releases; this is for a view freed while still linked by its maker.
  if (parent_ != nullptr) parent_->Unlink(this);
  if (owner_ != nullptr) owner_->SetViewOrRelease(nullptr);
  for (LISTENER_ENTRY& entry : listeners_) {
    if (entry.Listener != nullptr) entry.Listener->Release();
  }
}

// Geometry and ancestry -------------------------------------------------------------------------

UINT8 CViewElement::GetEffectiveAlpha() const {
  UINT32 alpha = alpha_;
  for (const CViewElement* view = parent_; view != nullptr; view = view->parent_) alpha = alpha * view->alpha_ / 255;
  return static_cast<UINT8>(alpha);
}

void CViewElement::SetParent(CViewElement* parent) {
  parent_ = parent;
  if (parent != nullptr && parent->childOrigin_ != nullptr && origin_ == nullptr && !fixedOrigin_) {
    SetOrigin(parent->childOrigin_);
  } else {
    SetOrigin(parent);
  }
}

void CViewElement::SetOwner(CUiObject* owner) {
  owner_ = owner;
  if (owner != nullptr) owner->SetViewOrRelease(this);
}

UI_RECT CViewElement::GetBounds() const {
  const float left = static_cast<float>(absoluteX_);
  const float top = static_cast<float>(absoluteY_);
  return UI_RECT{left, top, left + static_cast<float>(width_), top + static_cast<float>(height_)};
}

bool CViewElement::ContainsPoint(INT32 x, INT32 y) const {
  return absoluteX_ <= x && x < absoluteX_ + width_ && absoluteY_ <= y && y < absoluteY_ + height_;
}

bool CViewElement::IsOnScreen() const {
  const CViewElement* root = GetRenderManager().GetRootView();
  return root != nullptr && GetBounds().Intersects(root->GetBounds());
}

bool CViewElement::CullIfOffscreen() const {
  if (!visible_) return true;
  const CViewElement* root = GetRenderManager().GetRootView();
  if (root == nullptr) return false;
  // Touching an edge of the screen is not off it.
  const bool beforeX = absoluteX_ < 0 && absoluteX_ + width_ < 0;
  const bool beforeY = absoluteY_ < 0 && absoluteY_ + height_ < 0;
  return beforeX || absoluteX_ > root->width_ || beforeY || absoluteY_ > root->height_;
}

CViewElement* CViewElement::GetClipAncestor() const {
  for (CViewElement* view = parent_; view != nullptr; view = view->parent_) {
    if (view->clipChildren_) return view;
  }
  return GetRenderManager().GetRootView();
}

void CViewElement::KeepInsideClipAncestor() {
  const CViewElement* ancestor = GetClipAncestor();
  if (ancestor == nullptr) return;
  const UI_RECT outer = ancestor->GetBounds();
  const UI_RECT own = GetBounds();
  const bool inside =
      own.Left >= outer.Left && own.Top >= outer.Top && own.Right <= outer.Right && own.Bottom <= outer.Bottom;
  if (!outer.IsEmpty() && !own.IsEmpty() && inside) return;
  // The left and top edges win when the view is larger than the ancestor.
  auto shift = [](float start, float end, float outerStart, float outerEnd) {
    if (start < outerStart) return outerStart - start;
    if (end > outerEnd) return outerEnd - end;
    return 0.0f;
  };
  const INT32 dx = static_cast<INT32>(shift(own.Left, own.Right, outer.Left, outer.Right));
  const INT32 dy = static_cast<INT32>(shift(own.Top, own.Bottom, outer.Top, outer.Bottom));
  SetX(x_ + dx);
  SetY(y_ + dy);
}

// The child list ---------------------------------------------------------------------------------

CViewElement* CViewElement::AppendChild(CViewElement* child) {
  child->prevSibling_ = lastChild_;
  child->nextSibling_ = nullptr;
  if (lastChild_ != nullptr)
    lastChild_->nextSibling_ = child;
  else
    firstChild_ = child;
  lastChild_ = child;
  child->SetParent(this);
  child->AddRef();
  return child;
}

void CViewElement::NotifyLayoutChildAdded(CViewElement* child) {
  if (layout_ != nullptr) layout_->OnChildAdded(this, child);
}

void CViewElement::Unlink(CViewElement* child) {
  if (child->prevSibling_ != nullptr)
    child->prevSibling_->nextSibling_ = child->nextSibling_;
  else
    firstChild_ = child->nextSibling_;
  if (child->nextSibling_ != nullptr)
    child->nextSibling_->prevSibling_ = child->prevSibling_;
  else
    lastChild_ = child->prevSibling_;
  child->nextSibling_ = nullptr;
  child->prevSibling_ = nullptr;
  child->parent_ = nullptr;
}

// The default and selected children of this view and its ancestors may point into a subtree
// that leaves the tree.
void CViewElement::ForgetRemovedSubtree(const CViewElement* child) {
  for (CViewElement* view = this; view != nullptr; view = view->parent_) {
    if (view->defaultChild_ != nullptr && view->defaultChild_->IsWithin(child)) view->defaultChild_ = nullptr;
    if (view->selectedChild_ != nullptr && view->selectedChild_->IsWithin(child)) view->selectedChild_ = nullptr;
  }
}

void CViewElement::RemoveChild(CViewElement* child) {
  // What the child covered must be composed again without it.
  if (child->visible_) child->InvalidateSubtreeArea();
  ForgetRemovedSubtree(child);
  Unlink(child);
  // The child's subtree may hold the last references to objects around this view; the layout
  // is held until it has heard of the change.
  CLayout* layout = layout_;
  if (layout != nullptr) layout->AddRef();
  child->Release();
  if (layout == nullptr) return;
  // The analyzer cannot tell the layout from the child that was just released.
  layout->OnChildRemoved(this, child);  // NOLINT(clang-analyzer-cplusplus.NewDelete)
  layout->Release();
}

void CViewElement::MoveChildToEnd(CViewElement* child) {
  if (child == lastChild_) return;
  Unlink(child);
  child->parent_ = this;
  child->prevSibling_ = lastChild_;
  if (lastChild_ != nullptr)
    lastChild_->nextSibling_ = child;
  else
    firstChild_ = child;
  lastChild_ = child;
}

void CViewElement::MoveChildToStart(CViewElement* child) {
  if (child == firstChild_) return;
  Unlink(child);
  child->parent_ = this;
  child->nextSibling_ = firstChild_;
  if (firstChild_ != nullptr)
    firstChild_->prevSibling_ = child;
  else
    lastChild_ = child;
  firstChild_ = child;
}

void CViewElement::BringToFront() {
  if (parent_ != nullptr) parent_->MoveChildToEnd(this);
  NotifyListeners(VIEW_EVENT_BROUGHT_TO_FRONT);
}

void CViewElement::SendToBack() {
  if (parent_ != nullptr) parent_->MoveChildToStart(this);
}

CViewElement* CViewElement::FindById(UINT32 id) {
  if (id_ == id) return this;
  for (CViewElement* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    CViewElement* found = child->FindById(id);
    if (found != nullptr) return found;
  }
  return nullptr;
}

bool CViewElement::IsWithin(const CViewElement* ancestor) const {
  for (const CViewElement* view = this; view != nullptr; view = view->parent_) {
    if (view == ancestor) return true;
  }
  return false;
}

// Repainting -------------------------------------------------------------------------------------

void CViewElement::InvalidateArea() {
  // What the view shows is part of every cached picture above it.
  ResetPictureCachesUpward();
  GetRenderManager().AddDirtyRect(this);
}

void CViewElement::InvalidateSubtreeArea() {
  InvalidateArea();
  // Children that the view does not clip may show outside it.
  if (clipChildren_) return;
  for (CViewElement* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    if (child->visible_) child->InvalidateSubtreeArea();
  }
}

void CViewElement::Invalidate() {
  needsRender_ = true;
  RequestRepaint();
}

void CViewElement::NotifyContentChanged() {
  NotifyListeners(VIEW_EVENT_CONTENT_CHANGED);
  needsRender_ = true;
}

void CViewElement::RequestRepaint() { GetRenderManager().RequestRepaint(this); }

// Listeners --------------------------------------------------------------------------------------

void CViewElement::AddListener(CEventListenerNode* listener, UINT64 mask) {
  constexpr UINTN kListenerGrowth = 100;
  LISTENER_ENTRY* free = nullptr;
  for (LISTENER_ENTRY& entry : listeners_) {
    if (entry.Listener == nullptr) {
      free = &entry;
      break;
    }
  }
  if (free == nullptr) {
    listeners_.reserve(listeners_.size() + kListenerGrowth);
    free = &listeners_.emplace_back();
  }
  *free = LISTENER_ENTRY{listener, mask};
  ++listenerCount_;
  listener->AddRef();
}

void CViewElement::RemoveListener(CEventListenerNode* listener) {
  for (LISTENER_ENTRY& entry : listeners_) {
    if (entry.Listener != listener) continue;
    entry.Listener = nullptr;
    --listenerCount_;
    listener->Release();
    return;
  }
}

void CViewElement::NotifyListeners(UINT64 mask) {
  for (const LISTENER_ENTRY& entry : listeners_) {
    if (entry.Listener != nullptr && (entry.Mask & mask) != 0) entry.Listener->SetDirty();
  }
}

// Layout -----------------------------------------------------------------------------------------

void CViewElement::FitToChildren() {
  if (!autoSize_ && !autoWidth_ && !autoHeight_) return;
  INT32 extentX = 0;
  INT32 extentY = 0;
  for (const CViewElement* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    if (!child->visible_) continue;
    if (child->x_ + child->width_ > extentX) extentX = child->x_ + child->width_;
    if (child->y_ + child->height_ > extentY) extentY = child->y_ + child->height_;
  }
  // The margins stay out of the comparison, so a fitted width with margins is refitted each time.
  if (extentX != width_ && (autoSize_ || autoWidth_)) SetWidth(extentX + fitMarginLeft_ + fitMarginRight_);
  if (extentY != height_ && (autoSize_ || autoHeight_)) SetHeight(extentY);
}

void CViewElement::OnChildGeometryChanged(bool relayout) {
  FitToChildren();
  if (relayout) RequestLayout();
}

void CViewElement::RequestLayout() {
  if (layout_ != nullptr) layout_->Relayout(this);
  NotifyListeners(VIEW_EVENT_LAYOUT_REQUESTED);
}

CLayout* CViewElement::SetLayout(CLayout* layout) {
  if (layout == nullptr) return layout_;
  if (layout_ != nullptr) layout_->Release();
  layout_ = layout;
  layout->AddRef();
  layout->Relayout(this);
  return layout_;
}

// Notifications and the owner's operations -------------------------------------------------------

void CViewElement::NotifySubtree(UINT32 code) {
  Notify(code);
  for (CViewElement* child = firstChild_; child != nullptr; child = child->nextSibling_) child->NotifySubtree(code);
}

void CViewElement::Notify(UINT32 code) {
  if (owner_ == nullptr) return;
  OWNER_CALL hold = HoldForCall(this);
  owner_->OnNotify(code);
}

void CViewElement::NotifyAncestors(UINT32 code) {
  for (CViewElement* view = parent_; view != nullptr; view = view->parent_) {
    if (view->owner_ != nullptr) {
      view->Notify(code);
      return;
    }
  }
}

UINTN CViewElement::OwnerHookA() { return owner_ != nullptr ? owner_->OwnerHookA() : 0; }
void CViewElement::OwnerHookB() {
  if (owner_ != nullptr) owner_->OwnerHookB();
}
UINTN CViewElement::OwnerHookC() { return owner_ != nullptr ? owner_->OwnerHookC() : 0; }
void CViewElement::OwnerHookD() {
  if (owner_ != nullptr) owner_->OwnerHookD();
}

void CViewElement::OnFocusGained() {
  if (owner_ == nullptr) return;
  OWNER_CALL hold = HoldForCall(this);
  owner_->OnFocusGained();
}

void CViewElement::OnFocusLost() {
  if (owner_ == nullptr) return;
  OWNER_CALL hold = HoldForCall(this);
  owner_->OnFocusLost();
}

bool CViewElement::OnAction(UINT32 action) {
  if (owner_ == nullptr) return false;
  OWNER_CALL hold = HoldForCall(this);
  return owner_->OnAction(action);
}

void CViewElement::OnTimer(INT32 parameter) {
  if (owner_ == nullptr) return;
  OWNER_CALL hold = HoldForCall(this);
  owner_->OnTimer(parameter);
}

// Pointer events that climb to the parent when the view has no owner.
#define VIEW_POINTER_EVENT_OR_PARENT(Operation)                                       \
  void CViewElement::Operation(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) { \
    if (owner_ == nullptr) {                                                          \
      if (parent_ != nullptr) parent_->Operation(x, y, buttons, hit);                 \
      return;                                                                         \
    }                                                                                 \
    OWNER_CALL hold = HoldForCall(this);                                              \
    owner_->Operation(x, y, buttons, hit);                                            \
  }
VIEW_POINTER_EVENT_OR_PARENT(OnPointerDown)
VIEW_POINTER_EVENT_OR_PARENT(OnPointerUp)
VIEW_POINTER_EVENT_OR_PARENT(OnPointerUpElsewhere)
VIEW_POINTER_EVENT_OR_PARENT(OnPointerEnter)
VIEW_POINTER_EVENT_OR_PARENT(OnPointerLeave)
#undef VIEW_POINTER_EVENT_OR_PARENT

// Pointer events that only the owner gets.
#define VIEW_POINTER_EVENT_OWNER_ONLY(Operation)                                      \
  void CViewElement::Operation(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) { \
    if (owner_ == nullptr) return;                                                    \
    OWNER_CALL hold = HoldForCall(this);                                              \
    owner_->Operation(x, y, buttons, hit);                                            \
  }
VIEW_POINTER_EVENT_OWNER_ONLY(OnPointerReserved)
VIEW_POINTER_EVENT_OWNER_ONLY(OnClick)
VIEW_POINTER_EVENT_OWNER_ONLY(OnAuxButton)
VIEW_POINTER_EVENT_OWNER_ONLY(OnPointerDrag)
#undef VIEW_POINTER_EVENT_OWNER_ONLY

// Hit testing, focus search and selection --------------------------------------------------------

CViewElement* CViewElement::HitTest(INT32 x, INT32 y, HIT_TEST_MODE mode) {
  if (!visible_) return nullptr;
  const bool contains = ContainsPoint(x, y);
  if (!clipChildren_ || contains) {
    for (CViewElement* child = lastChild_; child != nullptr; child = child->prevSibling_) {
      CViewElement* hit = child->HitTest(x, y, mode);
      if (hit != nullptr && (mode == HIT_TEST_ANY || hit->hitTestable_)) return hit;
    }
  }
  return contains ? this : nullptr;
}

CViewElement* CViewElement::FindFocusableFrom(CViewElement* start, bool forward) {
  for (CViewElement* view = start; view != nullptr; view = forward ? view->nextSibling_ : view->prevSibling_) {
    if (!view->visible_) continue;
    if (view->owner_ != nullptr && view->focusable_ && view->enabled_) return view;
    CViewElement* found = view->defaultChild_ != nullptr ? FindFocusableFrom(view->defaultChild_, forward) : nullptr;
    if (found == nullptr) found = FindFocusableFrom(forward ? view->firstChild_ : view->lastChild_, forward);
    if (found != nullptr) return found;
  }
  return nullptr;
}

CViewElement* CViewElement::FindFirstFocusable(CViewElement* start) { return FindFocusableFrom(start, true); }
CViewElement* CViewElement::FindLastFocusable(CViewElement* start) { return FindFocusableFrom(start, false); }

void CViewElement::SelectDefaultChild() {
  if (!selectionEnabled_) return;
  if (CViewElement* previous = selectedChild_; previous != nullptr) {
    previous->SetSelected(false);
    if (previous->owner_ != nullptr) previous->owner_->OnSelectedChanged();
  }
  selectedChild_ = nullptr;
  CViewElement* deepest = this;
  while (deepest->defaultChild_ != nullptr) deepest = deepest->defaultChild_;
  selectedChild_ = deepest;
  deepest->SetSelected(true);
  if (deepest->owner_ != nullptr) deepest->owner_->OnSelectedChanged();
}

void CViewElement::SetColorMatrix(const float (&matrix)[20]) { memcpy(colorMatrix_, matrix, sizeof(colorMatrix_)); }

// Position and size ------------------------------------------------------------------------------

void CViewElement::UpdateAbsolutePosition() {
  absoluteX_ = origin_ != nullptr ? origin_->absoluteX_ + x_ : x_;
  absoluteY_ = origin_ != nullptr ? origin_->absoluteY_ + y_ : y_;
}

void CViewElement::UpdateDescendantPositions() {
  for (CViewElement* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    child->UpdateAbsolutePosition();
    if (child->needsRender_ && !child->CullIfOffscreen()) child->RequestRepaint();
    child->UpdateDescendantPositions();
  }
}

// A setter still dirties and notifies when the value is unchanged; only the parent's refit and
// relayout wait for a real change.
void CViewElement::AfterPositionChange(bool changed, UINT64 mask) {
  NotifyListeners(mask);
  if (owner_ != nullptr) {
    OWNER_CALL hold = HoldForCall(this);
    if (mask == VIEW_EVENT_X_CHANGED)
      owner_->OnXChanged();
    else
      owner_->OnYChanged();
  }
  if (changed && parent_ != nullptr) parent_->OnChildGeometryChanged(!excludeFromLayout_);
}

void CViewElement::SetX(INT32 x) {
  const bool changed = x != x_;
  InvalidateSubtreeArea();
  x_ = x;
  UpdateAbsolutePosition();
  UpdateDescendantPositions();
  InvalidateSubtreeArea();
  AfterPositionChange(changed, VIEW_EVENT_X_CHANGED);
}

void CViewElement::SetY(INT32 y) {
  const bool changed = y != y_;
  InvalidateSubtreeArea();
  y_ = y;
  UpdateAbsolutePosition();
  UpdateDescendantPositions();
  InvalidateSubtreeArea();
  AfterPositionChange(changed, VIEW_EVENT_Y_CHANGED);
}

void CViewElement::AfterSizeChange(bool changed, UINT64 mask) {
  if (layout_ != nullptr) layout_->Relayout(this);
  if (parent_ != nullptr) parent_->RequestLayout();
  ApplyAlignment();
  RequestRepaint();
  NotifyListeners(mask);
  if (owner_ != nullptr) {
    OWNER_CALL hold = HoldForCall(this);
    if (mask == VIEW_EVENT_WIDTH_CHANGED)
      owner_->OnWidthChanged();
    else
      owner_->OnHeightChanged();
  }
  if (changed && parent_ != nullptr) parent_->OnChildGeometryChanged(!excludeFromLayout_);
  if (keepInside_) KeepInsideClipAncestor();
}

void CViewElement::SetWidth(INT32 width) {
  const bool changed = width != width_;
  InvalidateArea();
  width_ = width;
  FreeOwnSurface();
  ResetPictureCache();
  AfterSizeChange(changed, VIEW_EVENT_WIDTH_CHANGED);
}

void CViewElement::SetHeight(INT32 height) {
  const bool changed = height != height_;
  InvalidateArea();
  height_ = height;
  FreeOwnSurface();
  ResetPictureCache();
  AfterSizeChange(changed, VIEW_EVENT_HEIGHT_CHANGED);
}

void CViewElement::ApplyAlignment() {
  if (parent_ != nullptr) {
    switch (horizontalAlign_) {
      case VIEW_ALIGN_START: SetX(alignOffsetX_); break;
      case VIEW_ALIGN_CENTER: SetX((parent_->width_ - width_) / 2); break;
      case VIEW_ALIGN_END: SetX(parent_->width_ - alignOffsetX_ - width_); break;
      default: break;
    }
    switch (verticalAlign_) {
      case VIEW_ALIGN_START: SetY(alignOffsetY_); break;
      case VIEW_ALIGN_CENTER: SetY((parent_->height_ - height_) / 2); break;
      case VIEW_ALIGN_END: SetY(parent_->height_ - alignOffsetY_ - height_); break;
      default: break;
    }
  }
  for (CViewElement* child = firstChild_; child != nullptr; child = child->nextSibling_) child->ApplyAlignment();
}

void CViewElement::SetOrigin(CViewElement* origin) {
  origin_ = origin;
  RequestRepaint();
  SetX(x_);
  SetY(y_);
}

// Properties that change pixels ------------------------------------------------------------------

template <typename Change>
void CViewElement::DirtyAround(Change change) {
  InvalidateArea();
  change();
  InvalidateArea();
}

void CViewElement::SetRotation(INT32 degrees) {
  DirtyAround([&] { rotation_ = degrees; });
}
void CViewElement::SetPivotX(INT32 pivot) {
  DirtyAround([&] { pivotX_ = pivot; });
}
void CViewElement::SetPivotY(INT32 pivot) {
  DirtyAround([&] { pivotY_ = pivot; });
}
void CViewElement::SetOverhangEnabled(bool enabled) {
  DirtyAround([&] { overhangEnabled_ = enabled; });
}
void CViewElement::SetOverhang(INT32 overhang) {
  DirtyAround([&] { overhang_ = overhang; });
}

void CViewElement::SetAlpha(UINT8 alpha) {
  alpha_ = alpha;
  InvalidateArea();
}

void CViewElement::SetCacheAsPicture(bool cache) {
  cacheAsPicture_ = cache;
  ResetPictureCache();
  InvalidateArea();
}

void CViewElement::SetBackgroundColor(UINT32 argb) {
  backgroundColor_ = argb;
  drawsContent_ = true;
  RequestRepaint();
}

void CViewElement::SetForegroundColor(UINT32 argb) {
  foregroundColor_ = argb;
  drawsContent_ = true;
  RequestRepaint();
}

void CViewElement::SetClipChildren(bool clip) {
  clipChildren_ = clip;
  RequestRepaint();
}

// The frame, fill and shadow flags: a view showing any of them draws content.
void CViewElement::SetRepaintingFlag(bool& field, bool value) {
  field = value;
  if (value) drawsContent_ = true;
  RequestRepaint();
}
void CViewElement::SetAutoSizePadding(bool padding) { SetRepaintingFlag(autoSizePadding_, padding); }
void CViewElement::SetAuxFlag2(bool flag) { SetRepaintingFlag(auxFlag2_, flag); }
void CViewElement::SetAuxFlag3(bool flag) { SetRepaintingFlag(auxFlag3_, flag); }

void CViewElement::SetHorizontalAlign(INT32 align) {
  horizontalAlign_ = align;
  ApplyAlignment();
  RequestRepaint();
}

void CViewElement::SetVerticalAlign(INT32 align) {
  verticalAlign_ = align;
  ApplyAlignment();
  RequestRepaint();
}

void CViewElement::SetVisible(bool visible) {
  // Showing or hiding changes what lies on the area, whether or not this view draws itself.
  if (visible_) InvalidateSubtreeArea();
  visible_ = visible;
  if (visible_) InvalidateSubtreeArea();
  RequestRepaint();
  if (layout_ != nullptr) layout_->Relayout(this);
  if (parent_ != nullptr) parent_->RequestLayout();
}

void CViewElement::SetAuxFloat(float value) {
  auxFloat_ = value;
  RequestRepaint();
}

void CViewElement::SetImageVisible(bool visible) {
  imageVisible_ = visible;
  if (visible) drawsContent_ = true;
  Invalidate();
}

void CViewElement::SetScale(float scale) {
  scale_ = scale;
  RequestRepaint();
}
