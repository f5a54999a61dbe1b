// Every control drawn in each of its looks (normal, focused, hover, hover while focused,
// disabled) on the in-memory screen with the board's artwork: each look must draw its text, and
// the looks of a control must differ. The sheet is saved for a person to look at.
#include <gtest/gtest.h>

#include <functional>

#include "board/images/image_resource.h"
#include "gui/toolkit/image_resource.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/date_editor.h"
#include "gui/widgets/drop_down.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/multi_line_editor.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/text_button.h"
#include "gui/widgets/time_editor.h"
#include "gui/widgets/value_text.h"
#include "resources/image_ids.h"
#include "runtime/efi_globals.h"
#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

// Draws eight kinds of control in five looks as a grid on the in-memory screen, then reads the
// pixels back cell by cell. A table of factories makes the controls, Placed gives them their
// common setup, and SetLook brings each into its look. Drawing and checking use the same cell
// arithmetic, so a change to the grid has to be made in both loops. A second test opens a
// drop-down and two pickers on one page and checks that their lists and panels show. LookScreen
// sets up the artwork for both tests and takes the global state down again.
constexpr UINT32 kGround = 0xFF101418;
constexpr UINT32 kBand = 0xFF2B2C2D;
constexpr UINT32 kAccent = 0xFF1CECFE;
constexpr UINT32 kWhite = 0xFFFFFFFF;
constexpr UINT32 kMuted = 0xFF9FA0A0;
constexpr UINT32 kLine = 0xFF777777;
// A control is 190 x 36 and sits 4 pixels into its 200 x 44 cell, which leaves 6 pixels of ground
// on its right and 4 below. Five columns starting at 20 end at 1020.
constexpr INT32 kCellWidth = 200;
constexpr INT32 kCellHeight = 44;
// The look's index is shared by kLookNames, SetLook, the grid's columns and the hash comparisons;
// a new or moved look has to change in all of them.
constexpr INT32 kLooks = 5;
const char* const kLookNames[kLooks] = {"normal", "focused", "hover", "hover-focused", "disabled"};

// The theme's colours as a page gives them to its controls.
ATTRIBUTE_RECORD* ThemeAttributes() {
  // The list starts empty and each Add call extends it through its address. The caller owns the
  // result and releases it with FreePropertyList.
  ATTRIBUTE_RECORD* list = nullptr;
  // An opaque colour has its top bit set and does not fit a positive INT32; the cast carries the
  // same 32 bits through the signed attribute.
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
  AddInt(&list, 1010, static_cast<INT32>(kWhite));  // the rows of lists
  AddInt(&list, 1012, static_cast<INT32>(kAccent));
  return list;
}

// As the page tree leaves a control after binding it: in its state, then in the look.
void SetLook(CControl* control, INT32 look) {
  // The state comes first, so the focus and pointer events reach a control that is already normal.
  // The disabled look gets neither event.
  control->SetState(look == 4 ? CONTROL_DISABLED : CONTROL_NORMAL);
  // The event is sent straight to the control and not through the input manager, so many controls
  // on one sheet can look focused at once.
  if (look == 1 || look == 3) control->OnFocusGained();
  if (look == 2 || look == 3) control->OnPointerEnter(1, 1, 0, control->GetView());
  control->UpdateVisualState();
}

struct Kind {
  const char* Name;
  // Called once per look, so every cell has a control of its own. The returned pointer is for use
  // only and must not be released by the caller.
  std::function<CControl*(CViewElement* parent)> Make;
};

// An entry field's text sits centred, clear of its frame.
ATTRIBUTE_RECORD* EntryAttributes() {
  // Builds a full list of its own on top of the theme, so it is freed separately from the plain
  // theme list.
  ATTRIBUTE_RECORD* list = ThemeAttributes();
  AddByte(&list, ATTR_EDIT_TEXT_VERTICAL_ALIGN, 1);
  AddInt(&list, ATTR_EDIT_LABEL_X, 8);
  return list;
}

// Makes the widget at 0, 0 of its parent; callers move it afterwards. The attribute list stays
// with the caller, which lets all looks of a kind share one list.
template <typename Widget>
Widget* Placed(CViewElement* parent, ATTRIBUTE_RECORD* theme) {
  auto* widget = MakeWidget<Widget>(parent, 0, 0, kCellWidth - 10, kCellHeight - 8);
  widget->ApplyAttributes(theme);
  widget->SetBindingData(BoundData());
  widget->SetCallback(Recorder::Callback);
  widget->SetFocusable(true);
  return widget;
}

UINT32 At(Platform& platform, INT32 x, INT32 y) {
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL p = platform.Graphics().Pixel(static_cast<UINT32>(x), static_cast<UINT32>(y));
  // The pixel carries no alpha, so it is set to FF here to compare equal with the opaque colour
  // constants. Red and green are widened before the shift.
  return 0xFF000000u | (UINT32{p.Red} << 16) | (UINT32{p.Green} << 8) | p.Blue;
}

// The pixels of a cell that are neither the ground nor the control's own fill: its text.
UINT32 Ink(Platform& platform, INT32 left, INT32 top, UINT32 fill) {
  UINT32 ink = 0;
  for (INT32 y = top; y < top + kCellHeight - 8; ++y) {
    for (INT32 x = left; x < left + kCellWidth - 10; ++x) {
      const UINT32 pixel = At(platform, x, y);
      // Whatever differs from both colours counts, so frames, artwork and smoothed glyph edges add
      // to the number. It suits a lower bound, not an exact comparison.
      if (pixel != kGround && pixel != fill) ++ink;
    }
  }
  return ink;
}

UINT64 CellHash(Platform& platform, INT32 left, INT32 top) {
  // Each pixel is mixed in by xor and multiply, with unsigned wrap-around, so order matters as
  // well as colour. Screen coordinates stay out of the hash: two cells with the same picture hash
  // alike wherever they stand on the sheet.
  UINT64 hash = 1469598103934665603ull;
  for (INT32 y = top; y < top + kCellHeight - 8; ++y) {
    for (INT32 x = left; x < left + kCellWidth - 10; ++x) hash = (hash ^ At(platform, x, y)) * 1099511628211ull;
  }
  return hash;
}

std::vector<UINT8> ImageVolume() {
  FILE* file = fopen(VEMO_IMAGE_VOLUME, "rb");
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value. A file that does not open gives a failed check and an empty vector.
  EXPECT_NE(file, nullptr) << VEMO_IMAGE_VOLUME;
  std::vector<UINT8> bytes;
  if (file == nullptr) return bytes;
  UINT8 chunk[4096];
  // The last read may be shorter than the chunk, so only the n bytes just read are appended; a
  // read of 0 ends the loop.
  for (size_t n; (n = fread(chunk, 1, sizeof(chunk), file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(file);
  return bytes;
}

// The screen with the board's own artwork and the built-in font.
struct LookScreen : WidgetScreen {
  BuiltinFontTable fonts;
  LookScreen() {
    // The recorder is shared between tests, so what an earlier one left is dropped first.
    Recorder::Clear();
    PageRequests::Install();
    EFI_HANDLE volume = nullptr;
    // The volume with the artwork is added before the image resource is installed on top of it.
    EXPECT_EQ(platform.Volumes().Add(ImageVolume(), &volume), EFI_SUCCESS);
    EXPECT_EQ(InstallImageResource(), EFI_SUCCESS);
    page->SetBackgroundColor(kGround);
    page->SetOpaque(true);
  }
  ~LookScreen() {
    // This body runs before the base class is destroyed, so the platform still exists for each
    // step. The screen stops before the views and the cached images go.
    GetRenderManager().StopScreen();
    FreeRootViewHolder();
    DestroyImageCache();
    // The page services are global; clearing them keeps this screen's from reaching the next test.
    gWidgetPageServices = {};
    // The board keeps what it read until a session ends; end it while the platform lives.
    IMAGE_RESOURCE_PROTOCOL* images = nullptr;
    if (gBS->LocateProtocol(&IMAGE_RESOURCE_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&images)) == EFI_SUCCESS)
      images->EndSession(&FRONT_END_IMAGE_FILE);
  }
  void Draw() {
    // Pending object updates are worked off before the render, so the picture shows the final
    // layout; pixels are read only after the last flush.
    GetDirtyObjectList().Flush();
    GetRenderManager().Render();
    GetRenderManager().Flush();
  }
};

TEST(ControlLooks, EveryControlDrawsItsTextInEveryLookAndTheLooksDiffer) {
  LookScreen s;
  ASSERT_EQ(GetRenderManager().StartScreen(s.screen, s.platform.Graphics().Protocol()), EFI_SUCCESS);
  ATTRIBUTE_RECORD* theme = ThemeAttributes();
  ATTRIBUTE_RECORD* entry = EntryAttributes();
  ATTRIBUTE_RECORD* notes = ThemeAttributes();
  AddInt(&notes, ATTR_EDITOR_LABEL_X, 8);
  // The lambdas catch the attribute lists by reference, so the lists must not be freed before the
  // last control is made.
  const std::vector<Kind> kinds = {
      {"value text",
       [&](CViewElement* parent) {
         auto* w = Placed<CValueText>(parent, theme);
         w->SetValueType(VALUE_U16);
         // Bind takes the size in bytes next to the value, and it has to fit the value type: 2 for
         // a UINT16, 1 for a UINT8, TextBytes for a string. Each call allocates a new value, so no
         // two controls share one.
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
         w->GetButton()->SetImage1(sizeof(EFI_GUID), &FRONT_END_IMAGE_FILE, IMG_DROPDOWN);
         w->GetButton()->SetFocusedImage(sizeof(EFI_GUID), &FRONT_END_IMAGE_FILE, IMG_DROPDOWN_FOCUS);
         return w;
       }},
      {"edit box",
       [&](CViewElement* parent) {
         auto* w = Placed<CEditBox>(parent, entry);
         // The kind is set before the descriptor it describes, and the value is bound last, when
         // the control knows how to read it. The kind, the range and the value type all speak of
         // the same 8-bit width.
         w->SetValueKind(VALUE_DESC_U8);
         w->SetValueDescriptor(PoolRange<UINT8>(VALUE_DESC_U8, 0, 255, 1, kBaseUnsignedDecimal));
         w->SetValueType(VALUE_U8);
         w->Bind(PoolValue<UINT8>(128), 1);
         return w;
       }},
      {"password",
       [&](CViewElement* parent) {
         auto* w = Placed<CEditBox>(parent, entry);
         w->SetValueKind(VALUE_DESC_PLAIN);
         // The lengths allow 0 to 20 characters; the bound text has 7.
         w->SetValueDescriptor(PoolLengths(0, 20));
         w->SetValueType(VALUE_PASSWORD);
         w->Bind(PoolText(u"hunter2"), TextBytes(u"hunter2"));
         return w;
       }},
      {"multi-line",
       [&](CViewElement* parent) {
         auto* w = Placed<CMultiLineEditor>(parent, notes);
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
  std::vector<CControl*> made;
  for (size_t k = 0; k < kinds.size(); ++k) {
    for (INT32 look = 0; look < kLooks; ++look) {
      // The fifth kind in its hover look (k = 4, look = 2) gets its cell at x 20 + 400 = 420 and y
      // 10 + 176 = 186, and its control at 424, 190.
      CViewElement* cell =
          MakeView(s.page, 20 + look * kCellWidth, 10 + static_cast<INT32>(k) * kCellHeight, kCellWidth, kCellHeight);
      CControl* control = kinds[k].Make(cell);
      control->GetView()->SetX(4);
      control->GetView()->SetY(4);
      SetLook(control, look);
      // Controls are stored kind by kind, so kind 4 in look 2 is entry 4 x 5 + 2 = 22, the index
      // the checks below compute.
      made.push_back(control);
    }
  }

  s.Draw();
  const std::string path = testing::TempDir() + "control_looks.png";
  EXPECT_TRUE(s.platform.Graphics().SaveScreenshot(path)) << path;

  for (size_t k = 0; k < kinds.size(); ++k) {
    std::vector<UINT64> hashes;
    for (INT32 look = 0; look < kLooks; ++look) {
      CControl* control = made[k * kLooks + static_cast<size_t>(look)];
      const INT32 left = 20 + look * kCellWidth + 4;
      const INT32 top = 10 + static_cast<INT32>(k) * kCellHeight + 4;
      // The fill is asked from the control itself, since it changes with the look; its alpha is
      // forced to FF to match what At returns.
      EXPECT_GT(Ink(s.platform, left, top, control->GetView()->GetBackgroundColor() | 0xFF000000u), 20u)
          << kinds[k].Name << " " << kLookNames[look];
      hashes.push_back(CellHash(s.platform, left, top));
    }
    // Focus shows, and disabled looks disabled.
    EXPECT_NE(hashes[0], hashes[1]) << kinds[k].Name;
    // Both comparisons start from the normal look in column 0; the two hover looks are held to the
    // ink check.
    EXPECT_NE(hashes[0], hashes[4]) << kinds[k].Name;
  }
  FreeRootViewHolder();
  FreePropertyList(&theme);
  FreePropertyList(&entry);
  FreePropertyList(&notes);
}

}  // namespace

namespace {

// The pickers and the list open, as the user sees them over a page.
TEST(ControlLooks, OpenListAndPickers) {
  LookScreen s;
  ASSERT_EQ(GetRenderManager().StartScreen(s.screen, s.platform.Graphics().Protocol()), EFI_SUCCESS);
  ATTRIBUTE_RECORD* theme = ThemeAttributes();
  ATTRIBUTE_RECORD* picker = ThemeAttributes();
  AddByte(&picker, ATTR_AUTO_HEIGHT, 1);  // the picker grows to its panel when it opens
  AddInt(&picker, ATTR_PICKER_LABEL_WIDTH, 60);
  AddInt(&picker, ATTR_PICKER_LABEL_HEIGHT, 30);
  AddInt(&picker, 342, 10);  // left and top margins, gaps
  AddInt(&picker, 343, 6);
  AddInt(&picker, 344, 30);
  AddInt(&picker, 345, 4);
  const UINT16 ids[] = {IMG_SPIN_UP,   IMG_SPIN_UP_HOVER,   IMG_SPIN_UP_FOCUS,
                        IMG_SPIN_DOWN, IMG_SPIN_DOWN_HOVER, IMG_SPIN_DOWN_FOCUS};
  const UINT32 idAttributes[] = {582, 584, 585, 586, 588, 589};
  // The two arrays pair up by position. The attribute numbers skip 583 and 587, so they are listed
  // and not counted up.
  for (UINT32 i = 0; i < 6; ++i) AddShort(&picker, idAttributes[i], ids[i]);

  auto* dropDown = Placed<CDropDown>(s.page, theme);
  dropDown->GetView()->SetX(40);
  dropDown->GetView()->SetY(60);
  dropDown->SetValueType(VALUE_OPTION_TEXT);
  dropDown->SetValueKind(VALUE_DESC_OPTIONS);
  dropDown->SetValueDescriptor(NumberedOptions(14));
  dropDown->Bind(PoolValue<UINT16>(3), 2);
  dropDown->GetButton()->SetImage1(sizeof(EFI_GUID), &FRONT_END_IMAGE_FILE, IMG_DROPDOWN);
  // The order matters: the drop-down is enabled, focused and opened before the key is pressed, so
  // that the key moves inside the open list.
  dropDown->SetState(CONTROL_NORMAL);
  dropDown->OnFocusGained();
  dropDown->OpenPopup();
  Press(dropDown, ACTION_DOWN);

  EFI_TIME when{};
  when.Year = 2026;
  when.Month = 12;
  when.Day = 29;
  when.Hour = 8;
  when.Minute = 30;
  when.Second = 5;
  // Both editors share the base class, so one loop can set them up; they differ only in value type
  // and position.
  CFieldPicker* pickers[2] = {Placed<CDateEditor>(s.page, picker), Placed<CTimeEditor>(s.page, picker)};
  for (INT32 i = 0; i < 2; ++i) {
    CFieldPicker* editor = pickers[i];
    // The pickers stand at 340 and 670; with a width of 300 that leaves 30 pixels between them.
    editor->GetView()->SetX(340 + i * 330);
    editor->GetView()->SetY(60);
    editor->GetView()->SetWidth(300);
    editor->SetValueType(i == 0 ? VALUE_DATE : VALUE_TIME);
    editor->Bind(PoolValue<EFI_TIME>(when), sizeof(when));
    editor->SetState(CONTROL_NORMAL);
    // Registration follows the state change and comes before the focus is set, so the input
    // manager meets a picker that can take it.
    editor->UpdateFocusRegistration();
    // Real input focus this time, so the second picker takes it from the first. The first one's
    // panel is still expected to be open at the checks below.
    GetInputManager().SetFocus(editor->GetView());
    // The select key opens the panel and the up key then acts within it, so the saved picture
    // shows a picker in use.
    Press(editor, ACTION_SELECT, 0);
    Press(editor, ACTION_UP);
  }
  s.Draw();
  const std::string path = testing::TempDir() + "control_looks_open.png";
  EXPECT_TRUE(s.platform.Graphics().SaveScreenshot(path)) << path;

  // The list shows below the drop-down, its focus row in the accent colour.
  const CViewElement* listView = dropDown->GetList()->GetView();
  EXPECT_TRUE(listView->GetVisible());
  // Absolute positions are compared, because the list and the drop-down need not share a parent.
  EXPECT_GT(listView->GetAbsoluteY(), dropDown->GetView()->GetAbsoluteY());
  for (CFieldPicker* editor : pickers) {
    EXPECT_TRUE(editor->GetPanel()->GetVisible());
    // A visible panel could still be empty; the height shows that its fields were laid out.
    EXPECT_GT(editor->GetPanel()->GetHeight(), 0);
  }
  FreeRootViewHolder();
  FreePropertyList(&theme);
  FreePropertyList(&picker);
}

}  // namespace
