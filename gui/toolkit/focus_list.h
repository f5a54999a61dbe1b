// The keyboard focus order: an ordered list of views, each enabled or not, the focused one
// among them, and the routing of key actions to the focused view and its ancestors.
//
// Controls register as they become focusable; the page code clears the list when a page is
// shown and asks for a focus. The list joins the input manager as a key listener, so each key
// reaches OnKey as an action. Views are not counted: a view that dies leaves the list.
#pragma once

#include <span>

#include "gui/toolkit/input_manager.h"

// What Navigate looks for.
enum FOCUS_QUERY : UINT32 {
  FOCUS_PREVIOUS_ENABLED = 1,  // before the focused node
  FOCUS_NEXT_ENABLED = 2,      // after the focused node
  FOCUS_FIRST = 3,             // enabled or not
  FOCUS_LAST = 4,              // enabled or not
  FOCUS_LAST_ENABLED = 5,
  FOCUS_FIRST_ENABLED = 6,
  FOCUS_FOCUSED = 7,
};

class CFocusList final : public CKeyListener {
 public:
  struct NODE {
    bool Enabled;
    CViewElement* View;
    NODE* Next;      // toward the end of the order
    NODE* Previous;  // toward the start
  };

  // Joins the input manager's key listeners.
  CFocusList();
  ~CFocusList() override;
  CFocusList(const CFocusList&) = delete;
  CFocusList& operator=(const CFocusList&) = delete;

  // The focused view (or, when it passes its keys on, the view after it) gets the action, then
  // its ancestors until one consumes it; with nothing focused, the page that is shown.
  void OnKey(UINT32 action) override;
  // A listed view only takes the new flag; a new one goes to the end of the order.
  void AddView(CViewElement* view, bool enabled) override;
  void FocusFirstEnabled() override;
  // Puts the views, whose nodes form one unbroken stretch of the order, into the given order
  // in the place of that stretch.
  void ReorderRun(std::span<CViewElement* const> views) override;
  // Links enabled nodes for the views right after the anchor.
  void InsertRun(CViewElement* anchor, std::span<CViewElement* const> views) override;
  // Unlinks the views listed right after the anchor, in order.
  void RemoveRun(CViewElement* anchor, std::span<CViewElement* const> views) override;
  void Clear() override;
  // The focused node when it is enabled; otherwise focuses the first enabled view and says so.
  NODE* GetFocusedNode();
  void EnsureFocus() override { GetFocusedNode(); }
  // Moves the focus to a listed, enabled view (again, when it holds it already).
  void SetFocus(CViewElement* view) override;
  // The view loses the focus when it holds it.
  void DropFocus(CViewElement* view);
  // Writes the view that the query names into out; out stays when there is none.
  void Navigate(UINT32 kind, CViewElement** out) override;
  void ForgetView(CViewElement* view) override;

  UINT32 ViewCount() const { return viewCount_; }
  INT32 ListenerSlot() const { return listenerSlot_; }

 private:
  NODE* Find(const CViewElement* view) const;
  void Unlink(NODE* node);
  void LinkAfter(NODE* anchor, NODE* node);
  void LinkBefore(NODE* anchor, NODE* node);
  NODE* FirstEnabledFrom(NODE* node, bool forward) const;

  NODE* last_ = nullptr;
  NODE* first_ = nullptr;
  NODE* focused_ = nullptr;
  UINT32 viewCount_ = 0;
  INT32 listenerSlot_ = -1;
};
