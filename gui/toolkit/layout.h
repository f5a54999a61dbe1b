// The layout object that a view may carry: it places the view's children. The view calls it
// when a layout is requested, when its size or visibility changes and when children come and
// go; how children are arranged belongs to the layout classes of the widgets.
#pragma once

#include "uefi/base.h"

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
  // Layout parameters; each layout class gives them its own meaning and ignores the rest.
  virtual void SetParam1(INT32 value) { (void)value; }
  virtual void SetParam2(INT32 value) { (void)value; }
  virtual void SetParam3(INT32 value) { (void)value; }
  virtual void SetParam4(INT32 value) { (void)value; }
  virtual void SetParam5(INT32 value) { (void)value; }
  virtual void SetParam6(INT32 value) { (void)value; }
  virtual void SetParam7(INT32 value) { (void)value; }
  // Layouts that keep the order in which children came remember one more child.
  virtual void TrackChild(CViewElement* child) { (void)child; }
  // Relinks the view's children in the remembered order, then lays them out.
  virtual void ApplyChildOrder(CViewElement* view) { (void)view; }

 protected:
  virtual ~CLayout() = default;
};
