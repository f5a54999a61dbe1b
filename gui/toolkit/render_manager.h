// The render manager's face toward the views: the root view that bounds the screen, the page
// view that is shown, the areas of the screen that must be composed again, and whether a
// repaint pass is due. Rendering and composing the tree onto the screen build on this.
#pragma once

#include <vector>

#include "gui/toolkit/view_element.h"

// The most dirty areas kept apart; past it the whole screen is dirty.
constexpr UINT32 kMaxDirtyRects = 40;

class CRenderManager {
 public:
  CViewElement* GetRootView() const { return rootView_; }
  void SetRootView(CViewElement* view) { rootView_ = view; }
  // The view that UiShowPage showed last; keys go to it when nothing holds the focus.
  CViewElement* GetCurrentPageView() const { return currentPageView_; }
  void SetCurrentPageView(CViewElement* view) { currentPageView_ = view; }

  // The view's current on-screen area, grown by its overhang when that is enabled.
  void AddDirtyRect(const CViewElement* view);
  void AddDirtyArea(const UI_RECT& area);
  // The view repaints its content at the next pass.
  void RequestRepaint(CViewElement* view);
  bool IsRepaintRequested() const { return repaintRequested_; }
  const std::vector<UI_RECT>& DirtyRects() const { return dirtyRects_; }
  // The pass has composed the dirty areas.
  void ClearDirty();

  // Drops every pointer to a view that is being destroyed.
  void ForgetView(const CViewElement* view);

 private:
  void MarkWholeScreenDirty();

  CViewElement* rootView_ = nullptr;
  CViewElement* currentPageView_ = nullptr;
  std::vector<UI_RECT> dirtyRects_;
  bool wholeScreenDirty_ = false;
  bool repaintRequested_ = false;
};

CRenderManager& GetRenderManager();
