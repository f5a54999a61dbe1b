// Every control drawn in each of its looks (normal, focused, hover, hover while focused,
// disabled) on the front end's dark ground: each look must draw its text, and the looks of a
// control must differ. With VEMO_WIDGET_PNG_DIR set the sheet is also written there as a PNG
// file, to be looked at.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <functional>

#include "gui/toolkit/text_element.h"
#include "gui/toolkit/view_element.h"
#include "gui/toolkit/view_surface.h"
#include "gui/widgets/date_editor.h"
#include "gui/widgets/drop_down.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/multi_line_editor.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/text_button.h"
#include "gui/widgets/time_editor.h"
#include "gui/widgets/value_text.h"
#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

constexpr UINT32 kGround = 0xFF101418;
constexpr UINT32 kBand = 0xFF2B2C2D;
constexpr UINT32 kAccent = 0xFF1CECFE;
constexpr UINT32 kWhite = 0xFFFFFFFF;
constexpr UINT32 kMuted = 0xFF9FA0A0;
constexpr UINT32 kLine = 0xFF777777;
constexpr INT32 kCellWidth = 200;
constexpr INT32 kCellHeight = 44;
constexpr INT32 kLooks = 5;
const char* const kLookNames[kLooks] = {"normal", "focused", "hover", "hover-focused", "disabled"};

// The theme's colours as a page gives them to its controls.
ATTRIBUTE_RECORD* ThemeAttributes() {
  ATTRIBUTE_RECORD* list = nullptr;
  AddInt(&list, ATTR_TEXT_COLOR, static_cast<INT32>(kWhite));
  AddInt(&list, ATTR_BACKGROUND_COLOR, static_cast<INT32>(kBand));
  AddInt(&list, ATTR_WIDGET_COLOR_A, static_cast<INT32>(kAccent));      // focused text
  AddInt(&list, ATTR_WIDGET_COLOR_A + 1, static_cast<INT32>(kMuted));   // disabled text
  AddInt(&list, ATTR_WIDGET_COLOR_A + 2, static_cast<INT32>(kAccent));  // hover text
  AddInt(&list, ATTR_WIDGET_COLOR_D, static_cast<INT32>(kWhite));       // hover-focused text
  AddInt(&list, ATTR_WIDGET_COLOR_E, static_cast<INT32>(0xFF1E3A40));   // focused background
  AddInt(&list, ATTR_WIDGET_COLOR_F, static_cast<INT32>(0xFF202122));   // disabled background
  AddInt(&list, ATTR_WIDGET_COLOR_G, static_cast<INT32>(0xFF34393B));   // hover background
  AddInt(&list, ATTR_WIDGET_COLOR_H, static_cast<INT32>(0xFF245058));   // hover-focused background
  AddInt(&list, ATTR_TEXT_VERTICAL_ALIGN, 1);
  AddInt(&list, ATTR_DROP_DOWN_BUTTON_WIDTH, 24);
  AddInt(&list, ATTR_DROP_DOWN_BUTTON_HEIGHT, 24);
  AddInt(&list, 1011, static_cast<INT32>(0xFF000000));
  AddInt(&list, 1012, static_cast<INT32>(kAccent));
  return list;
}

void SetLook(CControl* control, INT32 look) {
  if (look == 4) control->SetState(CONTROL_DISABLED);
  if (look == 1 || look == 3) control->OnFocusGained();
  if (look == 2 || look == 3) control->OnPointerEnter(1, 1, 0, control->GetView());
  control->UpdateVisualState();
}

struct Kind {
  const char* Name;
  std::function<CControl*(CViewElement* parent)> Make;
};

template <typename Widget>
Widget* Placed(CViewElement* parent, ATTRIBUTE_RECORD* theme) {
  auto* widget = MakeWidget<Widget>(parent, 0, 0, kCellWidth - 10, kCellHeight - 8);
  widget->ApplyAttributes(theme);
  widget->SetBindingData(BoundData());
  widget->SetCallback(Recorder::Callback);
  widget->SetFocusable(true);
  return widget;
}

void SavePng(const VIEW_SURFACE& surface, INT32 width, INT32 height, const char* name) {
  const char* directory = std::getenv("VEMO_WIDGET_PNG_DIR");
  if (directory == nullptr) return;
  const std::string path = std::string(directory) + "/" + name + ".png";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    std::vector<UINT32> row(static_cast<size_t>(width));
    for (INT32 y = 0; y < height; ++y) {
      for (INT32 x = 0; x < width; ++x) row[static_cast<size_t>(x)] = surface.Pixels[y * width + x] | 0xFF000000u;
      png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
    }
    png_write_end(png, info);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The pixels of a cell that are neither the ground nor the control's own fill: its text.
UINT32 Ink(const VIEW_SURFACE& surface, INT32 width, INT32 left, INT32 top, UINT32 fill) {
  UINT32 ink = 0;
  for (INT32 y = top; y < top + kCellHeight - 8; ++y) {
    for (INT32 x = left; x < left + kCellWidth - 10; ++x) {
      const UINT32 pixel = surface.Pixels[y * width + x] | 0xFF000000u;
      if (pixel != kGround && pixel != fill) ++ink;
    }
  }
  return ink;
}

UINT64 CellHash(const VIEW_SURFACE& surface, INT32 width, INT32 left, INT32 top) {
  UINT64 hash = 1469598103934665603ull;
  for (INT32 y = top; y < top + kCellHeight - 8; ++y) {
    for (INT32 x = left; x < left + kCellWidth - 10; ++x)
      hash = (hash ^ surface.Pixels[y * width + x]) * 1099511628211ull;
  }
  return hash;
}

TEST(ControlLooks, EveryControlDrawsItsTextInEveryLookAndTheLooksDiffer) {
  ControlScreen s;
  ATTRIBUTE_RECORD* theme = ThemeAttributes();
  s.page->SetBackgroundColor(kGround);
  const std::vector<Kind> kinds = {
      {"value text",
       [&](CViewElement* parent) {
         auto* w = Placed<CValueText>(parent, theme);
         w->SetValueType(VALUE_U16);
         w->Bind(PoolValue<UINT16>(3200), 2);
         return w;
       }},
      {"text button",
       [&](CViewElement* parent) {
         auto* w = Placed<CTextButton>(parent, theme);
         w->SetValueType(VALUE_TEXT);
         w->Bind(PoolText(u"Save & Exit"), TextBytes(u"Save & Exit"));
         return w;
       }},
      {"drop-down",
       [&](CViewElement* parent) {
         auto* w = Placed<CDropDown>(parent, theme);
         w->SetValueType(VALUE_OPTION_TEXT);
         w->SetValueKind(VALUE_DESC_OPTIONS);
         w->SetValueDescriptor(PoolOptions({u"Disabled", u"Enabled"}));
         w->Bind(PoolValue<UINT16>(1), 2);
         return w;
       }},
      {"edit box",
       [&](CViewElement* parent) {
         auto* w = Placed<CEditBox>(parent, theme);
         w->SetValueKind(VALUE_DESC_U8);
         w->SetValueDescriptor(PoolRange<UINT8>(VALUE_DESC_U8, 0, 255, 1, kBaseUnsignedDecimal));
         w->SetValueType(VALUE_U8);
         w->Bind(PoolValue<UINT8>(128), 1);
         return w;
       }},
      {"password",
       [&](CViewElement* parent) {
         auto* w = Placed<CEditBox>(parent, theme);
         w->SetValueKind(VALUE_DESC_PLAIN);
         w->SetValueDescriptor(PoolLengths(0, 20));
         w->SetValueType(VALUE_PASSWORD);
         w->Bind(PoolText(u"hunter2"), TextBytes(u"hunter2"));
         return w;
       }},
      {"multi-line",
       [&](CViewElement* parent) {
         auto* w = Placed<CMultiLineEditor>(parent, theme);
         w->SetValueKind(VALUE_DESC_PLAIN);
         w->SetValueDescriptor(PoolLengths(0, 40));
         w->SetValueType(VALUE_TEXT);
         w->Bind(PoolText(u"Notes"), TextBytes(u"Notes"));
         return w;
       }},
      {"date",
       [&](CViewElement* parent) {
         auto* w = Placed<CDateEditor>(parent, theme);
         w->SetValueType(VALUE_DATE);
         EFI_TIME t{};
         t.Year = 2026;
         t.Month = 12;
         t.Day = 29;
         w->Bind(PoolValue<EFI_TIME>(t), sizeof(t));
         return w;
       }},
      {"time",
       [&](CViewElement* parent) {
         auto* w = Placed<CTimeEditor>(parent, theme);
         w->SetValueType(VALUE_TIME);
         EFI_TIME t{};
         t.Hour = 8;
         t.Minute = 30;
         t.Second = 5;
         w->Bind(PoolValue<EFI_TIME>(t), sizeof(t));
         return w;
       }},
  };
  const INT32 width = 40 + kLooks * kCellWidth;
  const INT32 height = 20 + static_cast<INT32>(kinds.size()) * kCellHeight;
  std::vector<CControl*> made;
  for (size_t k = 0; k < kinds.size(); ++k) {
    for (INT32 look = 0; look < kLooks; ++look) {
      CViewElement* cell =
          MakeView(s.page, 20 + look * kCellWidth, 10 + static_cast<INT32>(k) * kCellHeight, kCellWidth, kCellHeight);
      CControl* control = kinds[k].Make(cell);
      control->GetView()->SetX(4);
      control->GetView()->SetY(4);
      SetLook(control, look);
      made.push_back(control);
    }
  }

  VIEW_SURFACE* surface = AllocViewSurface(width, height);
  ASSERT_NE(surface, nullptr);
  for (INT32 i = 0; i < width * height; ++i) surface->Pixels[i] = kGround;
  s.page->Render();
  UI_RECT whole{0, 0, static_cast<float>(width), static_cast<float>(height)};
  s.page->Compose(surface->Canvas, 1, &whole, whole, 0, 0);
  SavePng(*surface, width, height, "controls");

  for (size_t k = 0; k < kinds.size(); ++k) {
    std::vector<UINT64> hashes;
    for (INT32 look = 0; look < kLooks; ++look) {
      CControl* control = made[k * kLooks + static_cast<size_t>(look)];
      const INT32 left = 20 + look * kCellWidth + 4;
      const INT32 top = 10 + static_cast<INT32>(k) * kCellHeight + 4;
      EXPECT_GT(Ink(*surface, width, left, top, control->GetView()->GetBackgroundColor() | 0xFF000000u), 20u)
          << kinds[k].Name << " " << kLookNames[look];
      hashes.push_back(CellHash(*surface, width, left, top));
    }
    // Focus shows, and disabled looks disabled.
    EXPECT_NE(hashes[0], hashes[1]) << kinds[k].Name;
    EXPECT_NE(hashes[0], hashes[4]) << kinds[k].Name;
  }
  FreeViewSurface(surface);
  FreeRootViewHolder();
  FreePropertyList(&theme);
}

}  // namespace
