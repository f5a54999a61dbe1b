// The layout object that a view may carry: it places the view's children. The view calls it
// when a layout is requested, when its size or visibility changes and when children come and
// go; how children are arranged belongs to the layout classes of the widgets.
#pragma once

class CViewElement;

class CLayout {
 public:
  // Arranges the visible children of the view.
  virtual void Relayout(CViewElement* view) = 0;
  virtual void OnChildAdded(CViewElement* view, CViewElement* child) = 0;
  // The child is already unlinked and may already be destroyed: compare it, never use it.
  virtual void OnChildRemoved(CViewElement* view, const CViewElement* child) = 0;
  virtual void AddRef() = 0;
  // Frees the layout when the last reference goes.
  virtual void Release() = 0;

 protected:
  virtual ~CLayout() = default;
};
