// A scrolling row of items, such as the tab strip of Advanced Mode and rows of buttons. Left and
// right walk the row and keep the focused item in sight; at the ends the row wraps around or
// hands the move to its container, and it can activate each item as it gets the focus (a tab
// strip that switches tabs while the user walks it).
#pragma once

#include "gui/toolkit/control.h"

class CScrollView;
class CStackLayout;

extern const UI_CLASS_DESCRIPTOR kHorizontalListContainerClass;

enum HORIZONTAL_LIST_ATTRIBUTE : UINT32 {
  ATTR_SELECT_ON_FOCUS = 388,
  ATTR_NO_WRAP = 400,
};

class CHorizontalListContainer : public CControl {
 public:
  explicit CHorizontalListContainer(CViewElement* parent);

  bool OnAction(UINT32 action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(UINT32 code) override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  CViewElement* GetClientContainer() override { return content_; }

  CScrollView* GetScrollView() const { return scroll_; }
  CViewElement* GetContentView() const { return content_; }
  bool GetSelectOnFocus() const { return selectOnFocus_; }
  bool GetNoWrap() const { return noWrap_; }

 protected:
  ~CHorizontalListContainer() override = default;

 private:
  bool MoveToItem(bool forward);
  bool FocusEnd(bool last);
  void Reveal(CViewElement* item, UINT32 edge);
  INT32 RevealMargin() const;

  CScrollView* scroll_ = nullptr;
  CViewElement* content_ = nullptr;
  CStackLayout* layout_ = nullptr;
  bool selectOnFocus_ = false;
  bool noWrap_ = false;
};
