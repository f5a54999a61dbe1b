// The node of the front end's view tree: a rectangle placed relative to an origin view, its
// properties, an ordered list of children (drawn first to last, so the last is on top), the
// object that paints it and gets its events, an optional layout and a list of listeners.
//
// Lifetime. A view starts with one reference, its creator's. AppendChild adds the parent's; a
// constructor that appends the new view drops its own, so that the parent alone keeps it.
// RemoveChild drops the parent's, so removing a view destroys its subtree and releases the
// owners of the subtree's views. A view without a parent is freed by whoever made it.
//
// A dying view is forgotten everywhere it was known without being counted: in the default and
// selected child of its ancestors, in gFocusedView, and in every manager registered with
// RegisterViewForgetter (focus, pointer capture, timers, the render manager).
//
// Pixels. A view that draws content and has something to draw (a fill, an image, an owner that
// paints) gets a surface of its size at its first render; it keeps it until it is resized,
// culled or destroyed, and repaints it only when its content changed. Composing copies the dirty
// parts of the surfaces onto the screen bitmap, bottom to top (view_render.cpp).
#pragma once

#include <vector>

#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/layout.h"
#include "gui/toolkit/ref.h"
#include "uefi/base.h"

class CUiObject;
class CViewElement;
class SkBitmap;
class SkCanvas;
struct VIEW_SURFACE;

// An absolute rectangle on the screen.
struct UI_RECT {
  float Left;
  float Top;
  float Right;
  float Bottom;

  bool IsEmpty() const { return !(Left < Right && Top < Bottom); }
  bool Intersects(const UI_RECT& other) const {
    return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
  }
  bool Contains(const UI_RECT& other) const {
    return Left <= other.Left && Top <= other.Top && other.Right <= Right && other.Bottom <= Bottom;
  }
  UI_RECT Intersect(const UI_RECT& other) const;
  UI_RECT Union(const UI_RECT& other) const;
};

// One composing pass over the tree.
struct COMPOSE_PASS {
  INT32 Dx;  // the target canvas's origin, in absolute coordinates
  INT32 Dy;
  const CViewElement* Start;  // views drawn before it draw nothing (null: none are skipped)
  bool Started;
  bool Transformed;              // the canvas is rotated and clipped: views draw their pixels whole
  const CViewElement* AlphaTop;  // alpha is taken from the ancestors below this one (null: all)
};

enum VIEW_ALIGN : INT32 {
  VIEW_ALIGN_START = 0,  // left or top, at the align offset
  VIEW_ALIGN_CENTER = 1,
  VIEW_ALIGN_END = 2,  // right or bottom, the align offset inside
  VIEW_ALIGN_NONE = 3,
};

// How HitTest chooses among the views under a point.
enum HIT_TEST_MODE : UINT32 {
  HIT_TEST_ANY = 0,       // the deepest, topmost view
  HIT_TEST_HITTABLE = 1,  // the deepest such view that is hit-testable, else the view asked
};

// The view of the control or container that last reported the focus.
extern CViewElement* gFocusedView;

// Called with each view just before it is destroyed. Managers that keep plain view pointers
// register once; registering the same function again changes nothing.
using VIEW_FORGETTER = void (*)(CViewElement* view);
void RegisterViewForgetter(VIEW_FORGETTER forget);

class CViewElement {
 public:
  // A view with the default properties. With a parent: appended to it (the parent keeps the
  // only reference) and given the parent's foreground colour.
  explicit CViewElement(CViewElement* parent = nullptr);
  CViewElement(const CViewElement&) = delete;
  CViewElement& operator=(const CViewElement&) = delete;

  void AddRef() { ++referenceCount_; }
  // Drops one reference; the last one destroys the view and its subtree.
  void Release();
  INT32 ReferenceCount() const { return referenceCount_; }

  // Geometry and ancestry.
  INT32 GetAbsoluteX() const { return absoluteX_; }
  INT32 GetAbsoluteY() const { return absoluteY_; }
  // The other view's absolute position minus this one's: orders views by position.
  INT32 CompareX(const CViewElement* other) const { return other->absoluteX_ - absoluteX_; }
  INT32 CompareY(const CViewElement* other) const { return other->absoluteY_ - absoluteY_; }
  // The own alpha, scaled by every ancestor's (each step truncated).
  UINT8 GetEffectiveAlpha() const;
  CViewElement* GetParent() const { return parent_; }
  // Stores the parent and takes the origin from it (its child origin, unless this view has an
  // origin already or a fixed one).
  void SetParent(CViewElement* parent);
  CUiObject* GetOwner() const { return owner_; }
  // Not counted; a non-null owner learns its view through SetViewOrRelease.
  void SetOwner(CUiObject* owner);
  UI_RECT GetBounds() const;
  bool ContainsPoint(INT32 x, INT32 y) const;
  // The bounds meet the render manager's root view.
  bool IsOnScreen() const;
  // True when the view must not be rendered: hidden, or wholly beside or beyond the root view.
  bool CullIfOffscreen() const;
  // The nearest ancestor that clips its children, else the render manager's root view.
  CViewElement* GetClipAncestor() const;
  // Moves the view by the least amount that puts it inside its clip ancestor.
  void KeepInsideClipAncestor();

  // The child list. AppendChild takes a view that is in no list and returns it.
  CViewElement* AppendChild(CViewElement* child);
  void NotifyLayoutChildAdded(CViewElement* child);
  // Unlinks the child and drops the parent's reference: the child may be destroyed here.
  void RemoveChild(CViewElement* child);
  void MoveChildToEnd(CViewElement* child);
  void MoveChildToStart(CViewElement* child);
  void BringToFront();
  void SendToBack();
  CViewElement* GetNextSibling() const { return nextSibling_; }
  CViewElement* GetPrevSibling() const { return prevSibling_; }
  CViewElement* GetFirstChild() const { return firstChild_; }
  CViewElement* GetLastChild() const { return lastChild_; }
  void SetNextSibling(CViewElement* view) { nextSibling_ = view; }
  void SetPrevSibling(CViewElement* view) { prevSibling_ = view; }
  void SetFirstChild(CViewElement* view) { firstChild_ = view; }
  void SetLastChild(CViewElement* view) { lastChild_ = view; }
  // Depth first, this view included; null when none matches.
  CViewElement* FindById(UINT32 id);
  // Whether this view is the given view or lies below it.
  bool IsWithin(const CViewElement* ancestor) const;

  // Repainting.
  // Adds the view's on-screen area to the render manager's dirty areas.
  void InvalidateArea();
  // The same for the view and every shown descendant that it does not clip.
  void InvalidateSubtreeArea();
  // Repaints the view's content at the next render.
  void Invalidate();
  // Repaints, into the surface, every view of the subtree that needs it and draws content;
  // culled subtrees are skipped and lose their surfaces.
  void Render();
  // Draws the subtree onto a target canvas, limited to the rectangles (absolute coordinates)
  // and the clip; (dx, dy) is the target canvas's origin in absolute coordinates. A frosted
  // view may widen the first rectangle to the whole screen.
  void Compose(SkCanvas* canvas, UINT32 count, UI_RECT* rects, const UI_RECT& clip, INT32 dx, INT32 dy);
  // The composing pass of the render manager: views drawn before start are skipped.
  void Compose(SkCanvas* canvas, UINT32 count, UI_RECT* rects, const UI_RECT& clip, COMPOSE_PASS& pass);
  void ResetPictureCache();
  // Frees the surfaces of the subtree; the views repaint at their next render.
  // (Surfaces are also freed when the view is resized, culled or destroyed.)
  void ReleaseSurface();
  VIEW_SURFACE* GetSurface() const { return surface_; }
  // The surface's pixels (width x height), allocated when missing; null without area or memory.
  UINT32* LockSurfacePixels();
  void NotifyContentChanged();
  bool IsContentChanged() const { return needsRender_; }
  void ClearContentChanged() { needsRender_ = false; }

  // Listeners (counted while registered).
  void AddListener(CEventListenerNode* listener, UINT64 mask);
  void RemoveListener(CEventListenerNode* listener);
  void NotifyListeners(UINT64 mask);

  // Layout.
  // Fits the size to the visible children when an auto-size flag is set.
  void FitToChildren();
  void OnChildGeometryChanged(bool relayout);
  void RequestLayout();
  CLayout* GetLayout() const { return layout_; }
  // A non-null layout is kept (counted) and run at once; null changes nothing.
  CLayout* SetLayout(CLayout* layout);

  // Notifications and the owner's operations.
  void NotifySubtree(UINT32 code);
  void Notify(UINT32 code);
  // The first ancestor that has an owner gets the code.
  void NotifyAncestors(UINT32 code);
  UINTN OwnerHookA();
  void OwnerHookB();
  UINTN OwnerHookC();
  void OwnerHookD();
  void OnFocusGained();
  void OnFocusLost();
  bool OnAction(UINT32 action);
  void OnTimer(INT32 parameter);
  // Pointer events, x and y relative to this view. Without an owner, press, release, release
  // elsewhere, enter and leave go to the parent unchanged; the others are dropped.
  void OnPointerReserved(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  void OnPointerDown(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  void OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  void OnPointerUpElsewhere(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  void OnAuxButton(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  void OnPointerDrag(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit);

  // Hit testing and focus search (absolute coordinates).
  CViewElement* HitTest(INT32 x, INT32 y, HIT_TEST_MODE mode);
  // From start through its following siblings: the first visible, enabled, focusable view that
  // has an owner, searching each candidate's default child and then its children.
  CViewElement* FindFirstFocusable(CViewElement* start);
  // The mirror: preceding siblings and last children (the default child still comes first).
  CViewElement* FindLastFocusable(CViewElement* start);
  CViewElement* GetDefaultChild() const { return defaultChild_; }
  void SetDefaultChild(CViewElement* view) { defaultChild_ = view; }
  // Selects the deepest view of the default-child chain, when selection is enabled.
  void SelectDefaultChild();
  void SetColorMatrix(const float (&matrix)[20]);
  const float* GetColorMatrix() const { return colorMatrix_; }
  // Images come from the image cache, which owns them; a null result draws nothing.
  void SetImageByName(const char* name);
  void SetImageFromCache(const EFI_GUID* guid, UINT16 id);
  // A copy of length bytes of 32-bit pixels of the view's size, cached under key.
  void SetImageFromPixels(const void* pixels, UINTN length, const EFI_GUID& key);
  const SkBitmap* GetImage() const { return image_; }

  // Properties.
  UINT32 GetId() const { return id_; }
  void SetId(UINT32 id) { id_ = id; }
  INT32 GetX() const { return x_; }
  void SetX(INT32 x);
  INT32 GetY() const { return y_; }
  void SetY(INT32 y);
  INT32 GetWidth() const { return width_; }
  void SetWidth(INT32 width);
  INT32 GetHeight() const { return height_; }
  void SetHeight(INT32 height);
  INT32 GetRotation() const { return rotation_; }
  void SetRotation(INT32 degrees);
  INT32 GetPivotX() const { return pivotX_; }
  void SetPivotX(INT32 pivot);
  INT32 GetPivotY() const { return pivotY_; }
  void SetPivotY(INT32 pivot);
  UINT8 GetAlpha() const { return alpha_; }
  void SetAlpha(UINT8 alpha);
  UINT32 GetBackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(UINT32 argb);
  UINT32 GetForegroundColor() const { return foregroundColor_; }
  void SetForegroundColor(UINT32 argb);
  bool GetCacheAsPicture() const { return cacheAsPicture_; }
  void SetCacheAsPicture(bool cache);
  bool GetFocusable() const { return focusable_; }
  void SetFocusable(bool focusable) { focusable_ = focusable; }
  // The focus list gives this view's actions to the view after it in the focus order.
  bool GetPassKeysToNext() const { return passKeysToNext_; }
  void SetPassKeysToNext(bool pass) { passKeysToNext_ = pass; }
  bool GetClipChildren() const { return clipChildren_; }
  void SetClipChildren(bool clip);
  bool GetAuxFlag1() const { return auxFlag1_; }
  void SetAuxFlag1(bool flag) { auxFlag1_ = flag; }
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool GetAutoSizePadding() const { return autoSizePadding_; }
  void SetAutoSizePadding(bool padding);
  bool GetAuxFlag2() const { return auxFlag2_; }
  void SetAuxFlag2(bool flag);
  bool GetAuxFlag3() const { return auxFlag3_; }
  void SetAuxFlag3(bool flag);
  INT32 GetHorizontalAlign() const { return horizontalAlign_; }
  void SetHorizontalAlign(INT32 align);
  INT32 GetVerticalAlign() const { return verticalAlign_; }
  void SetVerticalAlign(INT32 align);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool visible);
  bool GetFixedOrigin() const { return fixedOrigin_; }
  void SetFixedOrigin(bool fixed) { fixedOrigin_ = fixed; }
  CViewElement* GetChildOrigin() const { return childOrigin_; }
  void SetChildOrigin(CViewElement* origin) { childOrigin_ = origin; }
  CViewElement* GetOrigin() const { return origin_; }
  void SetOrigin(CViewElement* origin);
  bool GetOverhangEnabled() const { return overhangEnabled_; }
  void SetOverhangEnabled(bool enabled);
  INT32 GetAuxValue1() const { return auxValue1_; }
  void SetAuxValue1(INT32 value) { auxValue1_ = value; }
  INT32 GetOverhang() const { return overhang_; }
  void SetOverhang(INT32 overhang);
  INT32 GetAlignOffsetX() const { return alignOffsetX_; }
  void SetAlignOffsetX(INT32 offset) { alignOffsetX_ = offset; }
  INT32 GetAlignOffsetY() const { return alignOffsetY_; }
  void SetAlignOffsetY(INT32 offset) { alignOffsetY_ = offset; }
  float GetAuxFloat() const { return auxFloat_; }
  void SetAuxFloat(float value);
  bool GetHitTestable() const { return hitTestable_; }
  void SetHitTestable(bool hittable) { hitTestable_ = hittable; }
  bool GetFrostedBackground() const { return frostedBackground_; }
  void SetFrostedBackground(bool frosted) { frostedBackground_ = frosted; }
  bool GetImageVisible() const { return imageVisible_; }
  void SetImageVisible(bool visible);
  // Only views that draw content get a surface.
  bool GetDrawsContent() const { return drawsContent_; }
  void SetDrawsContent(bool draws) { drawsContent_ = draws; }
  bool GetOpaque() const { return opaque_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }
  // Layouts skip the view, and its geometry changes do not make the parent relayout.
  bool GetExcludeFromLayout() const { return excludeFromLayout_; }
  void SetExcludeFromLayout(bool exclude) { excludeFromLayout_ = exclude; }
  bool GetAuxFlag4() const { return auxFlag4_; }
  void SetAuxFlag4(bool flag) { auxFlag4_ = flag; }
  INT32 GetFitMarginLeft() const { return fitMarginLeft_; }
  void SetFitMarginLeft(INT32 margin) { fitMarginLeft_ = margin; }
  INT32 GetFitMarginRight() const { return fitMarginRight_; }
  void SetFitMarginRight(INT32 margin) { fitMarginRight_ = margin; }
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool fit) { autoSize_ = fit; }
  bool GetAutoWidth() const { return autoWidth_; }
  void SetAutoWidth(bool fit) { autoWidth_ = fit; }
  bool GetAutoHeight() const { return autoHeight_; }
  void SetAutoHeight(bool fit) { autoHeight_ = fit; }
  bool GetKeepInside() const { return keepInside_; }
  void SetKeepInside(bool keep) { keepInside_ = keep; }
  bool GetColorMatrixEnabled() const { return colorMatrixEnabled_; }
  void SetColorMatrixEnabled(bool enabled) { colorMatrixEnabled_ = enabled; }
  float GetScale() const { return scale_; }
  void SetScale(float scale);
  bool GetKeepSurfaceContent() const { return keepSurfaceContent_; }
  void SetKeepSurfaceContent(bool keep) { keepSurfaceContent_ = keep; }
  CViewElement* GetSelectedChild() const { return selectedChild_; }
  void SetSelectedChild(CViewElement* view) { selectedChild_ = view; }
  bool GetSelectionEnabled() const { return selectionEnabled_; }
  void SetSelectionEnabled(bool enabled) { selectionEnabled_ = enabled; }
  bool GetSelected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }

 protected:
  // Only Release destroys a view.
  virtual ~CViewElement();

 private:
  struct LISTENER_ENTRY {
    CEventListenerNode* Listener;  // null for a free entry
    UINT64 Mask;
  };

  void Unlink(CViewElement* child);
  void ForgetRemovedSubtree(const CViewElement* child);
  void SetImage(const SkBitmap* image);
  bool NeedsSurface() const;
  void RenderOwnSurface();
  void FreeOwnSurface();
  void ResetPictureCachesUpward();
  bool BuildPictureCache();
  void ComposeHere(SkCanvas* canvas, UINT32 count, UI_RECT* rects, const UI_RECT& clip, COMPOSE_PASS& pass);
  void ComposeOwnPixels(SkCanvas* canvas, const SkBitmap& pixels, UINT32 count, const UI_RECT* rects,
                        const UI_RECT& bounds, const COMPOSE_PASS& pass, bool filtered) const;
  void ComposeChildren(SkCanvas* canvas, UINT32 count, UI_RECT* rects, const UI_RECT& clip, COMPOSE_PASS& pass);
  UINT8 AlphaWithin(const CViewElement* top) const;
  void UpdateAbsolutePosition();
  void UpdateDescendantPositions();
  void ApplyAlignment();
  void AfterPositionChange(bool changed, UINT64 mask);
  void AfterSizeChange(bool changed, UINT64 mask);
  void RequestRepaint();
  void SetRepaintingFlag(bool& field, bool value);
  // Dirties the old area, applies the change, dirties the new one.
  template <typename Change>
  void DirtyAround(Change change);
  CViewElement* FindFocusableFrom(CViewElement* start, bool forward);

  CViewElement* parent_ = nullptr;
  CViewElement* firstChild_ = nullptr;
  CViewElement* lastChild_ = nullptr;
  CViewElement* nextSibling_ = nullptr;
  CViewElement* prevSibling_ = nullptr;
  bool needsRender_ = false;
  CUiObject* owner_ = nullptr;
  INT32 absoluteX_ = 0;
  INT32 absoluteY_ = 0;
  CLayout* layout_ = nullptr;
  CViewElement* defaultChild_ = nullptr;
  VIEW_SURFACE* surface_ = nullptr;
  VIEW_SURFACE* pictureCache_ = nullptr;
  bool pictureCacheValid_ = false;
  const SkBitmap* image_ = nullptr;
  INT32 imageWidth_ = 0;
  INT32 imageHeight_ = 0;

  UINT32 id_ = 0;
  INT32 x_ = 0;
  INT32 y_ = 0;
  INT32 width_ = 0;
  INT32 height_ = 0;
  INT32 rotation_ = 0;
  INT32 pivotX_ = 0;
  INT32 pivotY_ = 0;
  UINT8 alpha_ = 255;
  UINT32 backgroundColor_ = 0;
  UINT32 foregroundColor_ = 0;
  bool cacheAsPicture_ = false;
  bool focusable_ = false;
  bool passKeysToNext_ = false;
  bool clipChildren_ = false;
  bool auxFlag1_ = false;
  bool enabled_ = false;
  bool autoSizePadding_ = false;
  bool auxFlag2_ = true;
  bool auxFlag3_ = true;
  INT32 horizontalAlign_ = VIEW_ALIGN_NONE;
  INT32 verticalAlign_ = VIEW_ALIGN_NONE;
  bool visible_ = true;
  bool fixedOrigin_ = false;
  CViewElement* childOrigin_ = nullptr;
  CViewElement* origin_ = nullptr;
  bool overhangEnabled_ = false;
  INT32 auxValue1_ = 0;
  INT32 overhang_ = 0;
  INT32 alignOffsetX_ = 0;
  INT32 alignOffsetY_ = 0;
  float auxFloat_ = 0;
  bool hitTestable_ = false;
  bool frostedBackground_ = false;
  bool imageVisible_ = false;
  bool drawsContent_ = false;
  bool opaque_ = false;
  bool excludeFromLayout_ = false;
  bool auxFlag4_ = false;
  INT32 fitMarginLeft_ = 0;
  INT32 fitMarginRight_ = 0;
  bool autoSize_ = false;
  bool autoWidth_ = false;
  bool autoHeight_ = false;
  bool keepInside_ = false;
  bool colorMatrixEnabled_ = false;
  float scale_ = 1.0f;
  bool keepSurfaceContent_ = false;
  CViewElement* selectedChild_ = nullptr;
  bool selectionEnabled_ = false;
  bool selected_ = false;

  std::vector<LISTENER_ENTRY> listeners_;
  UINT32 listenerCount_ = 0;
  float colorMatrix_[20] = {};
  INT32 referenceCount_ = 1;
};
