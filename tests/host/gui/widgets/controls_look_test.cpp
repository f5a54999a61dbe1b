// The indicators, switches, clock, value items and the ordered list drawn on the in-memory
// screen with the build's own artwork, each in its looks. The picture is saved for a person to
// look at; the checks read the pixels that matter.
#include <gtest/gtest.h>

#include <cmath>

#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/render_manager.h"
#include "gui/widgets/animated_image.h"
#include "gui/widgets/animated_switch.h"
#include "gui/widgets/clock_display.h"
#include "gui/widgets/fan_curve_chart.h"
#include "gui/widgets/fan_profile_preview.h"
#include "gui/widgets/level_bar.h"
#include "gui/widgets/ordered_scroll_container.h"
#include "gui/widgets/two_way_toggle.h"
#include "gui/widgets/value_item.h"
#include "gui/widgets/value_scale.h"
#include "resources/image_ids.h"
#include "runtime/efi_globals.h"
#include "tests/host/gui/toolkit/text_fixture.h"
#include "tests/host/gui/widgets/artwork_fixture.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

constexpr UINT32 kGround = 0xFF101112;
constexpr UINT32 kBand = 0xFF2B2C2D;
constexpr UINT32 kAccent = 0xFF1CECFE;

UINT32 At(Platform& platform, UINT32 x, UINT32 y) {
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL p = platform.Graphics().Pixel(x, y);
  return 0xFF000000u | (UINT32{p.Red} << 16) | (UINT32{p.Green} << 8) | p.Blue;
}

struct LookScreen : WidgetScreen {
  BuiltinFontTable fonts;
  Artwork artwork{platform};
  LookScreen() {
    page->SetBackgroundColor(kGround);
    page->SetOpaque(true);
  }
  void Draw() {
    GetDirtyObjectList().Flush();
    GetRenderManager().Render();
    GetRenderManager().Flush();
  }
};

CTwoWayToggle* MakeToggle(LookScreen& s, INT32 x, INT32 y, bool value, void (*look)(CTwoWayToggle*)) {
  auto* toggle = MakeWidget<CTwoWayToggle>(s.page, x, y, 80, 24);
  ATTRIBUTE_RECORD* attributes = nullptr;
  const UINT16 ids[] = {IMG_TOGGLE_ON,       IMG_TOGGLE_OFF,       IMG_TOGGLE_ON_DISABLED, IMG_TOGGLE_OFF_DISABLED,
                        IMG_TOGGLE_ON_FOCUS, IMG_TOGGLE_OFF_FOCUS, IMG_TOGGLE_ON_HOVER,    IMG_TOGGLE_OFF_HOVER,
                        IMG_TOGGLE_ON_FOCUS, IMG_TOGGLE_OFF_FOCUS};
  for (UINT32 i = 0; i < 10; ++i) AddShort(&attributes, ATTR_TOGGLE_ID_FIRST + i, ids[i]);
  AddInt(&attributes, 305, static_cast<INT32>(0xFFFFFFFF));
  AddInt(&attributes, 314, static_cast<INT32>(kAccent));
  AddInt(&attributes, 315, static_cast<INT32>(0xFF777777));
  AddInt(&attributes, 316, static_cast<INT32>(kAccent));
  toggle->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  toggle->SetFocusable(true);
  auto* cell = static_cast<UINT8*>(PoolAllocZeroed(1));
  *cell = value ? 1 : 0;
  toggle->Bind(cell, 1);
  toggle->SetState(CONTROL_NORMAL);
  look(toggle);
  return toggle;
}

TEST(ControlsLook, EveryControlInItsLooks) {
  LookScreen s;
  ASSERT_EQ(GetRenderManager().StartScreen(s.screen, s.platform.Graphics().Protocol()), EFI_SUCCESS);

  // Toggles: on and off in the normal, focused, hover and disabled looks.
  void (*looks[])(CTwoWayToggle*) = {
      [](CTwoWayToggle*) {},
      [](CTwoWayToggle* t) { t->OnFocusGained(); },
      [](CTwoWayToggle* t) { t->OnPointerEnter(1, 1, 0, t->GetView()); },
      [](CTwoWayToggle* t) { t->SetState(CONTROL_DISABLED); },
  };
  std::vector<CTwoWayToggle*> toggles;
  for (int i = 0; i < 4; ++i) {
    toggles.push_back(MakeToggle(s, 40 + 100 * i, 40, true, looks[i]));
    toggles.push_back(MakeToggle(s, 40 + 100 * i, 80, false, looks[i]));
  }

  // A level bar at 60 percent on a band.
  auto* band = MakeView(s.page, 40, 130, 400, 40);
  band->SetBackgroundColor(kBand);
  auto* bar = MakeWidget<CLevelBar>(s.page, 60, 142, 300, 16);
  auto* level = static_cast<UINT32*>(PoolAllocZeroed(4));
  *level = 60;
  bar->Bind(level, 4);

  // A dial from 150 to 390 degrees (open at the bottom) showing 600, on a light ground as its
  // colours ask.
  auto* dialGround = MakeView(s.page, 500, 30, 220, 220);
  dialGround->SetBackgroundColor(0xFFE8E8E8);
  auto* scale = MakeWidget<CValueScale>(s.page, 510, 40, 200, 200);
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddInt(&attributes, ATTR_SCALE_START_ANGLE, 150);
  AddInt(&attributes, ATTR_SCALE_END_ANGLE, 390);
  scale->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  scale->SetValueType(VALUE_U16);
  auto* reading = static_cast<UINT16*>(PoolAllocZeroed(2));
  *reading = 600;
  scale->Bind(reading, 2);

  // The performance switch halfway through its slide, and a fan in its third frame.
  auto* performance = MakeWidget<CAnimatedSwitch>(s.page, 40, 200, 90, 80);
  AddShort(&attributes, ATTR_IMAGE_ID_0, IMG_MODE_DIAL_1);
  performance->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  performance->GetOutgoing()->SetImageFromCache(&kUiImageResourceGuid, IMG_MODE_DIAL_0);
  performance->SetImageId(IMG_MODE_DIAL_2);
  performance->StartSwitchAnimation();
  performance->StepTo(0.5);
  auto* fan = MakeWidget<CAnimatedImage>(s.page, 160, 220, 40, 40);
  fan->OnPeriod();
  fan->OnPeriod();

  // The clock on a band, and two value items: one focused, one hovered with its state icon.
  EFI_TIME now = {2026, 12, 29, 8, 45, 0, 0, 0, 0, 0, 0};
  gRT->SetTime(&now);
  auto* clockBand = MakeView(s.page, 30, 300, 190, 44);
  clockBand->SetBackgroundColor(kBand);
  auto* clock = MakeWidget<CClockDisplay>(s.page, 40, 304, 170, 36);
  clock->ApplyAttributes(nullptr);
  std::vector<CValueItem*> items;
  for (int i = 0; i < 2; ++i) {
    auto* item = MakeWidget<CValueItem>(s.page, 260, 300 + 40 * i, 220, 30);
    AddInt(&attributes, 305, static_cast<INT32>(0xFFFFFFFF));
    AddInt(&attributes, 306, static_cast<INT32>(kBand));
    AddInt(&attributes, 314, static_cast<INT32>(kAccent));
    AddInt(&attributes, 316, static_cast<INT32>(kAccent));
    AddInt(&attributes, 336, static_cast<INT32>(0xFF1E3B40));
    AddInt(&attributes, 337, static_cast<INT32>(0xFF333435));
    AddShort(&attributes, ATTR_ITEM_STATE_ICON_HOVER, IMG_FAVOURITE);
    AddShort(&attributes, ATTR_ITEM_STATE_ICON_POINTED, IMG_FAVOURITE_HOVER);
    item->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
    item->SetValueType(VALUE_TEXT);
    const char16_t* text = i == 0 ? u"Boot Option Priorities" : u"SATA Mode";
    item->Bind(WideStrDup(text), (WideStrLen(text) + 1) * sizeof(CHAR16));
    item->SetState(CONTROL_NORMAL);
    items.push_back(item);
  }
  items[0]->OnFocusGained();
  items[1]->OnPointerEnter(220 - 10, 15, 0, items[1]->GetView());

  // An ordered list of boot entries with the third one being dragged up.
  auto* list = MakeWidget<COrderedScrollContainer>(s.page, 560, 300, 260, 200);
  AddInt(&attributes, 346, 4);
  AddInt(&attributes, 347, 4);
  list->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  std::vector<CViewElement*> entries;
  for (int i = 0; i < 5; ++i) {
    TestRow* row = TestRow::Make(list->GetClientContainer(), 240, 32);
    row->GetView()->SetBackgroundColor(i == 2 ? 0xFF1E3B40 : kBand);
    entries.push_back(row->GetView());
  }
  entries[2]->BringToFront();
  GetDirtyObjectList().Flush();
  entries[2]->SetY(entries[2]->GetY() - 12);

  // The fan preview over its grid, and a temperature history.
  FAN_PROFILE_SET set = {};
  set.ProfileKind = FAN_PROFILE_STANDARD;
  const INT32 temperatures[] = {20, 70, 120, 170, 220};
  const INT32 duties[] = {120, 100, 70, 40, 10};
  for (UINT32 i = 0; i < kFanCurvePoints; ++i) {
    set.Curves[FAN_CURVE_STANDARD].Temperature[i] = temperatures[i];
    set.Curves[FAN_CURVE_STANDARD].Duty[i] = duties[i];
  }
  FAN_PREVIEW_MODE curveMode = {1, {}, 100, {}};
  FAN_PREVIEW_MODE historyMode = {0, {}, 100, {}};
  auto* grid = MakeView(s.page, 40, 560, 270, 169);
  grid->SetImageVisible(true);
  grid->SetImageFromCache(&kUiImageResourceGuid, IMG_FAN_PREVIEW_GRID);
  auto* fanCurve = MakeWidget<CFanProfilePreview>(s.page, 40, 560, 270, 169);
  auto* history = MakeWidget<CFanProfilePreview>(s.page, 340, 560, 200, 120);
  for (auto [preview, mode] : {std::pair{fanCurve, &curveMode}, std::pair{history, &historyMode}}) {
    const UINTN setAddress = reinterpret_cast<UINTN>(&set);
    const UINTN modeAddress = reinterpret_cast<UINTN>(mode);
    PageNodeAddAttribute(&attributes, ATTR_PREVIEW_PROFILE_SET, sizeof(setAddress), &setAddress);
    PageNodeAddAttribute(&attributes, ATTR_PREVIEW_MODE, sizeof(modeAddress), &modeAddress);
    AddInt(&attributes, ATTR_PREVIEW_OFFSET_X, 12);
    AddInt(&attributes, ATTR_PREVIEW_OFFSET_Y, 10);
    AddInt(&attributes, ATTR_PREVIEW_LINE_COLOR, static_cast<INT32>(kAccent));
    if (preview == history) AddInt(&attributes, ATTR_WIDTH, 200);
    preview->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
  }
  for (size_t i = 0; i < history->Samples.size(); ++i)
    history->Samples[i] = static_cast<UINT16>(50 + 20 * std::sin(static_cast<double>(i) / 15));
  history->GetView()->Invalidate();

  // The fan chart in manual mode over its grid: the saved curve and the live points, the second
  // point raised since the last save.
  auto* chartGrid = MakeView(s.page, 580, 520, 440, 246);
  chartGrid->SetImageVisible(true);
  chartGrid->SetImageFromCache(&kUiImageResourceGuid, IMG_FAN_CHART_GRID);
  auto* chart = MakeWidget<CFanCurveChart>(s.page, 580, 520, 440, 246);
  const INT32 pointX[] = {0, 80, 180, 280, 380};
  const INT32 pointY[] = {200, 170, 120, 70, 20};
  for (UINT32 i = 0; i < kFanCurvePoints; ++i) {
    TestRow* point = TestRow::Make(chart->GetClientContainer(), 10, 10);
    point->GetView()->SetBackgroundColor(0xFFFFFFFF);
    point->GetView()->SetX(pointX[i]);
    point->GetView()->SetY(pointY[i]);
  }
  chart->SetMode(FAN_PROFILE_MANUAL);
  chart->SavePoints();
  chart->GetLayout()->Points()[2]->SetY(90);

  s.Draw();
  const std::string path = testing::TempDir() + "controls_look.png";
  EXPECT_TRUE(s.platform.Graphics().SaveScreenshot(path)) << path;

  // The level bar: orange to 60 percent of its trough, white after it.
  EXPECT_EQ(At(s.platform, 60 + 100, 150), CLevelBar::kBarColor);
  EXPECT_EQ(At(s.platform, 60 + 250, 150), CLevelBar::kTroughColor);
  // The dragged entry lies over the one above it.
  EXPECT_EQ(At(s.platform, 600, 300 + 4 + 2 * 36 - 10), 0xFF1E3B40u);
  // The focused value item's fill.
  EXPECT_EQ(At(s.platform, 262, 302), 0xFF1E3B40u);
  GetRenderManager().StopScreen();
}

}  // namespace
