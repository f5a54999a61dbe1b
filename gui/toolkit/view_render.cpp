// Rendering and composing of the view tree: each view that draws content paints into its own
// surface when it changed, and composing copies the dirty parts of the surfaces, bottom to top,
// onto a target canvas (the screen bitmap, or the picture of a view that caches its subtree).
#include <string.h>

#include <algorithm>

#include "SkCanvas.h"
#include "SkColorFilter.h"
#include "SkPaint.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/ui_object.h"
#include "gui/toolkit/view_element.h"
#include "gui/toolkit/view_surface.h"

namespace {

constexpr UINT8 kOpaqueAlpha = 255;
constexpr UINTN kBytesPerPixel = 4;

SkRect ToTarget(const UI_RECT& rect, const COMPOSE_PASS& pass) {
  const auto dx = static_cast<float>(pass.Dx);
  const auto dy = static_cast<float>(pass.Dy);
  return SkRect::MakeLTRB(rect.Left - dx, rect.Top - dy, rect.Right - dx, rect.Bottom - dy);
}

}  // namespace

UI_RECT UI_RECT::Intersect(const UI_RECT& other) const {
  const UI_RECT r{std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                  std::min(Bottom, other.Bottom)};
  return r.IsEmpty() ? UI_RECT{0, 0, 0, 0} : r;
}

UI_RECT UI_RECT::Union(const UI_RECT& other) const {
  if (IsEmpty()) return other;
  if (other.IsEmpty()) return *this;
  return UI_RECT{std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
                 std::max(Bottom, other.Bottom)};
}

// Surfaces --------------------------------------------------------------------------------------

// A view without area, or with nothing to fill and no owner to paint it, needs no pixels.
bool CViewElement::NeedsSurface() const {
  if (width_ <= 0 || height_ <= 0) return false;
  return backgroundColor_ != 0 || (imageVisible_ && image_ != nullptr) || owner_ != nullptr;
}

void CViewElement::FreeOwnSurface() {
  FreeViewSurface(surface_);
  surface_ = nullptr;
}

void CViewElement::ReleaseSurface() {
  if (surface_ != nullptr) {
    needsRender_ = true;
    FreeOwnSurface();
  }
  for (CViewElement* child = firstChild_; child != nullptr; child = child->nextSibling_) child->ReleaseSurface();
}

UINT32* CViewElement::LockSurfacePixels() {
  drawsContent_ = true;
  if (surface_ == nullptr) surface_ = AllocViewSurface(width_, height_);
  return surface_ != nullptr ? surface_->Pixels : nullptr;
}

void CViewElement::ResetPictureCache() { pictureCacheValid_ = false; }

void CViewElement::ResetPictureCachesUpward() {
  for (CViewElement* view = parent_; view != nullptr; view = view->parent_) view->pictureCacheValid_ = false;
}

// Images -----------------------------------------------------------------------------------------

void CViewElement::SetImage(const SkBitmap* image) {
  image_ = image;
  imageWidth_ = image != nullptr ? image->width() : 0;
  imageHeight_ = image != nullptr ? image->height() : 0;
  Invalidate();
}

void CViewElement::SetImageByName(const char* name) {
  SetImage(name != nullptr ? GetImageCache()->GetByFileName(name) : nullptr);
}

void CViewElement::SetImageFromCache(const EFI_GUID* guid, UINT16 id) {
  SetImage(GetImageCache()->GetByResource(guid, id));
}

void CViewElement::SetImageFromPixels(const void* pixels, UINTN length, const EFI_GUID& key) {
  SetImage(GetImageCache()->GetFromPixels(pixels, length, width_, height_, key));
}

// Render -----------------------------------------------------------------------------------------

void CViewElement::Render() {
  if (CullIfOffscreen()) {
    ReleaseSurface();
    return;
  }
  if (needsRender_ && drawsContent_) RenderOwnSurface();
  // A view that draws nothing has nothing to repaint.
  if (!drawsContent_) needsRender_ = false;
  for (CViewElement* child = firstChild_; child != nullptr; child = child->nextSibling_) child->Render();
}

void CViewElement::RenderOwnSurface() {
  if (!NeedsSurface()) {
    needsRender_ = false;
    if (surface_ != nullptr) {
      FreeOwnSurface();
      InvalidateArea();
    }
    return;
  }
  if (surface_ == nullptr) {
    // Without memory the view stays marked and tries again at the next render.
    surface_ = AllocViewSurface(width_, height_);
    if (surface_ == nullptr) return;
    if (opaque_) surface_->Bitmap.setAlphaType(kOpaque_SkAlphaType);
  } else if (!keepSurfaceContent_) {
    memset(surface_->Pixels, 0, static_cast<UINTN>(width_) * static_cast<UINTN>(height_) * kBytesPerPixel);
  }
  // Cleared first, so that a repaint the owner asks for while painting is not lost.
  needsRender_ = false;
  SkCanvas* canvas = surface_->Canvas;
  canvas->save();
  if (scale_ != 1.0f) canvas->scale(scale_, scale_);
  if (backgroundColor_ != 0) {
    SkPaint fill;
    fill.setColor(backgroundColor_);
    canvas->drawPaint(fill);
  }
  if (imageVisible_ && image_ != nullptr) {
    canvas->drawBitmapRect(*image_, SkRect::MakeWH(static_cast<float>(width_), static_cast<float>(height_)), nullptr);
  }
  if (owner_ != nullptr) {
    const Ref<CViewElement> holdView(this);
    const Ref<CUiObject> holdOwner(owner_);
    owner_->Paint(canvas);
  }
  canvas->restore();
  ResetPictureCache();
  InvalidateArea();
}

// Compose ----------------------------------------------------------------------------------------

void CViewElement::Compose(SkCanvas* canvas, UINT32 count, UI_RECT* rects, const UI_RECT& clip, INT32 dx, INT32 dy) {
  COMPOSE_PASS pass{dx, dy, nullptr, true, false, nullptr};
  Compose(canvas, count, rects, clip, pass);
}

void CViewElement::Compose(SkCanvas* canvas, UINT32 count, UI_RECT* rects, const UI_RECT& clip, COMPOSE_PASS& pass) {
  if (!visible_ || count == 0) return;
  if (!pass.Started) {
    if (this == pass.Start) {
      pass.Started = true;
    } else if (!pass.Start->IsWithin(this)) {
      return;  // the whole subtree lies under the opaque view that the pass starts at
    }
  }
  if (frostedBackground_ && pass.Started && GetRenderManager().BlurScreenUnder(canvas)) {
    // The blurred screen is this view's background wherever the view is, so the pass from here
    // on, and the copy to the screen after it, cover the whole screen.
    rects[0] = GetRenderManager().ScreenBounds();
    count = 1;
  }
  if (rotation_ == 0) {
    ComposeHere(canvas, count, rects, clip, pass);
    return;
  }
  // A rotated subtree is drawn whole, each dirty rectangle clipped before the rotation.
  const auto pivotX = static_cast<float>(absoluteX_ + pivotX_ - pass.Dx);
  const auto pivotY = static_cast<float>(absoluteY_ + pivotY_ - pass.Dy);
  for (UINT32 i = 0; i < count; ++i) {
    if (rects[i].IsEmpty()) continue;
    canvas->save();
    if (!pass.Transformed) canvas->clipRect(ToTarget(rects[i], pass));
    canvas->translate(pivotX, pivotY);
    canvas->rotate(static_cast<float>(rotation_));
    canvas->translate(-pivotX, -pivotY);
    COMPOSE_PASS inner = pass;
    inner.Transformed = true;
    UI_RECT one = rects[i];
    ComposeHere(canvas, 1, &one, clip, inner);
    pass.Started = inner.Started;
    canvas->restore();
    if (pass.Transformed) break;  // an outer rotation has clipped already; once is enough
  }
}

void CViewElement::ComposeHere(SkCanvas* canvas, UINT32 count, UI_RECT* rects, const UI_RECT& clip,
                               COMPOSE_PASS& pass) {
  const UI_RECT bounds = GetBounds().Intersect(clip);
  // Children may lie outside a view that does not clip them.
  if (bounds.IsEmpty() && (clipChildren_ || cacheAsPicture_) && !pass.Transformed) return;
  canvas->save();
  if (clipChildren_) canvas->clipRect(ToTarget(GetBounds(), pass));
  if (cacheAsPicture_ && (pictureCacheValid_ || BuildPictureCache())) {
    if (pass.Started) ComposeOwnPixels(canvas, pictureCache_->Bitmap, count, rects, bounds, pass, false);
  } else {
    if (surface_ != nullptr && pass.Started)
      ComposeOwnPixels(canvas, surface_->Bitmap, count, rects, bounds, pass, true);
    ComposeChildren(canvas, count, rects, clip, pass);
  }
  canvas->restore();
}

void CViewElement::ComposeChildren(SkCanvas* canvas, UINT32 count, UI_RECT* rects, const UI_RECT& clip,
                                   COMPOSE_PASS& pass) {
  for (CViewElement* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    child->Compose(canvas, count, rects, clip, pass);
  }
}

UINT8 CViewElement::AlphaWithin(const CViewElement* top) const {
  UINT32 alpha = alpha_;
  for (const CViewElement* view = parent_; view != nullptr && view != top; view = view->parent_) {
    alpha = alpha * view->alpha_ / kOpaqueAlpha;
  }
  return static_cast<UINT8>(alpha);
}

void CViewElement::ComposeOwnPixels(SkCanvas* canvas, const SkBitmap& pixels, UINT32 count, const UI_RECT* rects,
                                    const UI_RECT& bounds, const COMPOSE_PASS& pass, bool filtered) const {
  const UINT8 alpha = AlphaWithin(pass.AlphaTop);
  const bool matrix = filtered && colorMatrixEnabled_;
  SkPaint paint;
  if (alpha < kOpaqueAlpha) paint.setAlpha(alpha);
  // The matrix is row-major with its offsets on the 0-255 scale.
  if (matrix) paint.setColorFilter(SkColorFilter::MakeMatrixFilterRowMajor255(colorMatrix_));
  const SkPaint* withPaint = alpha < kOpaqueAlpha || matrix ? &paint : nullptr;
  if (pass.Transformed) {
    // The canvas is rotated and clipped to the dirty rectangle already.
    canvas->drawBitmap(pixels, static_cast<float>(absoluteX_ - pass.Dx), static_cast<float>(absoluteY_ - pass.Dy),
                       withPaint);
    return;
  }
  for (UINT32 i = 0; i < count; ++i) {
    if (!(rects[i].Left < rects[i].Right) || !rects[i].Intersects(bounds)) continue;
    const UI_RECT part = rects[i].Intersect(bounds);
    const SkIRect source =
        SkIRect::MakeXYWH(static_cast<INT32>(part.Left) - absoluteX_, static_cast<INT32>(part.Top) - absoluteY_,
                          static_cast<INT32>(part.Right - part.Left), static_cast<INT32>(part.Bottom - part.Top));
    canvas->drawBitmapRect(pixels, source, ToTarget(part, pass), withPaint, SkCanvas::kStrict_SrcRectConstraint);
  }
}

// The picture holds the view's surface and its children composed over it, each child with its
// alpha below this view; the picture itself is drawn with this view's alpha.
bool CViewElement::BuildPictureCache() {
  if (width_ <= 0 || height_ <= 0) return false;
  if (pictureCache_ == nullptr || pictureCache_->Width != width_ || pictureCache_->Height != height_) {
    FreeViewSurface(pictureCache_);
    pictureCache_ = AllocViewSurface(width_, height_);
    if (pictureCache_ == nullptr) return false;
  } else {
    memset(pictureCache_->Pixels, 0, static_cast<UINTN>(width_) * static_cast<UINTN>(height_) * kBytesPerPixel);
  }
  if (surface_ != nullptr) pictureCache_->Canvas->drawBitmap(surface_->Bitmap, 0, 0);
  const UI_RECT whole = GetBounds();
  UI_RECT rect = whole;
  COMPOSE_PASS pass{absoluteX_, absoluteY_, nullptr, true, false, this};
  ComposeChildren(pictureCache_->Canvas, 1, &rect, whole, pass);
  pictureCacheValid_ = true;
  return true;
}
