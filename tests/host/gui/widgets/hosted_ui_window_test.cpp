// The hosted-interface window: sized to what the interface reports (and only when that is
// believable), its frame shown, dragged by its frame only, and pulled back onto the screen on
// release with the interface told its new origin.
#include "gui/widgets/hosted_ui_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/toolkit/render_manager.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

// A keyboard of a given size at a given place, filling its frames with one colour.
struct FakeKeyboard {
  HOSTED_UI_PROTOCOL protocol = {};
  UINT32 Top = 500, Left = 300, Width = 400, Height = 250;
  UINT32 SetTop = 0, SetLeft = 0;
  int Frames = 0;
};
FakeKeyboard gKeyboard;

EFI_STATUS EFIAPI GetSize(HOSTED_UI_PROTOCOL*, UINT32* width, UINT32* height) {
  *width = gKeyboard.Width;
  *height = gKeyboard.Height;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI GetPosition(HOSTED_UI_PROTOCOL*, UINT32, UINT32* top, UINT32* left) {
  *top = gKeyboard.Top;
  *left = gKeyboard.Left;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI SetPosition(HOSTED_UI_PROTOCOL*, UINT32, UINT32 top, UINT32 left) {
  gKeyboard.SetTop = top;
  gKeyboard.SetLeft = left;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI GetFrame(HOSTED_UI_PROTOCOL*, void* pixels) {
  ++gKeyboard.Frames;
  auto* p = static_cast<UINT32*>(pixels);
  for (UINTN i = 0; i < UINTN{gKeyboard.Width} * gKeyboard.Height; ++i) p[i] = 0xFF3366CC;
  return EFI_SUCCESS;
}

struct WindowScreen : WidgetScreen {
  CHostedUiWindow* window;
  WindowScreen() {
    gKeyboard = {};
    gKeyboard.protocol.GetSize = GetSize;
    gKeyboard.protocol.GetPosition = GetPosition;
    gKeyboard.protocol.SetPosition = SetPosition;
    gKeyboard.protocol.GetFrame = GetFrame;
    GetRenderManager().SetRootView(screen);
    window = MakeWidget<CHostedUiWindow>(page, 0, 0, 10, 10);
    window->SetHostedUi(&gKeyboard.protocol);
  }
  ~WindowScreen() { GetRenderManager().SetRootView(nullptr); }
};

TEST(HostedUiWindow, TakesTheInterfacesSizeWithATitleStripOfAFifthAndShowsItsFrame) {
  WindowScreen s;
  ASSERT_TRUE(s.window->Refresh(true, nullptr, 0));
  EXPECT_EQ(s.window->GetTitleHeight(), 50u);
  const CViewElement* own = s.window->GetView();
  EXPECT_EQ(own->GetX(), 300 - 2);
  EXPECT_EQ(own->GetY(), 500 - 50);
  EXPECT_EQ(own->GetWidth(), 404);
  EXPECT_EQ(own->GetHeight(), 50 + 250 + 2);
  const CViewElement* image = s.window->GetImageView();
  EXPECT_EQ(image->GetX(), 2);
  EXPECT_EQ(image->GetY(), 50);
  EXPECT_EQ(image->GetWidth(), 400);
  EXPECT_EQ(image->GetHeight(), 250);
  EXPECT_NE(image->GetImage(), nullptr);
  EXPECT_EQ(gKeyboard.Frames, 1);

  std::vector<UINT32> few(10);
  EXPECT_FALSE(s.window->Refresh(false, few.data(), few.size() * 4)) << "fewer pixels than the frame";
}

TEST(HostedUiWindow, UnbelievableSizesShowNothing) {
  struct {
    UINT32 width, height;
  } cases[] = {{0, 250}, {400, 0}, {0x40000000, 0x40000000}, {5000, 10}};
  for (const auto& c : cases) {
    WindowScreen s;
    gKeyboard.Width = c.width;
    gKeyboard.Height = c.height;
    EXPECT_FALSE(s.window->Refresh(true, nullptr, 0)) << c.width << "x" << c.height;
    EXPECT_EQ(gKeyboard.Frames, 0);
    EXPECT_EQ(s.window->GetView()->GetWidth(), 10);
  }
}

TEST(HostedUiWindow, OnlyTheFrameDragsAndADropIsPulledBackOnScreen) {
  WindowScreen s;
  ASSERT_TRUE(s.window->Refresh(true, nullptr, 0));
  CViewElement* own = s.window->GetView();
  s.window->OnPointerEnter(5, 5, 0, s.window->GetImageView());
  s.window->OnPointerDown(5, 5, 0, s.window->GetImageView());
  EXPECT_FALSE(s.window->DragEnabled) << "a press on the picture belongs to the keyboard";
  s.window->OnPointerUp(5, 5, 0, s.window->GetImageView());

  s.window->OnPointerEnter(1, 1, 0, own);
  s.window->OnPointerDown(1, 1, 0, own);
  EXPECT_TRUE(s.window->DragEnabled);
  EXPECT_TRUE(s.window->IsPressed());
  own->SetX(1024 - 100);  // dragged partly off the right edge
  own->SetY(-40);
  s.window->OnPointerUp(1, 1, 0, own);
  EXPECT_EQ(own->GetX() + own->GetWidth(), 1024);
  EXPECT_EQ(own->GetY(), 0);
  EXPECT_FALSE(s.window->IsPressed());
  EXPECT_FALSE(s.window->DragEnabled);
  EXPECT_EQ(gKeyboard.SetLeft, static_cast<UINT32>(1024 - 404 + 2));
  EXPECT_EQ(gKeyboard.SetTop, 50u);
}

}  // namespace
