#include "gui/widgets/tree_node_container.h"

#include <algorithm>

#include "SkCanvas.h"
#include "SkPaint.h"
#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/tree_node_layout.h"
#include "gui/widgets/vertical_list_container.h"
#include "gui/widgets/widget_values.h"

const UI_CLASS_DESCRIPTOR kTreeNodeContainerClass = {u"CTreeNodeContainer"};

namespace {

constexpr float kLabelFontSize = 20.0f;
constexpr UINT32 kLabelColor = 0xFFFFFFFF;
// The hover icon's zone and its place: right of the label, near the header's right end.
constexpr INT32 kIconZoneLeft = 15;
constexpr INT32 kIconZoneRight = 5;
constexpr INT32 kIconZoneTop = 7;
constexpr INT32 kIconZoneBottom = 21;
constexpr INT32 kIconRightMargin = 5;
constexpr INT32 kHeaderMiddle = 11;
// The activation square at the right end of the header.
constexpr INT32 kActivateSquare = 23;
constexpr UINT32 kSelectParameter = 0;

CTreeNodeContainer* AsTreeNode(const CViewElement* view) {
  CUiObject* owner = view != nullptr ? view->GetOwner() : nullptr;
  return owner != nullptr && owner->IsClass(&kTreeNodeContainerClass) ? static_cast<CTreeNodeContainer*>(owner)
                                                                      : nullptr;
}

// A view that up and down may stop at: a shown node, not hidden by its state.
bool IsWalkable(const CViewElement* view) {
  const CTreeNodeContainer* node = AsTreeNode(view);
  return node != nullptr && view->GetHeight() != 0 && view->GetVisible() && !node->IsHiddenByState();
}

bool ShowsChildren(const CTreeNodeContainer* node) {
  return !node->IsHiddenByState() && node->IsExpanded() && node->IsExpandable() && node->GetLayout()->ChildCount() > 0;
}

// Back from start (itself included): the last walkable node, descending into expanded ones.
CViewElement* LastWalkableFrom(CViewElement* start) {
  for (CViewElement* view = start; view != nullptr; view = view->GetPrevSibling()) {
    if (!IsWalkable(view)) continue;
    const CTreeNodeContainer* node = AsTreeNode(view);
    if (ShowsChildren(node)) {
      const CTreeNodeLayout* layout = node->GetLayout();
      CViewElement* deeper = LastWalkableFrom(layout->TrackedChild(layout->TrackedCount() - 1));
      if (deeper != nullptr) return deeper;
    }
    return view;
  }
  return nullptr;
}

CViewElement* FirstWalkableFrom(CViewElement* start) {
  for (CViewElement* view = start; view != nullptr; view = view->GetNextSibling()) {
    if (IsWalkable(view)) return view;
  }
  return nullptr;
}

void DrawImage(SkCanvas* canvas, const EFI_GUID* source, UINT16 id, INT32 left, bool fromRight, INT32 width) {
  if (id == 0) return;
  const SkBitmap* image = GetImageCache()->GetByResource(source, id);
  if (image == nullptr) return;
  const INT32 x = fromRight ? width - image->width() - left : left;
  const INT32 top = kHeaderMiddle - image->height() / 2;  // centred on the header, truncated
  canvas->drawBitmap(*image, static_cast<SkScalar>(x), static_cast<SkScalar>(top));
}

// Sizes the node to its child area whenever the area lays out or changes.
class CTreeNodeHeightListener final : public CEventListenerNode {
 public:
  explicit CTreeNodeHeightListener(CTreeNodeContainer* node) : node_(node) {}

 private:
  void Update() override { node_->OnHeightChanged(); }
  CTreeNodeContainer* node_;
};

}  // namespace

CTreeNodeContainer::CTreeNodeContainer(CViewElement* parent) : CControl(parent) {
  SetClassDescriptor(&kTreeNodeContainerClass);
  GetClientView()->SetClipChildren(true);
  childArea_ = new CViewElement(GetClientView());
  layout_ = CTreeNodeLayout::Create();
  childArea_->SetLayout(layout_);
  layout_->Release();
  auto* label = new CTextElement(childArea_);
  label_ = Ref<CTextElement>(label);
  label->Release();  // its view and this node keep it
  label_->FontSize = static_cast<INT32>(gUiScaleY * kLabelFontSize);
  label_->GetView()->SetForegroundColor(kLabelColor);
  label_->GetView()->SetAutoWidth(true);
}

CTreeNodeContainer::~CTreeNodeContainer() { FreeLabelText(); }

void CTreeNodeContainer::FreeLabelText() {
  // The label must never show a freed text.
  if (label_ && label_->GetView() != nullptr) label_->SetText(nullptr, 0);
  FreePoolAndClear(&labelText_);
}

void CTreeNodeContainer::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  CViewElement* labelView = label_->GetView();
  label_->HorizontalPlacement = static_cast<INT32>(WidgetValueK);
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    switch (attribute->Id) {
      case ATTR_LABEL_VERTICAL_ALIGN: label_->VerticalPlacement = attribute->ValueAs<UINT8>(); break;
      case ATTR_LABEL_AUTO_SIZE: labelView->SetAutoSize(attribute->ValueAs<UINT8>() != 0); break;
      case ATTR_LABEL_X: labelView->SetX(attribute->ValueAs<INT32>()); break;
      case ATTR_EXPANDABLE: expandable_ = attribute->ValueAs<UINT8>() != 0; break;
      case ATTR_EXPANDED_ARROW: expandedArrow_ = attribute->ValueAs<UINT16>(); break;
      case ATTR_COLLAPSED_ARROW: collapsedArrow_ = attribute->ValueAs<UINT16>(); break;
      case ATTR_HOVER_ICON: hoverIcon_ = attribute->ValueAs<UINT16>(); break;
      case ATTR_HOVER_ICON_POINTED: hoverIconPointed_ = attribute->ValueAs<UINT16>(); break;
      default: break;
    }
  }
  label_->FontKey = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B));
  // The style table scaled the font size already.
  if (WidgetValueJ != 0) {
    label_->FontSize = static_cast<INT32>(WidgetValueJ);
    labelView->SetHeight(kHeaderHeight);
  }
  layout_->SetParam1(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_1], gUiScaleX));
  layout_->SetParam2(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_2], gUiScaleY));
  layout_->SetParam3(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_3], gUiScaleX));
  layout_->SetParam4(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_4], gUiScaleY));
  childArea_->RequestLayout();
  if (GetView()->GetAutoHeight()) {
    childArea_->SetAutoHeight(true);
    auto* listener = new CTreeNodeHeightListener(this);
    childArea_->AddListener(listener, VIEW_EVENT_LAYOUT_REQUESTED);
    listener->Release();
    OnHeightChanged();
  } else {
    GetClientView()->SetHeight(GetView()->GetHeight());
    childArea_->SetHeight(GetView()->GetHeight());
  }
}

void CTreeNodeContainer::Bind(void* value, UINTN length) {
  FreeLabelText();
  CControl::Bind(value, length);
  if (value == nullptr) return;
  BoundValueToText(value, &labelText_, GetValueType(), 0);
  if (labelText_ == nullptr) return;
  UINT32 characters = 0;
  while (labelText_[characters] != 0) ++characters;
  label_->SetText(labelText_, characters);
}

// Expanding -------------------------------------------------------------------------------------

void CTreeNodeContainer::SetChildrenShown(bool shown) {
  CViewElement* first = childArea_->GetFirstChild();
  for (CViewElement* child = first != nullptr ? first->GetNextSibling() : nullptr; child != nullptr;
       child = child->GetNextSibling()) {
    const CTreeNodeContainer* node = AsTreeNode(child);
    if (node != nullptr && node->IsHiddenByState()) continue;
    child->SetHitTestable(shown);
    child->SetExcludeFromLayout(!shown);
    child->SetVisible(shown);
  }
  expanded_ = shown;
}

void CTreeNodeContainer::Collapse() { SetChildrenShown(false); }
void CTreeNodeContainer::Expand() { SetChildrenShown(true); }

void CTreeNodeContainer::SetState(INT32 state) {
  CControl::SetState(state);
  CViewElement* own = GetView();
  const bool shown = state == CONTROL_NORMAL && FindParentNode() == nullptr;
  hiddenByState_ = state != CONTROL_NORMAL;
  // Inside a parent the node waits for the parent to expand.
  own->SetVisible(shown);
  own->SetHitTestable(shown);
  own->SetExcludeFromLayout(!shown);
  expanded_ = false;
}

// Tree walks --------------------------------------------------------------------------------------

CTreeNodeContainer* CTreeNodeContainer::FindParentNode() const {
  for (CViewElement* view = GetView()->GetParent(); view != nullptr; view = view->GetParent()) {
    if (CTreeNodeContainer* node = AsTreeNode(view)) return node;
  }
  return nullptr;
}

CVerticalListContainer* CTreeNodeContainer::FindEnclosingList() const {
  for (CViewElement* view = GetView()->GetParent(); view != nullptr; view = view->GetParent()) {
    CUiObject* owner = view->GetOwner();
    if (owner != nullptr && owner->IsClass(&kVerticalListContainerClass))
      return static_cast<CVerticalListContainer*>(owner);
  }
  return nullptr;
}

CViewElement* CTreeNodeContainer::PreviousVisibleNode() const {
  if (CViewElement* found = LastWalkableFrom(GetView()->GetPrevSibling())) return found;
  const CTreeNodeContainer* parent = FindParentNode();
  return parent != nullptr ? parent->GetView() : nullptr;
}

CViewElement* CTreeNodeContainer::NextVisibleNode() const {
  if (ShowsChildren(this)) {
    if (CViewElement* found = FirstWalkableFrom(layout_->TrackedChild(0))) return found;
  }
  for (const CTreeNodeContainer* node = this; node != nullptr; node = node->FindParentNode()) {
    if (CViewElement* found = FirstWalkableFrom(node->GetView()->GetNextSibling())) return found;
  }
  return nullptr;
}

// Page moves step the focus node by node, so that each step reveals its node, until the list
// moved by a page.
void CTreeNodeContainer::PageUp() {
  CVerticalListContainer* list = FindEnclosingList();
  if (list == nullptr) return;
  CViewElement* content = list->GetContentView();
  const INT32 start = content->GetY();
  const INT32 amount = std::min(-start, list->GetClientView()->GetHeight());
  if (start == 0 || amount == 0) return;
  for (CViewElement* current = GetView(); content->GetY() < start + amount;) {
    const CTreeNodeContainer* node = AsTreeNode(current);
    CViewElement* previous = node != nullptr ? node->PreviousVisibleNode() : nullptr;
    if (previous == nullptr) return;
    GetInputManager().SetFocus(previous);
    current = previous;
    GetDirtyObjectList().Flush();
  }
}

void CTreeNodeContainer::PageDown() {
  CVerticalListContainer* list = FindEnclosingList();
  if (list == nullptr) return;
  CViewElement* content = list->GetContentView();
  const CViewElement* client = list->GetClientView();
  const INT32 start = content->GetY();
  const INT32 remaining = content->GetHeight() + start - client->GetHeight();
  if (remaining <= 0) return;
  const INT32 amount = std::min(remaining, client->GetHeight());
  for (CViewElement* current = GetView(); content->GetY() > start - amount;) {
    const CTreeNodeContainer* node = AsTreeNode(current);
    CViewElement* next = node != nullptr ? node->NextVisibleNode() : nullptr;
    if (next == nullptr) return;
    GetInputManager().SetFocus(next);
    current = next;
    GetDirtyObjectList().Flush();
  }
}

// Actions and notifications ------------------------------------------------------------------------

void CTreeNodeContainer::Activate() {
  void* data = GetBindingData();
  if (GetCallback() == nullptr || data == nullptr || data == NoBindingData() || !GetView()->GetFocusable()) return;
  UINT32 parameter = kSelectParameter;
  WIDGET_EVENT event{ACTION_SELECT};
  InvokeCallback(&event, &parameter);
}

bool CTreeNodeContainer::OnAction(UINT32 action) {
  Ref<CUiObject> hold(this);
  switch (action) {
    case ACTION_LEFT:
    case ACTION_RIGHT:
      if (!expandable_) return CControl::OnAction(action);
      SetChildrenShown(action == ACTION_RIGHT);
      GetView()->Invalidate();
      return true;
    case ACTION_UP:
      if (CViewElement* previous = PreviousVisibleNode()) GetInputManager().SetFocus(previous);
      return true;
    case ACTION_DOWN:
      if (CViewElement* next = NextVisibleNode()) GetInputManager().SetFocus(next);
      return true;
    case ACTION_PAGE_UP: PageUp(); return true;
    case ACTION_PAGE_DOWN: PageDown(); return true;
    case ACTION_NEXT: GetView()->NotifyAncestors(NOTIFY_MOVE_NEXT); return true;
    case ACTION_SELECT:
      if (GetCallback() != nullptr) Activate();
      return true;
    default: return false;
  }
}

// A node on the list's first visible row shows its header before it changes size, so the
// change happens in sight.
void CTreeNodeContainer::CheckFirstVisibleRow() {
  CVerticalListContainer* list = FindEnclosingList();
  if (list == nullptr) return;
  CViewElement* content = list->GetContentView();
  CViewElement* first = content->GetFirstChild();
  while (first != nullptr && !first->GetVisible()) first = first->GetNextSibling();
  if (first != nullptr && first == GetView()) first->OnFocusGained();
}

void CTreeNodeContainer::RecordFocusedChild() {
  for (INT32 i = 0; i < layout_->ChildCount(); ++i) {
    if (layout_->TrackedChild(static_cast<UINT32>(i)) == gFocusedView) layout_->SetFocusedChildIndex(i);
  }
  CViewElement* own = GetView();
  own->SetDefaultChild(gFocusedView);
  gFocusedView = own;
  own->NotifyAncestors(NOTIFY_FOCUS_GAINED);
}

void CTreeNodeContainer::OnNotify(UINT32 code) {
  Ref<CUiObject> hold(this);
  CViewElement* own = GetView();
  switch (code) {
    case NOTIFY_REORDER:
      if (CViewElement* parent = own->GetParent(); parent != nullptr && parent->GetLayout() != nullptr) {
        parent->GetLayout()->ApplyChildOrder(parent);
        own->NotifyAncestors(NOTIFY_REORDER);
      }
      return;
    case NOTIFY_MOVE_UP: OnAction(ACTION_UP); return;
    case NOTIFY_MOVE_DOWN: OnAction(ACTION_DOWN); return;
    case NOTIFY_REVEAL_FOCUSED:
    case NOTIFY_MOVE_NEXT: own->NotifyAncestors(code); return;
    case NOTIFY_COLLAPSE:
    case NOTIFY_EXPAND:
      CheckFirstVisibleRow();
      SetChildrenShown(code == NOTIFY_EXPAND);
      own->Invalidate();
      return;
    case NOTIFY_FOCUS_GAINED: RecordFocusedChild(); return;
    default: return;
  }
}

// Focus and pointer ------------------------------------------------------------------------------

void CTreeNodeContainer::RevealInList(const CVerticalListContainer* list, UINT32 edge) const {
  CViewElement* content = list->GetContentView();
  const CViewElement* client = list->GetClientView();
  const INT32 top = GetView()->GetAbsoluteY();
  if (edge == SCROLL_EDGE_LEADING)
    content->SetY(content->GetY() - top + client->GetAbsoluteY());
  else
    content->SetY(content->GetY() - top - kHeaderHeight + client->GetHeight() + client->GetAbsoluteY());
}

void CTreeNodeContainer::OnFocusGained() {
  Ref<CUiObject> hold(this);
  CControl::OnFocusGained();
  if (CVerticalListContainer* list = FindEnclosingList()) {
    const CViewElement* client = list->GetClientView();
    const INT32 top = GetView()->GetAbsoluteY();
    if (top + kHeaderHeight > client->GetAbsoluteY() + client->GetHeight())
      RevealInList(list, SCROLL_EDGE_TRAILING);
    else if (top < client->GetAbsoluteY())
      RevealInList(list, SCROLL_EDGE_LEADING);
  }
  GetView()->Invalidate();
}

void CTreeNodeContainer::OnFocusLost() {
  CControl::OnFocusLost();
  GetView()->Invalidate();
}

void CTreeNodeContainer::OnClick(INT32 x, INT32 y, UINT32, CViewElement*) {
  const INT32 width = GetClientView()->GetWidth();
  if (x <= kArrowZone) {
    if (expandable_) SetChildrenShown(!expanded_);
    GetView()->Invalidate();
    return;
  }
  if (x > width - kActivateSquare && x <= width && y >= 1 && y <= kActivateSquare && GetCallback() != nullptr)
    Activate();
}

void CTreeNodeContainer::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL) return;
  const INT32 width = GetClientView()->GetWidth();
  const bool onIcon =
      x > width - kIconZoneLeft && x <= width - kIconZoneRight && y >= kIconZoneTop && y <= kIconZoneBottom;
  if (onIcon != pointerOnIcon_) {
    pointerOnIcon_ = onIcon;
  } else if (GetHover()) {
    return;
  }
  CControl::OnPointerEnter(x, y, buttons, hit);
  GetView()->Invalidate();
}

void CTreeNodeContainer::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL) return;
  pointerOnIcon_ = false;
  CControl::OnPointerLeave(x, y, buttons, hit);
  GetView()->Invalidate();
}

// Painting and sizes -----------------------------------------------------------------------------

void CTreeNodeContainer::Paint(SkCanvas* canvas) {
  CUiElement::Paint(canvas);
  if (canvas == nullptr) return;
  const INT32 width = GetClientView()->GetWidth();
  const UINT32 highlight = GetFocused() ? kFocusHighlight : GetHover() ? kHoverHighlight : 0;
  if (highlight != 0) {
    SkPaint paint;
    paint.setAntiAlias(false);
    paint.setColor(highlight);
    canvas->drawRect(SkRect::MakeWH(static_cast<SkScalar>(width), static_cast<SkScalar>(kHeaderHeight)), paint);
  }
  const EFI_GUID* source = ImageReference(0).Guid;
  if (GetHover() && hoverIcon_ != 0 && hoverIconPointed_ != 0)
    DrawImage(canvas, source, pointerOnIcon_ ? hoverIconPointed_ : hoverIcon_, kIconRightMargin, true, width);
  if (expandable_) DrawImage(canvas, source, expanded_ ? expandedArrow_ : collapsedArrow_, 0, false, width);
}

// A child node's box starts one arrow zone right of its parent's.
void CTreeNodeContainer::OnWidthChanged() {
  const CViewElement* parent = GetView()->GetParent();
  GetClientView()->SetWidth((parent != nullptr ? parent->GetWidth() : GetView()->GetWidth()) - kArrowZone);
  childArea_->SetWidth(GetClientView()->GetWidth());
}

void CTreeNodeContainer::OnHeightChanged() {
  if (childArea_ == nullptr) return;
  if (!childArea_->GetAutoHeight()) {
    GetClientView()->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
    childArea_->SetHeight(GetClientView()->GetHeight());
    return;
  }
  if (layout_->Extent() == lastExtent_) return;
  lastExtent_ = layout_->Extent();
  const INT32 height = lastExtent_ == -1 ? 0 : lastExtent_;
  GetClientView()->SetHeight(height);
  childArea_->SetHeight(height);
}
