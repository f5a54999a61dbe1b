#include "gui/toolkit/render_manager.h"

#include <math.h>

#include "SkCanvas.h"
#include "SkPaint.h"
#include "gui/toolkit/screen_backing_store.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr UINT32 kScreenGround = 0xFF000000u;  // what shows where no view draws

// Whole pixels that cover the area.
UI_RECT RoundOut(const UI_RECT& area) {
  return UI_RECT{floorf(area.Left), floorf(area.Top), ceilf(area.Right), ceilf(area.Bottom)};
}

// The box of the area rotated about the pivot, widened by a pixel for the edges' antialiasing.
UI_RECT RotatedBox(const UI_RECT& area, INT32 degrees, float pivotX, float pivotY) {
  const float angle = static_cast<float>(degrees) * kDegreesToRadians;
  const float c = cosf(angle);
  const float s = sinf(angle);
  const float xs[] = {area.Left, area.Right, area.Right, area.Left};
  const float ys[] = {area.Top, area.Top, area.Bottom, area.Bottom};
  UI_RECT box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (UINTN i = 0; i < 4; ++i) {
    const float x = pivotX + (xs[i] - pivotX) * c - (ys[i] - pivotY) * s;
    const float y = pivotY + (xs[i] - pivotX) * s + (ys[i] - pivotY) * c;
    box = UI_RECT{fminf(box.Left, x), fminf(box.Top, y), fmaxf(box.Right, x), fmaxf(box.Bottom, y)};
  }
  // Rounding noise of the sine must not add a pixel of its own.
  constexpr float kSnap = 1.0f / 1024;
  box = UI_RECT{floorf(box.Left + kSnap), floorf(box.Top + kSnap), ceilf(box.Right - kSnap), ceilf(box.Bottom - kSnap)};
  return UI_RECT{box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1};
}

bool HasVisibleFrostedView(const CViewElement* view) {
  if (!view->GetVisible()) return false;
  if (view->GetFrostedBackground()) return true;
  for (const CViewElement* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (HasVisibleFrostedView(child)) return true;
  }
  return false;
}

// A view whose pixels hide whatever lies under it.
bool IsOpaqueCover(const CViewElement* view) {
  return view->GetOpaque() && view->GetSurface() != nullptr && view->GetEffectiveAlpha() == 255 &&
         !view->GetColorMatrixEnabled() && view->GetScale() == 1.0f;
}

// The last view in drawing order that covers the rectangle opaquely: nothing drawn before it
// can show there. Rotated subtrees and cached pictures are not searched.
void FindCover(const CViewElement* view, const UI_RECT& rect, const UI_RECT& clip, const CViewElement*& cover) {
  if (!view->GetVisible() || view->GetRotation() != 0 || view->CullIfOffscreen()) return;
  const UI_RECT shown = view->GetBounds().Intersect(clip);
  if (IsOpaqueCover(view) && shown.Contains(rect)) cover = view;
  if (view->GetCacheAsPicture()) return;
  const UI_RECT inner = view->GetClipChildren() ? shown : clip;
  for (const CViewElement* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    FindCover(child, rect, inner, cover);
  }
}

}  // namespace

CRenderManager& GetRenderManager() {
  // Never destroyed: views may still die while the driver's statics go away.
  static CRenderManager* manager = new CRenderManager();
  return *manager;
}

// Session -----------------------------------------------------------------------------------------

EFI_STATUS CRenderManager::StartScreen(CViewElement* root, EFI_GRAPHICS_OUTPUT_PROTOCOL* output) {
  StopScreen();
  screen_ = AllocViewSurface(root->GetWidth(), root->GetHeight());
  if (screen_ == nullptr) return EFI_OUT_OF_RESOURCES;
  rootView_ = root;
  GetScreenBackingStore().Attach(output);
  RegisterEventHooks();
  InvalidateScreen();
  RequestRepaint(root);
  return EFI_SUCCESS;
}

void CRenderManager::StopScreen() {
  FreeViewSurface(screen_);
  screen_ = nullptr;
  rootView_ = nullptr;
  GetScreenBackingStore().Attach(nullptr);
  ClearDirty();
}

void CRenderManager::RegisterEventHooks() {
  if (repaintHook_ == kNoEventHookSlot) repaintHook_ = GetInputManager().AddEventHook(this, EVENT_HOOK_REPAINT, 0);
  if (flushHook_ == kNoEventHookSlot) flushHook_ = GetInputManager().AddEventHook(this, EVENT_HOOK_FLUSH_DIRTY, 0);
}

UI_RECT CRenderManager::ScreenBounds() const {
  return rootView_ != nullptr ? rootView_->GetBounds() : UI_RECT{0, 0, 0, 0};
}

// Dirty areas ------------------------------------------------------------------------------------

void CRenderManager::AddDirtyRect(const CViewElement* view) {
  UI_RECT area = view->GetBounds();
  if (view->GetOverhangEnabled()) {
    const auto overhang = static_cast<float>(view->GetOverhang());
    area = UI_RECT{area.Left - overhang, area.Top - overhang, area.Right + overhang, area.Bottom + overhang};
  }
  if (view->GetRotation() != 0) {
    area = RotatedBox(area, view->GetRotation(), static_cast<float>(view->GetAbsoluteX() + view->GetPivotX()),
                      static_cast<float>(view->GetAbsoluteY() + view->GetPivotY()));
  }
  AddDirtyArea(area);
}

void CRenderManager::AddDirtyArea(const UI_RECT& area) {
  if (rootView_ == nullptr || area.IsEmpty()) return;
  const UI_RECT onScreen = RoundOut(area).Intersect(ScreenBounds());
  if (onScreen.IsEmpty()) return;
  Merge(onScreen);
  if (!flushPending_) {
    flushPending_ = true;
    GetInputManager().RequestDirtyFlush();
  }
}

// The area joins the first stored one that it meets; the grown rectangle then swallows every
// other that it meets, again and again, until it meets none.
void CRenderManager::Merge(UI_RECT area) {
  UINTN first = dirtyRects_.size();
  for (UINTN i = 0; i < dirtyRects_.size(); ++i) {
    if (!dirtyRects_[i].Intersects(area)) continue;
    if (dirtyRects_[i].Contains(area)) return;
    first = i;
    break;
  }
  if (first == dirtyRects_.size()) {
    if (dirtyRects_.size() == kMaxDirtyRects) {
      InvalidateScreen();
      return;
    }
    dirtyRects_.push_back(area);
    return;
  }
  UI_RECT grown = dirtyRects_[first].Union(area);
  for (bool joined = true; joined;) {
    joined = false;
    for (UINTN i = 0; i < dirtyRects_.size(); ++i) {
      if (i == first || !dirtyRects_[i].Intersects(grown)) continue;
      grown = grown.Union(dirtyRects_[i]);
      dirtyRects_.erase(dirtyRects_.begin() + static_cast<std::ptrdiff_t>(i));
      if (i < first) --first;
      joined = true;
      break;
    }
  }
  dirtyRects_[first] = grown.Intersect(ScreenBounds());
}

void CRenderManager::InvalidateScreen() {
  dirtyRects_.clear();
  if (rootView_ == nullptr) return;
  dirtyRects_.push_back(ScreenBounds());
  if (!flushPending_) {
    flushPending_ = true;
    GetInputManager().RequestDirtyFlush();
  }
}

void CRenderManager::RequestRepaint(CViewElement* view) {
  view->NotifyContentChanged();
  if (repaintRequested_) return;
  repaintRequested_ = true;
  GetInputManager().RequestRepaintPass();
}

void CRenderManager::ClearDirty() {
  dirtyRects_.clear();
  flushPending_ = false;
  repaintRequested_ = false;
}

// The passes --------------------------------------------------------------------------------------

void CRenderManager::OnEvent(UINT32 kind, UINT32 parameter) {
  (void)parameter;
  if (kind == EVENT_HOOK_REPAINT) Render();
  if (kind == EVENT_HOOK_FLUSH_DIRTY) Flush();
}

void CRenderManager::Render() {
  repaintRequested_ = false;
  if (rootView_ != nullptr) rootView_->Render();
}

void CRenderManager::Flush() {
  flushPending_ = false;
  if (screen_ == nullptr || rootView_ == nullptr) {
    dirtyRects_.clear();
    return;
  }
  if (dirtyRects_.empty()) return;
  if (HasVisibleFrostedView(rootView_)) {
    // The blur reads the screen around every dirty area: all of it must be composed afresh, or
    // a frame that was blurred once would be blurred again.
    InvalidateScreen();
    flushPending_ = false;
    UI_RECT whole = ScreenBounds();
    SkPaint ground;
    ground.setColor(kScreenGround);
    screen_->Canvas->drawPaint(ground);
    rootView_->Compose(screen_->Canvas, 1, &whole, whole, 0, 0);
  } else {
    for (const UI_RECT& rect : dirtyRects_) ComposeRect(rect);
  }
  GetScreenBackingStore().CopyRects(static_cast<UINT32>(dirtyRects_.size()), dirtyRects_.data(), screen_->Pixels);
  dirtyRects_.clear();
}

// One dirty rectangle: composing starts at the topmost view that hides the rest of it, so pages
// stacked under an opaque one cost nothing; without such a view the ground is laid first.
void CRenderManager::ComposeRect(UI_RECT rect) {
  const UI_RECT screen = ScreenBounds();
  const CViewElement* cover = nullptr;
  FindCover(rootView_, rect, screen, cover);
  SkCanvas* canvas = screen_->Canvas;
  if (cover == nullptr) {
    SkPaint ground;
    ground.setColor(kScreenGround);
    canvas->drawRect(SkRect::MakeLTRB(rect.Left, rect.Top, rect.Right, rect.Bottom), ground);
  }
  COMPOSE_PASS pass{0, 0, cover, cover == nullptr, false, nullptr};
  rootView_->Compose(canvas, 1, &rect, screen, pass);
}

bool CRenderManager::BlurScreenUnder(const SkCanvas* canvas) {
  if (screen_ == nullptr || canvas != screen_->Canvas) return false;
  return BoxBlur21(screen_->Pixels, screen_->Width, screen_->Height);
}

void CRenderManager::ForgetView(const CViewElement* view) {
  if (rootView_ == view) rootView_ = nullptr;
  if (currentPageView_ == view) currentPageView_ = nullptr;
  if (cursorView_ == view) cursorView_ = nullptr;
  if (tooltipView_ == view) tooltipView_ = nullptr;
}
