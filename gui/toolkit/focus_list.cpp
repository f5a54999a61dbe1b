#include "gui/toolkit/focus_list.h"

#include <vector>

#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/view_element.h"

CFocusList::CFocusList() { listenerSlot_ = GetInputManager().AddKeyListener(this); }

CFocusList::~CFocusList() {
  GetInputManager().RemoveKeyListener(this);
  for (NODE* node = first_; node != nullptr;) {
    NODE* next = node->Next;
    delete node;
    node = next;
  }
}

CFocusList::NODE* CFocusList::Find(const CViewElement* view) const {
  for (NODE* node = last_; node != nullptr; node = node->Previous) {
    if (node->View == view) return node;
  }
  return nullptr;
}

void CFocusList::Unlink(NODE* node) {
  if (node->Previous != nullptr)
    node->Previous->Next = node->Next;
  else
    first_ = node->Next;
  if (node->Next != nullptr)
    node->Next->Previous = node->Previous;
  else
    last_ = node->Previous;
  node->Next = node->Previous = nullptr;
}

void CFocusList::LinkAfter(NODE* anchor, NODE* node) {
  node->Previous = anchor;
  node->Next = anchor != nullptr ? anchor->Next : first_;
  if (node->Next != nullptr)
    node->Next->Previous = node;
  else
    last_ = node;
  if (anchor != nullptr)
    anchor->Next = node;
  else
    first_ = node;
}

void CFocusList::LinkBefore(NODE* anchor, NODE* node) { LinkAfter(anchor != nullptr ? anchor->Previous : last_, node); }

CFocusList::NODE* CFocusList::FirstEnabledFrom(NODE* node, bool forward) const {
  while (node != nullptr && !node->Enabled) node = forward ? node->Next : node->Previous;
  return node;
}

void CFocusList::OnKey(UINT32 action) {
  if (focused_ == nullptr) {
    CViewElement* page = GetRenderManager().GetCurrentPageView();
    if (page != nullptr) page->OnAction(action);
    return;
  }
  // The target may take the focused view out of the tree while it runs; the walk up starts
  // from the parent it had, held until the walk is over.
  CViewElement* focused = focused_->View;
  Ref<CViewElement> parent(focused->GetParent());
  CViewElement* target = focused;
  // A view that passes its keys on, but is last in the order, keeps them.
  if (focused->GetPassKeysToNext() && focused_->Next != nullptr) target = focused_->Next->View;
  if (target->OnAction(action)) return;
  for (Ref<CViewElement> view = parent; view; view = Ref<CViewElement>(view->GetParent())) {
    if (view->OnAction(action)) return;
  }
}

void CFocusList::AddView(CViewElement* view, bool enabled) {
  if (NODE* listed = Find(view); listed != nullptr) {
    listed->Enabled = enabled;
    return;
  }
  LinkAfter(last_, new NODE{enabled, view, nullptr, nullptr});
  ++viewCount_;
}

void CFocusList::FocusFirstEnabled() {
  NODE* node = FirstEnabledFrom(first_, true);
  if (node != nullptr) SetFocus(node->View);
}

void CFocusList::ReorderRun(std::span<CViewElement* const> views) {
  if (views.empty() || first_ == nullptr) return;
  std::vector<NODE*> nodes;
  nodes.reserve(views.size());
  for (CViewElement* view : views) {
    NODE* node = Find(view);
    if (node == nullptr) return;
    nodes.push_back(node);
  }
  // The stretch: the nodes must follow one another, in whatever order.
  NODE* start = nodes[0];
  auto inRun = [&](const NODE* node) {
    for (const NODE* listed : nodes) {
      if (listed == node) return true;
    }
    return false;
  };
  while (start->Previous != nullptr && inRun(start->Previous)) start = start->Previous;
  UINTN length = 0;
  for (NODE* node = start; node != nullptr && inRun(node); node = node->Next) ++length;
  if (length != nodes.size()) return;
  NODE* before = start->Previous;
  for (NODE* node : nodes) Unlink(node);
  for (NODE* node : nodes) {
    LinkAfter(before, node);
    before = node;
  }
}

void CFocusList::InsertRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  if (views.empty() || anchor == nullptr) return;
  NODE* after = Find(anchor);
  if (after == nullptr) return;
  for (CViewElement* view : views) {
    NODE* node = new NODE{true, view, nullptr, nullptr};
    LinkAfter(after, node);
    after = node;
  }
}

void CFocusList::RemoveRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  if (views.empty()) return;
  NODE* anchorNode = Find(anchor);
  if (anchorNode == nullptr || Find(views.back()) == nullptr) return;
  // Checked before anything changes: the views must follow the anchor directly, in order.
  NODE* const start = anchorNode->Next;
  NODE* end = start;
  for (CViewElement* view : views) {
    if (end == nullptr || end->View != view) return;
    end = end->Next;
  }
  anchorNode->Next = end;
  if (end != nullptr)
    end->Previous = anchorNode;
  else
    last_ = anchorNode;
  // The focused view hears of its loss only once the list is whole again.
  CViewElement* lostFocus = nullptr;
  for (NODE* node = start; node != end;) {
    NODE* next = node->Next;
    if (node == focused_) {
      focused_ = nullptr;
      lostFocus = node->View;
    }
    delete node;
    node = next;
  }
  if (lostFocus != nullptr) lostFocus->OnFocusLost();
}

void CFocusList::Clear() {
  if (focused_ != nullptr && !GetInputManager().IsExiting()) {
    NODE* focused = focused_;
    focused_ = nullptr;
    focused->View->OnFocusLost();
  }
  for (NODE* node = first_; node != nullptr;) {
    NODE* next = node->Next;
    delete node;
    node = next;
  }
  first_ = last_ = focused_ = nullptr;
  viewCount_ = 0;
}

CFocusList::NODE* CFocusList::GetFocusedNode() {
  if (focused_ != nullptr && focused_->Enabled) return focused_;
  FocusFirstEnabled();
  return nullptr;
}

void CFocusList::SetFocus(CViewElement* view) {
  if (view == nullptr) return;
  NODE* node = Find(view);
  if (node == nullptr || !node->Enabled) return;
  if (NODE* previous = focused_; previous != nullptr) {
    focused_ = nullptr;
    previous->View->OnFocusLost();
  }
  // The focus-lost call may have changed the list.
  node = Find(view);
  if (node == nullptr) return;
  focused_ = node;
  view->OnFocusGained();
}

void CFocusList::DropFocus(CViewElement* view) {
  if (focused_ == nullptr || focused_->View != view) return;
  focused_ = nullptr;
  view->OnFocusLost();
}

void CFocusList::Navigate(UINT32 kind, CViewElement** out) {
  NODE* found = nullptr;
  switch (kind) {
    case FOCUS_PREVIOUS_ENABLED:
      if (focused_ != nullptr) found = FirstEnabledFrom(focused_->Previous, false);
      break;
    case FOCUS_NEXT_ENABLED:
      if (focused_ != nullptr) found = FirstEnabledFrom(focused_->Next, true);
      break;
    case FOCUS_FIRST: found = first_; break;
    case FOCUS_LAST: found = last_; break;
    case FOCUS_LAST_ENABLED: found = FirstEnabledFrom(last_, false); break;
    case FOCUS_FIRST_ENABLED: found = FirstEnabledFrom(first_, true); break;
    case FOCUS_FOCUSED: found = focused_; break;
    default: break;
  }
  if (found != nullptr) *out = found->View;
}

// A dying view cannot be told that it loses the focus: it only leaves the list.
void CFocusList::ForgetView(CViewElement* view) {
  for (NODE* node = first_; node != nullptr;) {
    NODE* next = node->Next;
    if (node->View == view) {
      if (node == focused_) focused_ = nullptr;
      Unlink(node);
      delete node;
    }
    node = next;
  }
}
