// The general panel and row container of the pages: children in the first free spot of a child
// area, a highlight behind them that shows a colour or an image while the panel has the focus or
// the pointer, and focus moves among the children that wrap around.
#pragma once

#include "gui/toolkit/control.h"

class CFreePlacementLayout;

enum FREE_PLACEMENT_ATTRIBUTE : UINT32 {
  ATTR_FOCUS_MOVE_MODE = 407,
};

// How left, right and next move inside the panel.
enum FOCUS_MOVE_MODE : INT32 {
  FOCUS_MOVE_PASS_ON = 0,   // left and right leave the panel, next too
  FOCUS_MOVE_WRAP_ALL = 1,  // left, right and next wrap inside the panel
  // Any other value: left and right wrap inside the panel, next leaves it. The value also gives
  // the placement direction (3 fills from the bottom-right corner).
};

// Reported to the callback when the panel gains (null parameter) or loses the focus.
constexpr UINT32 kPanelEventFocus = 3;
constexpr UINT32 kPanelFocusLostParameter = 3;

class CFreePlacementContainer : public CControl {
 public:
  // The highlight keeps this far from the client's top and bottom.
  static constexpr INT32 kHighlightInset = 3;

  explicit CFreePlacementContainer(CViewElement* parent);

  bool OnAction(UINT32 action) override {
    (void)action;
    return false;
  }
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(UINT32 code) override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override { return childArea_; }

  CFreePlacementLayout* GetLayout() const { return layout_; }
  CViewElement* GetHighlightView() const { return highlight_; }
  bool IsFocused() const { return focused_; }

 protected:
  ~CFreePlacementContainer() override = default;

 private:
  void Search(bool forward);
  // Shows the configured image on the own view; false when none is configured.
  bool ShowImage();
  // The image by source and id (attributes 368 and 373), used when no image key is given.
  bool HasKeyedImage() const;
  void HideHighlight();
  void Report(void* parameter);
  void FitHighlight();

  CViewElement* highlight_ = nullptr;  // made first, so it lies under the children
  CViewElement* childArea_ = nullptr;
  CFreePlacementLayout* layout_ = nullptr;  // owned by the child area
  INT32 lastExtent_ = -1;
  INT32 focusMoveMode_ = FOCUS_MOVE_PASS_ON;
  bool focused_ = false;
};
