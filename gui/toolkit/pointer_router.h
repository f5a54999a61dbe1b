// Turns the input manager's raw pointer events into events of the views under the pointer:
// hover enter and leave, press, release, click, drag and the other buttons. It hit-tests the
// tree below one root view, keeps the view a press captured and the view under the pointer,
// decides what counts as a click and moves the keyboard focus to a clicked view.
//
// A view may be destroyed by its own event (a button that closes its page): the router holds a
// reference across each call, and forgets a view when it dies.
#pragma once

#include "gui/toolkit/input_manager.h"

class CFocusList;

// A release within this many pixels of the press, on each axis, is a click.
constexpr INT32 kClickTolerance = 20;
// No press is remembered.
constexpr INT32 kNoPressPoint = -1;

class CPointerEventRouter final : public CPointerListener {
 public:
  CPointerEventRouter(const CPointerEventRouter&) = delete;
  CPointerEventRouter& operator=(const CPointerEventRouter&) = delete;

  void OnPointerMove(INT32 x, INT32 y, UINT32 buttons) override;
  void OnPrimaryDown(INT32 x, INT32 y, UINT32 buttons) override;
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 buttons) override;
  void OnSecondaryDown(INT32 x, INT32 y, UINT32 buttons) override;
  void OnSecondaryUp(INT32 x, INT32 y, UINT32 buttons) override;
  void OnAuxButton(INT32 x, INT32 y, UINT32 buttons) override;
  void OnPointerExtra1(INT32 x, INT32 y, UINT32 buttons) override;
  void OnPointerExtra2(INT32 x, INT32 y, UINT32 buttons) override;
  void OnPointerExtra3(INT32 x, INT32 y, UINT32 buttons) override;
  void ClearHover() override { hovered_ = nullptr; }

  // Null: pointer events are ignored.
  void SetHitTestRoot(CViewElement* root) { hitTestRoot_ = root; }
  CViewElement* GetHitTestRoot() const { return hitTestRoot_; }
  CViewElement* GetCapturedView() const { return captured_; }
  CViewElement* GetHoveredView() const { return hovered_; }
  INT32 PressX() const { return pressX_; }
  INT32 PressY() const { return pressY_; }
  void SetPressPoint(INT32 x, INT32 y) {
    pressX_ = x;
    pressY_ = y;
  }
  CFocusList* GetFocusList() const { return focusList_; }
  INT32 ListenerSlot() const { return listenerSlot_; }

 private:
  friend CPointerEventRouter& GetPointerEventRouter();
  CPointerEventRouter();
  static void ForgetView(CViewElement* view);

  CViewElement* HitTest(INT32 x, INT32 y) const;
  // The view under the pointer becomes the captured view.
  void Capture(INT32 x, INT32 y);
  bool IsClick(INT32 x, INT32 y) const;
  CViewElement* FocusedView() const;

  CViewElement* hitTestRoot_ = nullptr;
  CViewElement* captured_ = nullptr;
  INT32 listenerSlot_ = -1;
  CViewElement* hovered_ = nullptr;
  INT32 pressX_ = 0;
  INT32 pressY_ = 0;
  CFocusList* focusList_ = nullptr;
};

// The one router, made on first use; it joins the input manager as a pointer listener and
// makes the focus list, which joins it as a key listener.
CPointerEventRouter& GetPointerEventRouter();
