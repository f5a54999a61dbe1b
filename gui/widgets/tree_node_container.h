// One node of an expandable tree shown in a vertical list (the Advanced Mode menu tree, the
// setup tree map): a 23-pixel header with an optional arrow at the left, a label showing the
// bound value and an optional hover icon at the right, and below it the child nodes, which are
// tree nodes themselves. The arrow zone and left and right collapse and expand the node; up and
// down walk the visible nodes in tree order; the enclosing list keeps the focused header in
// sight.
#pragma once

#include "gui/toolkit/control.h"
#include "gui/toolkit/text_element.h"

class CTreeNodeLayout;
class CVerticalListContainer;

extern const UI_CLASS_DESCRIPTOR kTreeNodeContainerClass;

enum TREE_NODE_ATTRIBUTE : UINT32 {
  ATTR_LABEL_VERTICAL_ALIGN = 328,
  ATTR_LABEL_AUTO_SIZE = 332,
  ATTR_LABEL_X = 333,
  ATTR_EXPANDABLE = 348,
  ATTR_EXPANDED_ARROW = 599,
  ATTR_COLLAPSED_ARROW = 600,
  ATTR_HOVER_ICON = 602,
  ATTR_HOVER_ICON_POINTED = 603,
};

class CTreeNodeContainer : public CControl {
 public:
  static constexpr INT32 kHeaderHeight = 23;
  static constexpr INT32 kArrowZone = 20;
  static constexpr UINT32 kFocusHighlight = 0x55FFFFFF;
  static constexpr UINT32 kHoverHighlight = 0x33FFFFFF;

  explicit CTreeNodeContainer(CViewElement* parent);

  void Paint(SkCanvas* canvas) override;
  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnAuxButton(INT32, INT32, UINT32, CViewElement*) override {}
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(UINT32 code) override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void Bind(void* value, UINTN length) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override { return childArea_; }
  void Activate() override;

  void Collapse();
  void Expand();
  bool IsExpanded() const { return expanded_; }
  bool IsExpandable() const { return expandable_; }
  bool IsHiddenByState() const { return hiddenByState_; }
  bool IsPointerOnIcon() const { return pointerOnIcon_; }
  CTextElement* GetLabel() const { return label_.Get(); }
  CTreeNodeLayout* GetLayout() const { return layout_; }
  CViewElement* GetChildArea() const { return childArea_; }
  // The view of the node before (after) this one among the visible nodes in tree order.
  CViewElement* PreviousVisibleNode() const;
  CViewElement* NextVisibleNode() const;
  // The node one level up, or null at the top of the tree.
  CTreeNodeContainer* FindParentNode() const;
  CVerticalListContainer* FindEnclosingList() const;

 protected:
  ~CTreeNodeContainer() override;

 private:
  void SetChildrenShown(bool shown);
  void RevealInList(const CVerticalListContainer* list, UINT32 edge) const;
  void PageUp();
  void PageDown();
  void CheckFirstVisibleRow();
  void RecordFocusedChild();
  void FreeLabelText();

  CViewElement* childArea_ = nullptr;
  CTreeNodeLayout* layout_ = nullptr;  // owned by the child area
  CHAR16* labelText_ = nullptr;        // owned; shown by the label
  INT32 lastExtent_ = -1;
  // Held past its view, which dies with the child area before this node is destroyed.
  Ref<CTextElement> label_;
  bool expandable_ = false;
  bool expanded_ = false;
  UINT16 collapsedArrow_ = 0;
  UINT16 expandedArrow_ = 0;
  UINT16 hoverIcon_ = 0;
  UINT16 hoverIconPointed_ = 0;
  bool hiddenByState_ = false;
  bool pointerOnIcon_ = false;
};
