#include "gui/toolkit/page_node.h"

#include <vector>

#include "core/forms/records.h"
#include "core/support/pool.h"
#include "gui/toolkit/control_mirror.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/page_events.h"
#include "gui/toolkit/page_services.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/time_base.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/toolkit/view_timer.h"

PAGE_NODE* gUiCurrentFrame = nullptr;
PAGE_NODE* gUiCurrentTab = nullptr;
void* gUiCurrentItem = nullptr;
PAGE_NODE* gUiLastShownTree = nullptr;
void* gUiLastShownData = nullptr;
UINT8 gUiPageIsNew = 0;
UINT8 gUiRebuildRequest = 0;
void* gUiRebuildFocusItem = nullptr;

namespace {

// The page timer ticks once a second for the page on screen.
constexpr INT32 kPageTimerTicks = 10;

// A page view carries the low 32 bits of its tree's data as its id, for views that search by
// id; a page is found again by the whole pointer, kept here beside the view.
struct PAGE_VIEW_KEY {
  const CViewElement* View;
  const void* Data;
};

std::vector<PAGE_VIEW_KEY>& PageViewKeys() {
  static auto* keys = new std::vector<PAGE_VIEW_KEY>();
  return *keys;
}

void ForgetPageView(CViewElement* view) {
  auto& keys = PageViewKeys();
  std::erase_if(keys, [&](const PAGE_VIEW_KEY& key) { return key.View == view; });
}

void SetPageViewKey(CViewElement* view, const void* data) {
  RegisterViewForgetter(ForgetPageView);
  view->SetId(static_cast<UINT32>(reinterpret_cast<UINTN>(data)));
  for (PAGE_VIEW_KEY& key : PageViewKeys()) {
    if (key.View == view) {
      key.Data = data;
      return;
    }
  }
  PageViewKeys().push_back(PAGE_VIEW_KEY{view, data});
}

bool IsPageView(const CViewElement* view, const void* data) {
  for (const PAGE_VIEW_KEY& key : PageViewKeys()) {
    if (key.View == view) return key.Data == data;
  }
  return false;
}

bool IsPageWidget(UINT32 type) {
  return type == WIDGET_PAGE_CONTAINER || type == WIDGET_SLIDING_PAGE || type == WIDGET_SETUP_PAGE;
}

UINT32 PageTimerHandle = kNoTimerHandle;

// Where the node's widget goes: the page root for a root node, else into its parent's widget.
CViewElement* ParentViewFor(const PAGE_NODE* node) {
  const PAGE_NODE* parent = node->Parent;
  if (parent == nullptr) return GetRootViewHolder()->GetView();
  if (parent->WidgetType == WIDGET_VIEW) return parent->BareView;
  return parent->Widget != nullptr ? parent->Widget->GetClientContainer() : nullptr;
}

void CreateNodeWidget(PAGE_NODE* node) {
  if (node->Widget != nullptr || node->BareView != nullptr) return;
  if (node->WidgetType == WIDGET_VIEW) {
    node->BareView = new CViewElement();
    node->BareView->SetWidth(gScreenWidth);
    node->BareView->SetHeight(gScreenHeight);
    return;
  }
  CViewElement* parent = ParentViewFor(node);
  if (parent == nullptr) return;
  node->Widget = WidgetFactoryCreate(node, parent);
  if (node->Widget != nullptr && IsPageWidget(node->WidgetType)) SetPageViewKey(node->Widget->GetView(), node->Data);
}

const SETUP_CONTROL* DescriptorControl(const UI_CONTROL_DESC* descriptor) {
  return static_cast<const SETUP_CONTROL*>(descriptor->Target);
}

bool IsFocusableItemWidget(UINT32 type) {
  switch (type) {
    case WIDGET_TEXT_BUTTON:
    case WIDGET_TWO_WAY_TOGGLE:
    case WIDGET_OPTION_LIST:
    case WIDGET_EDIT_BOX:
    case WIDGET_DROP_DOWN:
    case WIDGET_PAGE_OPTION_ROW:
    case WIDGET_CLOCK_DISPLAY:
    case WIDGET_IMAGE_BUTTON:
    case WIDGET_VALUE_ITEM:
    case WIDGET_TREE_NODE: return true;
    default: return false;
  }
}

bool IsFocusableSetupNode(const UI_CONTROL_DESC* descriptor) {
  const SETUP_CONTROL* control = DescriptorControl(descriptor);
  switch (descriptor->TypeId) {
    case UI_TYPE_PROMPT: {
      if (control == nullptr || (control->Flags & CF_READ_ONLY) != 0) return false;
      const SETUP_CONTROL_TYPE type = ControlType(*control);
      return type == CTRL_SUBMENU || type == CTRL_PASSWORD || type == CTRL_ACTION;
    }
    case UI_TYPE_VALUE: {
      if (control == nullptr || (control->Flags & CF_READ_ONLY) != 0) return false;
      // Date and time values stay focusable: their pickers open from the focused value.
      const SETUP_CONTROL_TYPE type = ControlType(*control);
      return type != CTRL_TEXT && type != CTRL_SUBTITLE && type != CTRL_ACTION;
    }
    case UI_TYPE_PLAIN_ITEM: return true;
    default: return false;
  }
}

bool IsFocusableNode(const PAGE_NODE* node) {
  switch (PageNodeDataKind(node)) {
    case UI_DESC_ITEM: {
      const auto* item = static_cast<const UI_ITEM_DESC*>(node->Data);
      return IsFocusableItemWidget(node->WidgetType) && item->TypeId != kUiItemUnfocusableA &&
             item->TypeId != kUiItemUnfocusableB;
    }
    case UI_DESC_CONTROL: return IsFocusableSetupNode(static_cast<const UI_CONTROL_DESC*>(node->Data));
    default: return false;
  }
}

// Rebuilds the node's widgets from scratch: the old ones leave the view tree.
void RebuildNodeWidgets(PAGE_NODE* node) {
  if (gUiPageIsNew == 0) GetInputManager().ClearFocus();
  GetInputManager().ClearHover();
  PageNodeDestroyWidgets(node);
  PageNodeCreateWidgets(node);
  PageNodeApplyPass(node, PASS_ATTRIBUTES);
  PageNodeApplyPass(node, PASS_VALUES);
}

void RefreshNode(PAGE_NODE* node) {
  switch (node->DirtyLevel) {
    case DIRTY_REBUILD:
      RebuildNodeWidgets(node);
      node->DirtyLevel = DIRTY_CLEAN;
      return;  // the rebuild bound the whole subtree
    case DIRTY_STATE: PageNodeApplyState(node); break;
    case DIRTY_TEXT:
      PageNodeApplyText(node);
      PageNodeApplyState(node);
      break;
    case DIRTY_VALUES: PageNodeApplyValues(node); break;
    case DIRTY_CLEAN:
      if (gUiPageIsNew != 0 && node->Widget != nullptr) node->Widget->UpdateFocusRegistration();
      break;
    default: break;
  }
  node->DirtyLevel = DIRTY_CLEAN;
  for (PAGE_NODE* child = node->FirstChild; child != nullptr; child = child->Next) RefreshNode(child);
}

CViewElement* FindShownPage(const PAGE_NODE* tree) {
  CViewElement* root = GetRootViewHolder()->GetView();
  if (root == nullptr) return nullptr;
  for (CViewElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (IsPageView(child, tree->Data)) return child;
  }
  return nullptr;
}

void HideTooltip() {
  CUiObject* tooltip = GetRootViewHolder()->TooltipBox;
  CViewElement* view = tooltip != nullptr ? tooltip->GetView() : nullptr;
  if (view == nullptr) return;
  view->SendToBack();
  view->Invalidate();
}

// One view timer follows the page on screen.
void FollowWithPageTimer(PAGE_NODE* tree) {
  CViewElement* view = PageNodeView(tree);
  if (view == nullptr) return;
  CViewTimerService* timers = GetViewTimerService(TimeNowMs());
  if (PageTimerHandle == kNoTimerHandle || !timers->ViewTimer(PageTimerHandle).Active) {
    PageTimerHandle = timers->AddViewTimer(view, kPageTimerTicks, 0);
  } else if (tree != gUiLastShownTree || timers->ViewTimer(PageTimerHandle).View != view) {
    timers->SetTimerView(PageTimerHandle, view);
  }
}

// The keyboard stays up over its own pages, goes away for any other, and comes up for its
// pages while keyboard mode is on.
void UpdateOnScreenKeyboard(const PAGE_NODE* tree) {
  const bool keyboardPage = VkbIsKeyboardPage(tree);
  if (VkbIsShowing()) {
    if (!keyboardPage) VkbToggle();
    return;
  }
  if (!VkbKeyboardModeOn()) return;
  if (keyboardPage) {
    VkbToggle();
  } else if (CViewElement* window = VkbWindowView()) {
    window->BringToFront();
  }
}

void FreeNode(PAGE_NODE* node) {
  if (PageNodeDataKind(node) == UI_DESC_CONTROL && static_cast<UI_CONTROL_DESC*>(node->Data)->TypeId == UI_TYPE_PANEL)
    FreePool(node->Data);
  FreePropertyList(&node->Attributes);
  if (node->BareView != nullptr) node->BareView->Release();
  // The navigation state must not point at a freed node.
  for (PAGE_NODE** kept : {&gUiLastShownTree, &gUiCurrentFrame, &gUiCurrentTab}) {
    if (*kept == node) *kept = nullptr;
  }
  FreePool(node);
}

void FreeSubtree(PAGE_NODE* tree);

}  // namespace

UINT32 PageNodeDataKind(const PAGE_NODE* node) {
  if (node == nullptr || node->Data == nullptr || node->Data == NoBindingData()) return 0;
  return *static_cast<const UINT32*>(node->Data);
}

CViewElement* PageNodeView(const PAGE_NODE* node) {
  if (node == nullptr) return nullptr;
  if (node->Widget != nullptr) return node->Widget->GetView();
  return node->BareView;
}

PAGE_NODE* PageNodeNew() { return static_cast<PAGE_NODE*>(PoolAllocZeroed(sizeof(PAGE_NODE))); }

PAGE_NODE* PageNodeAppendChild(PAGE_NODE* parent, PAGE_NODE* child) {
  if (parent == nullptr || child == nullptr) return nullptr;
  PAGE_NODE* last = parent->FirstChild;
  while (last != nullptr && last->Next != nullptr) last = last->Next;
  child->Parent = parent;
  child->Next = nullptr;
  child->Previous = last;
  if (last == nullptr)
    parent->FirstChild = child;
  else
    last->Next = child;
  return last;
}

void PageNodeRemoveChild(PAGE_NODE* parent, PAGE_NODE* child) {
  if (parent == nullptr || child == nullptr || child->Parent != parent) return;
  if (parent->FirstChild == child) parent->FirstChild = child->Previous != nullptr ? child->Previous : child->Next;
  if (child->Previous != nullptr) child->Previous->Next = child->Next;
  if (child->Next != nullptr) child->Next->Previous = child->Previous;
  child->Parent = child->Next = child->Previous = nullptr;
}

PAGE_NODE* PageNodeFindById(PAGE_NODE* tree, UINT32 id) {
  if (tree == nullptr) return nullptr;
  for (PAGE_NODE* child = tree->FirstChild; child != nullptr; child = child->Next) {
    if (child->NodeId == id) return child;
    if (PAGE_NODE* found = PageNodeFindById(child, id)) return found;
  }
  return nullptr;
}

PAGE_NODE* PageNodeFindByData(void* data, PAGE_NODE* tree) {
  if (tree == nullptr) return nullptr;
  if (tree->Data == data) return tree;
  for (PAGE_NODE* child = tree->FirstChild; child != nullptr; child = child->Next) {
    if (PAGE_NODE* found = PageNodeFindByData(data, child)) return found;
  }
  return nullptr;
}

void PageNodeCreateWidgets(PAGE_NODE* tree) { PageNodeForEachPreOrder(tree, CreateNodeWidget); }

void PageNodeApplyPass(PAGE_NODE* tree, UINT32 pass) {
  PageNodeForEachPreOrder(tree, [pass](PAGE_NODE* node) {
    if (node->WidgetType == WIDGET_VIEW) return;
    if (pass == PASS_ATTRIBUTES) PageNodeApplyAttributes(node);
    if (pass == PASS_VALUES) PageNodeApplyValues(node);
  });
}

void PageNodeApplyAttributes(PAGE_NODE* node) {
  CControl* widget = node->Widget;
  if (widget == nullptr) return;
  widget->SetBindingData(node->Data);
  if (node->Attributes != nullptr) widget->ApplyAttributes(node->Attributes);
  if (node->CallbackFlag != 0 || (PageNodeDataKind(node) == UI_DESC_CONTROL && node->WidgetType == WIDGET_VALUE_TEXT))
    widget->SetCallback(UiOnPageEvent);
}

void PageNodeApplyValues(PAGE_NODE* node) {
  CControl* widget = node->Widget;
  if (widget == nullptr) return;
  if (node->ValueKind != 0) {
    void* descriptor = nullptr;
    if (PageNodeBuildValueDescriptor(node, &descriptor) != EFI_SUCCESS) descriptor = nullptr;
    widget->SetValueKind(node->ValueKind);
    widget->SetValueDescriptor(descriptor);
  }
  PageNodeApplyText(node);
  PageNodeApplyFocusable(node);
  PageNodeApplyState(node);
}

// Every value type binds the node's content as it comes, whatever its form: a live monitor
// value (type 117) is a text like any other.
void PageNodeApplyText(PAGE_NODE* node) {
  if (node->ValueType == 0 || PageNodeDataKind(node) == 0) return;
  void* content = nullptr;
  UINTN length = 0;
  if (PageNodeGetContent(node->Data, &content, &length) != EFI_SUCCESS) return;
  if (node->Widget == nullptr) {
    FreePool(content);
    return;
  }
  node->Widget->SetValueType(node->ValueType);
  node->Widget->Bind(content, length);
}

void PageNodeApplyFocusable(PAGE_NODE* node) {
  if (node->Widget != nullptr) node->Widget->SetFocusable(IsFocusableNode(node));
}

void PageNodeApplyState(PAGE_NODE* node) {
  const UINT32 kind = PageNodeDataKind(node);
  const CONTROL_STATE state = kind != 0 ? UiControlState(node->Data) : CONTROL_NORMAL;
  if (kind == UI_DESC_CONTROL) static_cast<UI_CONTROL_DESC*>(node->Data)->State = static_cast<UINT8>(state);
  if (node->Widget == nullptr) return;
  node->Widget->SetState(state);
  node->Widget->UpdateFocusRegistration();
}

void PageNodeRefresh(PAGE_NODE* tree) {
  if (tree != nullptr) RefreshNode(tree);
}

void PageNodeDestroyWidgets(PAGE_NODE* tree) {
  if (tree == nullptr) return;
  CViewElement* view = PageNodeView(tree);
  if (view != nullptr && tree->Widget != nullptr && view->GetParent() != nullptr) view->GetParent()->RemoveChild(view);
  PageNodeForEachPreOrder(tree, [](PAGE_NODE* node) {
    node->Widget = nullptr;
    if (node->BareView != nullptr) node->BareView->Release();
    node->BareView = nullptr;
  });
}

void UiShowPage(PAGE_NODE* tree, void* focusItemData) {
  if (tree == nullptr) return;
  HideTooltip();
  gUiPageIsNew = 0;

  CViewElement* shown = FindShownPage(tree);
  if (shown == nullptr) {
    PageNodeCreateWidgets(tree);
    PageNodeApplyPass(tree, PASS_ATTRIBUTES);
    gUiPageIsNew = 1;
  } else {
    shown->BringToFront();
    gUiPageIsNew = tree->Data != gUiLastShownData ? 1 : 0;
  }
  if (gUiPageIsNew != 0) {
    GetInputManager().ReleasePointerCaptures();
    GetInputManager().ClearFocus();
  }

  PageNodeRefresh(tree);
  FollowWithPageTimer(tree);
  if (focusItemData != nullptr) {
    PAGE_NODE* focus = PageNodeFindByData(focusItemData, tree);
    if (focus != nullptr && focus->Widget != nullptr) GetInputManager().SetFocus(focus->Widget->GetView());
  }
  GetInputManager().EnsureFocus();

  CViewElement* view = PageNodeView(tree);
  if (shown != nullptr && gUiPageIsNew != 0 && view != nullptr) view->InvalidateArea();
  UpdateOnScreenKeyboard(tree);

  gUiLastShownTree = tree;
  gUiLastShownData = tree->Data;
  GetRenderManager().SetCurrentPageView(view);
  gUiPageIsNew = 0;
}

namespace {
void FreeSubtree(PAGE_NODE* tree) {
  for (PAGE_NODE* child = tree->FirstChild; child != nullptr;) {
    PAGE_NODE* next = child->Next;
    FreeSubtree(child);
    child = next;
  }
  FreeNode(tree);
}
}  // namespace

// The widgets go first: they point at the descriptors and attribute lists freed here.
void PageNodeFreeTree(PAGE_NODE* tree) {
  if (tree == nullptr) return;
  if (tree->Parent != nullptr) PageNodeRemoveChild(tree->Parent, tree);
  PageNodeDestroyWidgets(tree);
  FreeSubtree(tree);
}

EFI_STATUS PageTemplateRemoveItems(PAGE_ITEM_TEMPLATE* items, UINT32* count, const UINT32* ids, UINT32 idCount) {
  if (items == nullptr || count == nullptr || *count == 0) return EFI_UNSUPPORTED;
  const UINT32 capacity = *count;
  UINT32 used = 0;
  while (used < capacity && items[used].ItemId != 0) ++used;
  for (UINT32 n = 0; ids != nullptr && n < idCount; ++n) {
    // Zero ids end the table and are never removed.
    if (ids[n] == 0) continue;
    UINT32 kept = 0;
    for (UINT32 i = 0; i < used; ++i) {
      if (items[i].ItemId != ids[n]) items[kept++] = items[i];
    }
    for (UINT32 i = kept; i < used; ++i) items[i] = PAGE_ITEM_TEMPLATE{};
    used = kept;
  }
  *count = used < capacity ? used + 1 : capacity;
  return EFI_SUCCESS;
}
