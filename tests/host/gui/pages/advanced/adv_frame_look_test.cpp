// The Advanced Mode frame of the board's forms drawn with the real widget classes on the
// in-memory screen. The picture is saved for a person to look at; the checks read the pixels of
// the bars, the page area and the monitor panel.
#include <gtest/gtest.h>

#include "gui/pages/advanced/adv_frame.h"
#include "gui/pages/common/theme.h"
#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/widget_factory.h"
#include "tests/host/gui/toolkit/view_fixture.h"
#include "tests/host/textui/pages/board_setup.h"

const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {};

namespace {

class AdvFrameLook : public BoardSetup {
 protected:
  void SetUp() override {
    BoardSetup::SetUp();
    WidgetFactorySetClasses(WidgetClassTable());
    screen_ = MakeScreen();
    CRootViewHolder* holder = GetRootViewHolder();
    holder->TopLevelView = screen_;
    CViewElement* pages = MakeView(screen_, 0, 0, 1024, 768);
    pages->SetOwner(holder);
    ASSERT_EQ(GetRenderManager().StartScreen(screen_, platform.Graphics().Protocol()), EFI_SUCCESS);
  }
  void TearDown() override {
    FreeRootViewHolder();
    BoardSetup::TearDown();
  }
  void Draw() {
    GetDirtyObjectList().Flush();
    GetRenderManager().Render();
    GetRenderManager().Flush();
  }
  UINT32 At(UINT32 x, UINT32 y) {
    const EFI_GRAPHICS_OUTPUT_BLT_PIXEL p = platform.Graphics().Pixel(x, y);
    return 0xFF000000u | (UINT32{p.Red} << 16) | (UINT32{p.Green} << 8) | p.Blue;
  }

  CViewElement* screen_ = nullptr;
};

TEST_F(AdvFrameLook, TheStartPageInItsFrame) {
  AdvBuildFrame();
  ASSERT_NE(gAdvFrameRoot, nullptr);
  UiShowPage(gAdvFrameRoot, nullptr);
  AdvHideAllTabPages();
  AdvOpenPage(PageOfForm(ADV_FORM_START));
  Draw();
  const std::string path = testing::TempDir() + "adv_frame.png";
  EXPECT_TRUE(platform.Graphics().SaveScreenshot(path)) << path;

  EXPECT_EQ(At(512, 20), theme::kBand);           // top bar
  EXPECT_EQ(At(400, 300), theme::kGroundRaised);  // page area
  EXPECT_EQ(At(930, 400), theme::kBand);          // monitor panel
  EXPECT_EQ(At(512, 750), theme::kBand);          // bottom bar
  EXPECT_EQ(At(840, 300), theme::kGround);        // the gap between page and panel
}

}  // namespace
