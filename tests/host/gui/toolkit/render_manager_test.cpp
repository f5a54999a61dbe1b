// From the view tree to the screen: dirty areas stay disjoint and on screen, incremental
// updates leave exactly the pixels of a full redraw, surfaces come and go with what views
// show, deferred updates run until quiet, and the screen can be saved and put back.
#include "gui/toolkit/render_manager.h"

#include <gtest/gtest.h>
#include <string.h>

#include "gui/toolkit/screen_backing_store.h"
#include "tests/host/gui/toolkit/render_fixture.h"
#include "tests/host/gui/toolkit/view_fixture.h"

namespace {

bool Overlap(const UI_RECT& a, const UI_RECT& b) { return a.Intersects(b); }

struct MergeCase {
  const char* Name;
  std::vector<UI_RECT> Added;
  std::vector<UI_RECT> Expected;
};

TEST(RenderManager, DirtyAreasAreMergedUntilDisjoint) {
  const MergeCase cases[] = {
      {"overlapping pair", {{10, 10, 50, 50}, {40, 40, 80, 90}}, {{10, 10, 80, 90}}},
      {"bridge", {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 5, 35, 8}}, {{0, 0, 40, 10}}},
      // The grown rectangle meets one that the new area did not.
      {"chain", {{0, 0, 10, 10}, {20, 0, 30, 10}, {25, 20, 35, 30}, {8, 5, 22, 25}}, {{0, 0, 35, 30}}},
      {"contained",
       {{0, 0, 100, 100}, {10, 10, 20, 20}, {200, 200, 210, 210}},
       {{0, 0, 100, 100}, {200, 200, 210, 210}}},
      {"off the screen edge", {{-20, -20, 10, 10}, {1000, 700, 1100, 800}}, {{0, 0, 10, 10}, {1000, 700, 1024, 768}}},
      {"fractions round out", {{1.5f, 2.25f, 3.5f, 4.75f}}, {{1, 2, 4, 5}}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CViewElement* screen = MakeScreen();
    for (const UI_RECT& area : c.Added) GetRenderManager().AddDirtyArea(area);
    const auto& rects = GetRenderManager().DirtyRects();
    ASSERT_EQ(rects.size(), c.Expected.size());
    for (size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(memcmp(&rects[i], &c.Expected[i], sizeof(UI_RECT)), 0) << i;
      for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(Overlap(rects[i], rects[j]));
    }
    screen->Release();
  }
}

TEST(RenderManager, OffScreenAreasAddNothingAndTheFortyFirstMakesTheScreenDirty) {
  CViewElement* screen = MakeScreen();
  GetRenderManager().AddDirtyArea(UI_RECT{1100, 0, 1200, 50});
  EXPECT_TRUE(GetRenderManager().DirtyRects().empty());
  EXPECT_FALSE(GetRenderManager().IsFlushPending());

  for (INT32 i = 0; i < 41; ++i) {
    const auto x = static_cast<float>(i * 20);
    GetRenderManager().AddDirtyArea(UI_RECT{x, 0, x + 10, 10});
  }
  ASSERT_EQ(GetRenderManager().DirtyRects().size(), 1u);
  const UI_RECT whole = GetRenderManager().DirtyRects()[0];
  EXPECT_EQ(whole.Right - whole.Left, 1024);
  EXPECT_EQ(whole.Bottom - whole.Top, 768);
  EXPECT_TRUE(GetRenderManager().IsFlushPending());
  screen->Release();
}

TEST(RenderManager, RotatedViewDirtiesItsRotatedBoxWidenedByAPixel) {
  CViewElement* screen = MakeScreen();
  CViewElement* view = MakeView(screen, 100, 100, 100, 50);
  view->SetPivotX(50);
  view->SetPivotY(25);
  view->SetRotation(90);
  GetRenderManager().ClearDirty();
  view->InvalidateArea();
  ASSERT_EQ(GetRenderManager().DirtyRects().size(), 1u);
  const UI_RECT r = GetRenderManager().DirtyRects()[0];
  EXPECT_EQ(r.Left, 124);
  EXPECT_EQ(r.Top, 74);
  EXPECT_EQ(r.Right, 176);
  EXPECT_EQ(r.Bottom, 176);
  screen->Release();
}

// The screen drawn from nothing, with no opaque-cover shortcut: the reference for every
// incremental update.
std::vector<UINT32> FullRedraw(CViewElement* root) {
  VIEW_SURFACE* reference = AllocViewSurface(root->GetWidth(), root->GetHeight());
  EXPECT_NE(reference, nullptr);
  for (INT32 i = 0; i < root->GetWidth() * root->GetHeight(); ++i) reference->Pixels[i] = 0xFF000000u;
  UI_RECT whole = root->GetBounds();
  root->Compose(reference->Canvas, 1, &whole, whole, 0, 0);
  std::vector<UINT32> pixels(reference->Pixels, reference->Pixels + root->GetWidth() * root->GetHeight());
  FreeViewSurface(reference);
  return pixels;
}

// How many pixels of the screen differ from the reference (alpha is not shown).
INT32 Differences(const PlatformGraphics& screen, const std::vector<UINT32>& reference) {
  INT32 differ = 0;
  for (UINT32 y = 0; y < screen.Height(); ++y) {
    for (UINT32 x = 0; x < screen.Width(); ++x) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL p = screen.Pixel(x, y);
      const UINT32 shown = UINT32{p.Red} << 16 | UINT32{p.Green} << 8 | p.Blue;
      if (shown != (reference[y * screen.Width() + x] & 0xFFFFFFu)) ++differ;
    }
  }
  return differ;
}

TEST(RenderManager, IncrementalUpdatesEqualAFullRedrawPixelForPixel) {
  Platform platform;
  SetupScreen s = BuildSetupScreen(platform);
  DrawPass();
  PlatformGraphics& screen = platform.Graphics();
  ASSERT_EQ(Differences(screen, FullRedraw(s.Root)), 0);
  // The older page under the opaque one never shows.
  EXPECT_EQ(screen.CountPixels(EFI_GRAPHICS_OUTPUT_BLT_PIXEL{0, 0, 0xFF, 0}), 0u);

  // Pointer sweeps across rows, the dial, the cached group and the rotated badge, hovering.
  for (INT32 step = 0; step < 60; ++step) {
    s.Pointer->SetX(20 + step * 16);
    s.Pointer->SetY(60 + step * 11);
    for (size_t i = 0; i < s.Rows.size(); ++i) {
      const bool under = s.Rows[i]->ContainsPoint(s.Pointer->GetAbsoluteX(), s.Pointer->GetAbsoluteY());
      s.Rows[i]->SetBackgroundColor(under ? kHoverColour : kRowColour);
    }
    if (step % 7 == 0) s.CachedChild->SetBackgroundColor(0xFF000000u | static_cast<UINT32>(step * 4) << 8);
    if (step % 5 == 0) s.Badge->SetRotation(30 + step);
    if (step % 9 == 0) s.Dial->GetView()->SetForegroundColor(0xFF000000u | static_cast<UINT32>(step * 4) << 16);
    DrawPass();
  }
  ASSERT_EQ(Differences(screen, FullRedraw(s.Root)), 0);

  // A dialog over a dimmed page, opened and closed again.
  CViewElement* dim = Box(s.Root, 0, 0, 1024, 768, 0x80000000);
  CViewElement* dialog = Box(dim, 312, 284, 400, 200, 0xFF2B2C2D);
  dialog->SetOpaque(true);
  Box(dialog, 20, 150, 100, 30, 0xFF1CECFE);
  DrawPass();
  EXPECT_EQ(Differences(screen, FullRedraw(s.Root)), 0);
  s.Root->RemoveChild(dim);
  s.Pointer->BringToFront();
  s.Pointer->SetX(330);
  DrawPass();
  EXPECT_EQ(Differences(screen, FullRedraw(s.Root)), 0);

  // A hidden row leaves the page showing where it was.
  s.Rows[3]->SetVisible(false);
  DrawPass();
  EXPECT_EQ(Differences(screen, FullRedraw(s.Root)), 0);
  EndSetupScreen(s);
}

TEST(RenderManager, AnIdlePageCopiesNothingAndAPointerMoveOnlyItsArea) {
  Platform platform;
  SetupScreen s = BuildSetupScreen(platform);
  DrawPass();
  const UINT64 before = platform.Graphics().BltCount();
  const int paints = s.Dial->Paints;
  DrawPass();
  EXPECT_EQ(platform.Graphics().BltCount(), before);

  s.Pointer->SetX(s.Pointer->GetX() + 5);
  ASSERT_EQ(GetRenderManager().DirtyRects().size(), 1u);
  const UI_RECT moved = GetRenderManager().DirtyRects()[0];
  EXPECT_EQ(moved.Right - moved.Left, 37);
  EXPECT_EQ(moved.Bottom - moved.Top, 32);
  DrawPass();
  EXPECT_EQ(platform.Graphics().BltCount(), before + 1);
  // Nothing else was repainted.
  EXPECT_EQ(s.Dial->Paints, paints);
  EndSetupScreen(s);
}

TEST(RenderManager, FrostedViewShowsTheBlurredScreenBehindIt) {
  Platform platform;
  SetupScreen s = BuildSetupScreen(platform);
  DrawPass();
  CViewElement* glass = Box(s.Root, 200, 200, 300, 200, 0x40FFFFFF);
  glass->SetFrostedBackground(true);
  DrawPass();
  // A later flush blurs a fresh frame, not the one blurred before.
  s.Pointer->SetX(s.Pointer->GetX() + 1);
  DrawPass();
  // The blurred reference: the tree under the glass, blurred, then the glass over it.
  glass->SetVisible(false);
  std::vector<UINT32> under = FullRedraw(s.Root);
  ASSERT_TRUE(BoxBlur21(under.data(), 1024, 768));
  glass->SetVisible(true);
  // Beside the colour-filtered tile, where a second blur would spread its edge further.
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL shown = platform.Graphics().Pixel(705, 45);
  const UINT32 expected = under[45 * 1024 + 705];
  EXPECT_NE(expected & 0xFFFFFFu, 0x101418u);
  EXPECT_EQ(UINT32{shown.Red} << 16 | UINT32{shown.Green} << 8 | shown.Blue, expected & 0xFFFFFFu);
  EndSetupScreen(s);
}

TEST(ViewRender, SurfacesExistOnlyForShownViewsThatDrawAndFollowTheSize) {
  Platform platform;
  CViewElement* screen = MakeScreen();
  GetRenderManager().StartScreen(screen, platform.Graphics().Protocol());
  CViewElement* container = MakeView(screen, 0, 0, 300, 300);
  container->SetDrawsContent(true);  // draws content, but has nothing to fill
  CViewElement* filled = Box(screen, 10, 10, 40, 20, 0xFF00FF00);
  CViewElement* justOff = Box(screen, -30, 0, 29, 10, 0xFFFFFFFF);
  CViewElement* touching = Box(screen, -30, 20, 30, 10, 0xFFFFFFFF);
  GetRenderManager().Render();
  EXPECT_EQ(container->GetSurface(), nullptr);
  EXPECT_EQ(justOff->GetSurface(), nullptr);
  EXPECT_NE(touching->GetSurface(), nullptr);
  ASSERT_NE(filled->GetSurface(), nullptr);
  EXPECT_EQ(filled->GetSurface()->Pixels[0], 0xFF00FF00u);

  filled->SetWidth(60);
  EXPECT_EQ(filled->GetSurface(), nullptr);
  GetRenderManager().Render();
  ASSERT_NE(filled->GetSurface(), nullptr);
  EXPECT_EQ(filled->GetSurface()->Width, 60);

  // Culling by hiding frees the surfaces of the subtree; showing again repaints them.
  CViewElement* child = Box(filled, 0, 0, 5, 5, 0xFF0000FF);
  GetRenderManager().Render();
  ASSERT_NE(child->GetSurface(), nullptr);
  filled->SetVisible(false);
  GetRenderManager().Render();
  EXPECT_EQ(filled->GetSurface(), nullptr);
  EXPECT_EQ(child->GetSurface(), nullptr);
  filled->SetVisible(true);
  GetRenderManager().Render();
  EXPECT_NE(child->GetSurface(), nullptr);
  GetRenderManager().StopScreen();
  screen->Release();
}

TEST(ViewRender, ImagesAreScaledToTheViewAndHidingDirtiesChildrenOutsideTheParent) {
  Platform platform;
  CViewElement* screen = MakeScreen();
  GetRenderManager().StartScreen(screen, platform.Graphics().Protocol());
  // The pixels take the view's size; the view then grows and the image is stretched over it.
  CViewElement* picture = MakeView(screen, 0, 0, 4, 4);
  const std::vector<UINT32> red(4 * 4, 0xFFFF0000u);
  picture->SetImageFromPixels(red.data(), red.size() * 4, EFI_GUID{0x1234, 0, 0, {}});
  picture->SetImageVisible(true);
  ASSERT_NE(picture->GetImage(), nullptr);
  picture->SetWidth(8);
  picture->SetHeight(8);
  GetRenderManager().Render();
  ASSERT_NE(picture->GetSurface(), nullptr);
  EXPECT_EQ(picture->GetSurface()->Pixels[7 * 8 + 7], 0xFFFF0000u);

  CViewElement* panel = MakeView(screen, 100, 100, 50, 50);
  CViewElement* popout = Box(panel, 200, 0, 20, 20, 0xFFFFFFFF);  // shown beyond the panel
  (void)popout;
  GetRenderManager().ClearDirty();
  panel->SetVisible(false);
  bool covered = false;
  for (const UI_RECT& r : GetRenderManager().DirtyRects()) covered |= r.Contains(UI_RECT{300, 100, 320, 120});
  EXPECT_TRUE(covered);
  GetRenderManager().StopScreen();
  screen->Release();
}

// A translucent group that draws nothing itself: its picture, drawn once with the group's
// alpha, must look like its children drawn each with their own alpha times the group's.
TEST(ViewRender, CachedPictureDrawsLikeTheLiveSubtree) {
  Platform platform;
  CViewElement* screen = MakeScreen();
  GetRenderManager().StartScreen(screen, platform.Graphics().Protocol());
  Box(screen, 0, 0, 1024, 768, 0xFF101418)->SetOpaque(true);
  CViewElement* group = Box(screen, 100, 100, 300, 200, 0);
  group->SetAlpha(128);
  Box(group, 10, 10, 100, 100, 0xFFFFFFFF);
  Box(group, 150, 10, 100, 100, 0xFF1CECFE)->SetAlpha(200);
  GetRenderManager().Render();
  const std::vector<UINT32> live = FullRedraw(screen);
  group->SetCacheAsPicture(true);
  const std::vector<UINT32> cached = FullRedraw(screen);
  INT32 worst = 0;
  for (size_t i = 0; i < live.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const INT32 a = static_cast<INT32>(cached[i] >> shift & 0xFF);
      const INT32 b = static_cast<INT32>(live[i] >> shift & 0xFF);
      worst = std::max(worst, std::abs(a - b));
    }
  }
  EXPECT_LE(worst, 2);  // rounding of the two blends
  EXPECT_NE(live[150 * 1024 + 150], 0xFF101418u);
  GetRenderManager().StopScreen();
  screen->Release();
}

class UpdateNode final : public CEventListenerNode {
 public:
  explicit UpdateNode(std::vector<int>* log, int name) : log_(log), name_(name) {}
  UpdateNode* FlagAgain = nullptr;  // flagged once from this node's first update
  bool ReleaseSelf = false;

 protected:
  void Update() override {
    log_->push_back(name_);
    if (UpdateNode* again = std::exchange(FlagAgain, nullptr)) again->SetDirty();
    if (ReleaseSelf) Release();
  }

 private:
  std::vector<int>* log_;
  int name_;
};

TEST(DirtyObjectList, FlushRunsFlaggedNodesUntilQuietAndSurvivesSelfRelease) {
  Platform platform;
  std::vector<int> log;
  auto* first = new UpdateNode(&log, 1);
  auto* second = new UpdateNode(&log, 2);  // the head: made last
  auto* quiet = new UpdateNode(&log, 3);
  second->FlagAgain = second;
  first->ReleaseSelf = true;
  first->SetDirty();
  second->SetDirty();
  GetDirtyObjectList().Flush();
  EXPECT_EQ(log, (std::vector<int>{2, 1, 2}));
  EXPECT_FALSE(GetDirtyObjectList().HasDirty());
  quiet->SetDirty();
  GetDirtyObjectList().Flush();
  EXPECT_EQ(log.back(), 3);
  second->Release();
  quiet->Release();
}

TEST(ScreenBackingStore, CaptureAndRestoreTheWholeScreenOfTheSameMode) {
  Platform platform;
  PlatformGraphics& gop = platform.Graphics();
  CScreenBackingStore& store = GetScreenBackingStore();
  store.Attach(gop.Protocol());
  EXPECT_EQ(store.Restore(), EFI_NOT_FOUND);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL blue{0xFF, 0, 0, 0};
  gop.Blt(&blue, EfiBltVideoFill, 0, 0, 10, 10, 20, 20, 0);
  ASSERT_EQ(store.Capture(), EFI_SUCCESS);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{0, 0, 0, 0};
  gop.Blt(&black, EfiBltVideoFill, 0, 0, 0, 0, gop.Width(), gop.Height(), 0);
  ASSERT_EQ(store.Restore(), EFI_SUCCESS);
  EXPECT_EQ(gop.CountPixels(blue), 400u);

  // Rectangles partly off the screen are cut to it.
  std::vector<UINT32> white(gop.Width() * gop.Height(), 0xFFFFFFFFu);
  const UI_RECT rects[] = {{1014, 758, 1100, 900}, {-5, -5, 0, 0}};
  EXPECT_EQ(store.CopyRects(2, rects, white.data()), EFI_SUCCESS);
  EXPECT_EQ(gop.CountPixels(EFI_GRAPHICS_OUTPUT_BLT_PIXEL{0xFF, 0xFF, 0xFF, 0xFF}), 100u);

  // A capture of another mode is not put back.
  ASSERT_EQ(gop.SetMode(0), EFI_SUCCESS);
  EXPECT_EQ(store.Restore(), EFI_NOT_FOUND);
  store.Attach(nullptr);
}

}  // namespace
