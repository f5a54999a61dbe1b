// Carries pixels from the view tree to the screen. The manager keeps the off-screen bitmap of
// the whole screen and the areas of it that must be composed again; on the input manager's
// event hooks it renders the tree (views repaint their surfaces) and flushes (composes the
// dirty areas into the bitmap and copies only them to the screen).
//
// Dirty areas are kept disjoint: a new area that meets stored ones is merged with them until
// no two overlap, so no pixel is composed twice in one flush (translucent views would blend
// twice). Past kMaxDirtyRects disjoint areas the whole screen is dirty.
#pragma once

#include <vector>

#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/view_element.h"
#include "gui/toolkit/view_surface.h"
#include "uefi/protocol/graphics_output.h"

constexpr UINT32 kMaxDirtyRects = 40;

class CRenderManager final : public CEventHook {
 public:
  // The session's screen: the bitmap gets the root view's size and the whole screen is dirty.
  // The event hooks are registered once, at the first start.
  EFI_STATUS StartScreen(CViewElement* root, EFI_GRAPHICS_OUTPUT_PROTOCOL* output);
  // Frees the bitmap and forgets the root; the session is over.
  void StopScreen();

  CViewElement* GetRootView() const { return rootView_; }
  void SetRootView(CViewElement* view) { rootView_ = view; }
  // The view that UiShowPage showed last; keys go to it when nothing holds the focus.
  CViewElement* GetCurrentPageView() const { return currentPageView_; }
  void SetCurrentPageView(CViewElement* view) { currentPageView_ = view; }
  CViewElement* GetCursorView() const { return cursorView_; }
  void SetCursorView(CViewElement* view) { cursorView_ = view; }
  CViewElement* GetTooltipView() const { return tooltipView_; }
  void SetTooltipView(CViewElement* view) { tooltipView_ = view; }

  // The view's on-screen area: grown by its overhang when that is enabled, and the box of its
  // rotated area when it is rotated. Nothing while there is no root view.
  void AddDirtyRect(const CViewElement* view);
  void AddDirtyArea(const UI_RECT& area);
  // The whole screen is composed at the next flush.
  void InvalidateScreen();
  // The view repaints its content at the next render.
  void RequestRepaint(CViewElement* view);
  bool IsRepaintRequested() const { return repaintRequested_; }
  bool IsFlushPending() const { return flushPending_; }
  const std::vector<UI_RECT>& DirtyRects() const { return dirtyRects_; }
  // Forgets the dirty areas and the pending passes without drawing.
  void ClearDirty();

  // The two event hooks: repaint renders the tree, flush composes and copies the dirty areas.
  void OnEvent(UINT32 kind, UINT32 parameter) override;
  void Render();
  void Flush();

  // The screen bitmap (root width x height), or null before the start.
  const VIEW_SURFACE* Screen() const { return screen_; }
  UI_RECT ScreenBounds() const;
  // Blurs the screen bitmap in place when canvas draws into it; false for any other canvas.
  bool BlurScreenUnder(const SkCanvas* canvas);

  // Drops every pointer to a view that is being destroyed.
  void ForgetView(const CViewElement* view);

 private:
  void RegisterEventHooks();
  void Merge(UI_RECT area);
  void ComposeRect(UI_RECT rect);

  CViewElement* rootView_ = nullptr;
  CViewElement* cursorView_ = nullptr;
  CViewElement* tooltipView_ = nullptr;
  CViewElement* currentPageView_ = nullptr;
  VIEW_SURFACE* screen_ = nullptr;
  std::vector<UI_RECT> dirtyRects_;
  bool repaintRequested_ = false;
  bool flushPending_ = false;
  UINT32 repaintHook_ = kNoEventHookSlot;
  UINT32 flushHook_ = kNoEventHookSlot;
};

CRenderManager& GetRenderManager();
