// A setup-like screen for the rendering tests and the benchmark: a page stacked over an older
// one, rows with labels and translucent values, an owner-drawn dial, a cached group, a rotated
// badge, a colour-filtered tile and a translucent pointer, on the in-memory Graphics Output.
#pragma once

#include <vector>

#include "SkCanvas.h"
#include "SkPaint.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/ui_object.h"
#include "gui/toolkit/view_element.h"
#include "gui/toolkit/view_surface.h"
#include "tests/platform/platform.h"

// An owner that draws a frame with soft (antialiased) edges in its view's foreground colour.
class FramePainter final : public CUiObject {
 public:
  static FramePainter* Make(CViewElement* parent, INT32 x, INT32 y, INT32 size) {
    auto* painter = new FramePainter(parent);
    CViewElement* view = painter->GetView();
    view->SetX(x);
    view->SetY(y);
    view->SetWidth(size);
    view->SetHeight(size);
    view->SetForegroundColor(0xFFFFFFFF);
    painter->Release();
    return painter;
  }
  void Paint(SkCanvas* canvas) override {
    ++Paints;
    SkPaint edge;
    edge.setAntiAlias(true);
    edge.setColor(GetView()->GetForegroundColor());
    const float size = static_cast<float>(GetView()->GetWidth());
    constexpr float kInset = 2.5f;
    constexpr float kLine = 3.0f;
    canvas->drawRect(SkRect::MakeLTRB(kInset, kInset, size - kInset, kInset + kLine), edge);
    canvas->drawRect(SkRect::MakeLTRB(kInset, size - kInset - kLine, size - kInset, size - kInset), edge);
    canvas->drawRect(SkRect::MakeLTRB(kInset, kInset, kInset + kLine, size - kInset), edge);
    canvas->drawRect(SkRect::MakeLTRB(size - kInset - kLine, kInset, size - kInset, size - kInset), edge);
  }
  int Paints = 0;

 private:
  explicit FramePainter(CViewElement* parent) {
    auto* view = new CViewElement(parent);
    view->SetOwner(this);
    view->SetDrawsContent(true);
  }
};

inline CViewElement* Box(CViewElement* parent, INT32 x, INT32 y, INT32 width, INT32 height, UINT32 argb) {
  auto* view = new CViewElement(parent);
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(width);
  view->SetHeight(height);
  if (argb != 0) view->SetBackgroundColor(argb);
  return view;
}

constexpr UINT32 kRowColour = 0xFF2B2C2D;
constexpr UINT32 kHoverColour = 0xFF3A4A50;

struct SetupScreen {
  CViewElement* Root;
  CViewElement* Page;
  std::vector<CViewElement*> Rows;
  CViewElement* Cached;
  CViewElement* CachedChild;
  CViewElement* Badge;
  FramePainter* Dial;
  CViewElement* Pointer;
};

inline SetupScreen BuildSetupScreen(Platform& platform) {
  SetupScreen s{};
  s.Root = Box(nullptr, 0, 0, 1024, 768, 0);
  Box(s.Root, 0, 0, 1024, 768, 0xFFFF0000)->SetOpaque(true);  // an older page, hidden
  s.Page = Box(s.Root, 0, 0, 1024, 768, 0xFF101418);
  s.Page->SetOpaque(true);
  for (INT32 i = 0; i < 10; ++i) {
    CViewElement* row = Box(s.Page, 60, 80 + i * 50, 900, 40, kRowColour);
    Box(row, 10, 10, 200, 20, 0xFF9FA0A0);
    Box(row, 600, 8, 250, 24, 0xFFFFFFFF)->SetAlpha(200);
    s.Rows.push_back(row);
  }
  s.Dial = FramePainter::Make(s.Page, 880, 600, 90);
  s.Cached = Box(s.Page, 640, 600, 200, 100, 0x801CECFE);
  s.Cached->SetCacheAsPicture(true);
  s.Cached->SetAlpha(180);
  s.CachedChild = Box(s.Cached, 20, 20, 60, 60, 0xFF777777);
  s.CachedChild->SetAlpha(128);
  Box(s.Cached, 100, 30, 80, 40, 0xFFFFFFFF);
  s.Badge = Box(s.Page, 40, 690, 60, 30, 0xFF1CECFE);
  s.Badge->SetPivotX(30);
  s.Badge->SetPivotY(15);
  s.Badge->SetRotation(30);
  CViewElement* tile = Box(s.Page, 600, 20, 100, 50, 0xFF336699);
  // Red and blue trade places.
  const float swap[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  tile->SetColorMatrix(swap);
  tile->SetColorMatrixEnabled(true);
  s.Pointer = Box(s.Root, 500, 400, 32, 32, 0xC0FFFFFF);
  GetRenderManager().StartScreen(s.Root, platform.Graphics().Protocol());
  return s;
}

// One pass of the main loop's drawing.
inline void DrawPass() {
  GetRenderManager().Render();
  GetRenderManager().Flush();
}

inline void EndSetupScreen(SetupScreen& s) {
  GetRenderManager().StopScreen();
  s.Root->Release();
}
