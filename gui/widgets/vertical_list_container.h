// The scrolling list: a column of items (setting rows, menu entries, tree nodes) that the user
// drags and flings with the pointer and walks with the keyboard, the list keeping the focused
// item in sight. Up and down never wrap; at the ends they become home and end.
//
// Views: the control's own view, its client view, the scroll viewport, the content view (its
// height follows the items) and the items, which the factory puts into the content view.
#pragma once

#include "gui/toolkit/control.h"

class CScrollView;
class CStackLayout;

extern const UI_CLASS_DESCRIPTOR kVerticalListContainerClass;

// The sizes of a scrolling list, shared by the vertical and the horizontal list: the client view
// keeps the insets, the viewport takes the client's size, and the content takes it too unless it
// sizes itself on that axis.
void FitListToWidth(CUiElement* list, CViewElement* viewport, CViewElement* content);
void FitListToHeight(CUiElement* list, CViewElement* viewport, CViewElement* content);

class CVerticalListContainer : public CControl {
 public:
  explicit CVerticalListContainer(CViewElement* parent);

  bool OnAction(UINT32 action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(UINT32 code) override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  CViewElement* GetClientContainer() override { return content_; }

  CScrollView* GetScrollView() const { return scroll_; }
  CViewElement* GetContentView() const { return content_; }

 protected:
  ~CVerticalListContainer() override = default;

 private:
  bool MoveUp();
  bool MoveDown();
  void PageUp();
  void PageDown();
  void Home();
  void End(bool showOnly);
  void RevealFocused();
  void RecordFocusPath();
  // The first item, from the top, whose focusable view lies strictly inside the list.
  void FocusFirstInSight();
  void ApplyChildOrderOfParent();
  // Margins: the unscaled spacing, scaled vertically for up and down, horizontally for the ends.
  INT32 StepMargin() const;
  INT32 EndMargin() const;

  CScrollView* scroll_ = nullptr;  // owned by its viewport
  CViewElement* content_ = nullptr;
  CStackLayout* layout_ = nullptr;  // owned by the content view
};
