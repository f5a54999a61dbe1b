#include "gui/toolkit/render_manager.h"

CRenderManager& GetRenderManager() {
  // Never destroyed: views may still die while the driver's statics go away.
  static CRenderManager* manager = new CRenderManager();
  return *manager;
}

void CRenderManager::AddDirtyRect(const CViewElement* view) {
  UI_RECT area = view->GetBounds();
  if (view->GetOverhangEnabled()) {
    const float overhang = static_cast<float>(view->GetOverhang());
    area = UI_RECT{area.Left - overhang, area.Top - overhang, area.Right + overhang, area.Bottom + overhang};
  }
  AddDirtyArea(area);
}

void CRenderManager::AddDirtyArea(const UI_RECT& area) {
  if (area.IsEmpty() || wholeScreenDirty_) return;
  if (dirtyRects_.size() == kMaxDirtyRects) {
    MarkWholeScreenDirty();
    return;
  }
  dirtyRects_.push_back(area);
}

void CRenderManager::MarkWholeScreenDirty() {
  dirtyRects_.clear();
  wholeScreenDirty_ = true;
  if (rootView_ != nullptr) dirtyRects_.push_back(rootView_->GetBounds());
}

void CRenderManager::RequestRepaint(CViewElement* view) {
  view->NotifyContentChanged();
  repaintRequested_ = true;
}

void CRenderManager::ClearDirty() {
  dirtyRects_.clear();
  wholeScreenDirty_ = false;
  repaintRequested_ = false;
}

void CRenderManager::ForgetView(const CViewElement* view) {
  if (rootView_ == view) rootView_ = nullptr;
  if (currentPageView_ == view) currentPageView_ = nullptr;
}
