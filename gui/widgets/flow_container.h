// A container whose children flow in rows and can be dragged into a new order; the focus order
// follows the children's x positions after each drop. It has no class identity of its own.
#pragma once

#include "gui/toolkit/control.h"

class CFlowLayout;

class CFlowContainer : public CControl {
 public:
  explicit CFlowContainer(CViewElement* parent);

  void OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  CViewElement* GetClientContainer() override { return childArea_; }

  CFlowLayout* GetLayout() const { return layout_; }

 protected:
  ~CFlowContainer() override = default;

 private:
  bool FocusFound(UINT32 kind);

  CViewElement* childArea_ = nullptr;
  CFlowLayout* layout_ = nullptr;  // owned by the child area
};

// The sizes of a container with a child area: the client view keeps the insets and the child
// area fills the client view. Shared by the containers whose children sit in such an area.
void FitChildAreaToWidth(CUiElement* element, CViewElement* childArea);
void FitChildAreaToHeight(CUiElement* element, CViewElement* childArea);
