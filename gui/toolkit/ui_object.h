// The reference-counted base of every front-end object that owns a view, and the holder of the
// root of the view tree.
//
// An object and its view are made together: the object's constructor creates its view, appends
// it to a parent view and calls the view's SetOwner with itself. The view paints through the
// object and hands it the events; what the object does not handle travels up the view tree.
//
// Lifetime. An object starts with two references, its creator's and its view's. A creator that
// keeps no owning pointer drops its own at once, so that the view tree alone keeps the object:
// when the view is removed from its parent (or the parent dies) the view dies and releases the
// object. Managers (focus, pointer capture, timers) keep plain, uncounted pointers. Code that
// may destroy the object it is running for holds a Ref for the length of the call.
#pragma once

#include "gui/toolkit/ref.h"
#include "uefi/base.h"

class CViewElement;
class SkCanvas;

// A class's identity for IsClass: one static record per class, compared by address.
struct UI_CLASS_DESCRIPTOR {
  const CHAR16* Name;
};

class CUiObject {
 public:
  CUiObject(const CUiObject&) = delete;
  CUiObject& operator=(const CUiObject&) = delete;

  void AddRef() { ++referenceCount_; }
  // Drops one reference; the last one destroys the object.
  void Release();
  INT32 ReferenceCount() const { return referenceCount_; }

  virtual CViewElement* GetView() const { return view_; }
  // With a view (or with no view attached yet): stores it. With null while a view is attached:
  // the view is going away, so forget it and drop the view's reference.
  virtual void SetViewOrRelease(CViewElement* view);

  // Draws the view's content; the canvas is the view's surface, origin at the view's corner.
  virtual void Paint(SkCanvas* canvas) { (void)canvas; }

  // Pointer events: x and y relative to this object's view; the hit view is the one under the
  // pointer. The base passes press, release, click, enter and leave on to the parent view.
  virtual void OnPointerReserved(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  virtual void OnPointerDown(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  virtual void OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  virtual void OnPointerUpElsewhere(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  virtual void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  virtual void OnAuxButton(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  virtual void OnPointerDrag(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  virtual void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  virtual void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);

  // True when the action was consumed; unconsumed actions are offered to the ancestors.
  virtual bool OnAction(UINT32 action) {
    (void)action;
    return false;
  }
  virtual void OnFocusGained() {}
  virtual void OnFocusLost() {}
  virtual void OnXChanged() {}
  virtual void OnYChanged() {}
  virtual void OnWidthChanged() {}
  virtual void OnHeightChanged() {}
  virtual void OnTimer(INT32 parameter) { (void)parameter; }
  // Free hooks for the widget classes; the view passes them through.
  virtual UINTN OwnerHookA() { return 0; }
  virtual void OwnerHookB() {}
  virtual UINTN OwnerHookC() { return 0; }
  virtual void OwnerHookD() {}
  virtual void OnNotify(UINT32 code) { (void)code; }
  virtual void OnSelectedChanged() {}

  // False for an object whose class never set a descriptor, whatever the argument.
  virtual bool IsClass(const UI_CLASS_DESCRIPTOR* descriptor) const {
    return classDescriptor_ != nullptr && classDescriptor_ == descriptor;
  }
  virtual void SetClassDescriptor(const UI_CLASS_DESCRIPTOR* descriptor) { classDescriptor_ = descriptor; }
  virtual const UI_CLASS_DESCRIPTOR* GetClassDescriptor() const { return classDescriptor_; }

 protected:
  // Two references: the creator's and the view's (see the top of this file).
  CUiObject() = default;
  // Only Release destroys an object.
  virtual ~CUiObject();

 private:
  const UI_CLASS_DESCRIPTOR* classDescriptor_ = nullptr;
  CViewElement* view_ = nullptr;
  INT32 referenceCount_ = 2;
};

// The holder of the view tree: the screen-sized top-level view, the view that the pages are
// shown on (the holder's own view, a child of the top-level view), the cursor image and the
// tooltip box. The front-end start fills it; tearing the front end down frees it, and with it
// the whole view tree.
class CRootViewHolder final : public CUiObject {
 public:
  CViewElement* TopLevelView = nullptr;
  CUiObject* CursorImage = nullptr;
  CUiObject* TooltipBox = nullptr;

 private:
  friend CRootViewHolder* GetRootViewHolder();
  friend void FreeRootViewHolder();
  CRootViewHolder() = default;
  ~CRootViewHolder() override;
};

// The holder, made on first use; it keeps exactly one reference of its own.
CRootViewHolder* GetRootViewHolder();
// Destroys the holder and the view tree under its top-level view; the next GetRootViewHolder
// makes a new one.
void FreeRootViewHolder();
