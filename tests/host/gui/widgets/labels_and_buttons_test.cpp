// Value texts, images and buttons: what a bound value shows and how the views fit it, the
// per-state looks (a colour of 0 is no colour, except the normal background), the hover image
// that must go when the pointer leaves, the text over an image, and when a button reports.
#include <gtest/gtest.h>

#include "gui/toolkit/text_element.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/image_button.h"
#include "gui/widgets/image_control.h"
#include "gui/widgets/image_with_text.h"
#include "gui/widgets/page_option_row.h"
#include "gui/widgets/text_button.h"
#include "gui/widgets/value_text.h"
#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

template <typename Widget>
Widget* Make(ControlScreen& s, ATTRIBUTE_RECORD* list, INT32 width = 200, INT32 height = 40) {
  auto* widget = MakeWidget<Widget>(s.page, 10, 10, width, height);
  widget->ApplyAttributes(list);
  widget->SetBindingData(BoundData());
  widget->SetCallback(Recorder::Callback);
  widget->SetFocusable(true);
  return widget;
}

struct Attributes {
  ATTRIBUTE_RECORD* list = nullptr;
  ~Attributes() { FreePropertyList(&list); }
};

TEST(ValueText, ShowsTheValueAndAnEmptyTextCollapsesAnAutoSizingText) {
  ControlScreen s;
  Attributes a;
  AddByte(&a.list, ATTR_AUTO_HEIGHT, 1);
  AddByte(&a.list, ATTR_AUTO_WIDTH, 1);
  auto* text = Make<CValueText>(s, a.list);
  text->SetValueType(VALUE_I16);
  text->Bind(PoolValue<INT16>(-42), 2);
  CTextElement* label = text->GetLabel();
  EXPECT_EQ(Shown(label->Text, label->TextLength), u"-42");
  EXPECT_GT(text->GetView()->GetHeight(), 0);
  EXPECT_GT(text->GetView()->GetWidth(), 0);

  text->SetValueType(VALUE_TEXT);
  text->Bind(PoolText(u""), 2);
  EXPECT_EQ(text->GetView()->GetHeight(), 0);
  EXPECT_EQ(text->GetView()->GetWidth(), 0);
  // The label never keeps a text that a new binding freed.
  EXPECT_EQ(label->Text, text->GetDisplayText());
}

TEST(ValueText, ANormalBackgroundOfZeroClearsAndTheOtherLooksKeepTheirs) {
  ControlScreen s;
  Attributes a;
  AddInt(&a.list, ATTR_WIDGET_COLOR_E, static_cast<INT32>(0xFF224466));  // focused background
  AddInt(&a.list, ATTR_WIDGET_COLOR_A, static_cast<INT32>(0xFF1CECFE));  // focused text
  auto* text = Make<CValueText>(s, a.list);
  CViewElement* view = text->GetView();
  view->SetBackgroundColor(0xFF123456);
  text->OnFocusGained();
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF224466u);
  EXPECT_EQ(text->GetLabel()->GetView()->GetForegroundColor(), 0xFF1CECFEu);
  text->OnPointerEnter(1, 1, 0, view);  // hover while focused gives no colours: both stay
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF224466u);
  text->OnPointerLeave(1, 1, 0, view);
  text->OnFocusLost();
  EXPECT_EQ(view->GetBackgroundColor(), 0u);

  text->OnClick(1, 1, 1, view);
  EXPECT_EQ(Recorder::Codes(), std::vector<UINT32>{kEventValueTextClicked});
  text->SetState(CONTROL_DISABLED);
  text->OnClick(1, 1, 1, view);
  EXPECT_EQ(Recorder::Reports.size(), 1u);
}

TEST(ImageControl, TheHoverImageShowsOverTheNormalOneOnlyWhileThePointerIsThere) {
  ControlScreen s;
  Attributes a;
  AddShort(&a.list, ATTR_IMAGE_ID_0, 0x0A10);
  AddShort(&a.list, ATTR_IMAGE_ID_3, 0x0A11);
  auto* image = Make<CImageControl>(s, a.list);
  CViewElement* view = image->GetView();
  image->UpdateVisualState();
  EXPECT_EQ(ShownImageId(image->GetImageView()), 0x0A10);

  image->OnPointerEnter(1, 1, 0, view);
  EXPECT_EQ(ShownImageId(image->GetOverlayView()), 0x0A11);
  EXPECT_TRUE(image->GetOverlayView()->GetImageVisible());
  image->OnPointerLeave(1, 1, 0, view);
  EXPECT_FALSE(image->GetHover());
  EXPECT_FALSE(image->GetOverlayView()->GetImageVisible());
  image->OnPointerEnter(1, 1, 0, view);
  EXPECT_TRUE(image->GetOverlayView()->GetImageVisible());

  // Without a hover image the overlay never shows.
  Attributes b;
  AddShort(&b.list, ATTR_IMAGE_ID_0, 0x0A10);
  auto* plain = Make<CImageControl>(s, b.list);
  EXPECT_EQ(plain->GetOverlayView()->GetAlpha(), 0);
}

TEST(ImageWithText, TheTextIsWhiteAndCentredUnlessThePagePlacesIt) {
  ControlScreen s;
  Attributes a;
  AddInt(&a.list, ATTR_TEXT_COLOR, static_cast<INT32>(0xFF00FF00));
  auto* centred = Make<CImageWithText>(s, a.list, 120, 60);
  centred->Bind(PoolText(u"CPU"), TextBytes(u"CPU"));
  CViewElement* textView = centred->GetText()->GetView();
  EXPECT_EQ(textView->GetForegroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(textView->GetX(), (120 - 3) / 2 - textView->GetWidth() / 2);
  EXPECT_EQ(textView->GetY(), 60 / 2 - textView->GetHeight() / 2);

  Attributes b;
  AddInt(&b.list, ATTR_IMAGE_TEXT_Y, 12);
  auto* placed = Make<CImageWithText>(s, b.list, 120, 60);
  placed->Bind(PoolText(u"GPU"), TextBytes(u"GPU"));
  EXPECT_EQ(placed->GetText()->GetView()->GetX(), -1);
  EXPECT_EQ(placed->GetText()->GetView()->GetY(), 12);
  placed->SetState(CONTROL_HIDDEN);
  EXPECT_FALSE(placed->GetText()->GetView()->GetVisible());
}

TEST(TextButton, ReportsItsActivationFocusAndHoverOnlyWhenItMay) {
  struct Case {
    bool focusable;
    bool evenUnfocusable;
    bool boundData;
    bool hoverNotes;
    std::vector<UINT32> expected;  // click, focus in and out, pointer in and out
  };
  const Case cases[] = {
      {true, false, true, false, {9, 26, 27}}, {true, false, true, true, {29, 9, 26, 29, 27, 28, 29}},
      {false, false, true, true, {}},          {false, true, true, true, {9}},
      {true, false, false, true, {}},
  };
  for (const Case& c : cases) {
    ControlScreen s;
    Attributes a;
    if (c.evenUnfocusable) AddByte(&a.list, ATTR_BUTTON_ACTIVATE_UNFOCUSABLE, 1);
    if (c.hoverNotes) AddByte(&a.list, ATTR_BUTTON_HOVER_NOTIFICATIONS, 1);
    auto* button = Make<CTextButton>(s, a.list);
    button->SetFocusable(c.focusable);
    if (!c.boundData) button->SetBindingData(NoBindingData());
    CViewElement* view = button->GetView();
    button->OnClick(1, 1, 1, view);
    button->OnFocusGained();
    button->OnFocusLost();
    button->OnPointerEnter(1, 1, 0, view);
    button->OnPointerLeave(1, 1, 0, view);
    EXPECT_EQ(Recorder::Codes(), c.expected) << c.focusable << c.evenUnfocusable << c.boundData << c.hoverNotes;
  }
}

TEST(TextButton, AnActivateOnFocusButtonActsOnTheFocusNotOnTheClick) {
  ControlScreen s;
  Attributes a;
  AddByte(&a.list, ATTR_BUTTON_ACTIVATE_ON_FOCUS, 1);
  auto* button = Make<CTextButton>(s, a.list);
  button->OnClick(1, 1, 1, button->GetView());
  EXPECT_TRUE(Recorder::Reports.empty());
  button->OnFocusGained();
  EXPECT_EQ(Recorder::Codes(), std::vector<UINT32>{kEventActivated});
}

TEST(TextButton, LaysOutItsTextAndShowsTheSelectedLookFaintly) {
  ControlScreen s;
  Attributes a;
  AddByte(&a.list, ATTR_BUTTON_ICON_PLACEMENT, ICON_LEFT);
  AddInt(&a.list, ATTR_WIDGET_COLOR_E, static_cast<INT32>(0xFF336699));
  AddInt(&a.list, ATTR_WIDGET_VALUE_I, static_cast<INT32>(0xFFFFAA00));
  auto* button = Make<CTextButton>(s, a.list, 300, 40);
  button->SetValueType(VALUE_TEXT);
  button->Bind(PoolText(u"Save"), TextBytes(u"Save"));
  // Beside no icon, the button is as wide as its label.
  EXPECT_EQ(button->GetView()->GetWidth(), button->GetLabel()->GetView()->GetWidth());

  button->GetView()->SetSelected(true);
  button->OnSelectedChanged();
  EXPECT_EQ(button->GetView()->GetBackgroundColor(), 0x14336699u);
  EXPECT_EQ(button->GetLabel()->GetView()->GetForegroundColor(), 0xFFFFAA00u);
  button->GetView()->SetSelected(false);
  button->OnSelectedChanged();
  EXPECT_EQ(button->GetView()->GetBackgroundColor(), button->BackgroundColor);
}

TEST(ImageButton, ShowsTheImagesOfItsStateAndTheToggledOnes) {
  struct Case {
    bool toggled, focused, hover, disabled;
    UINT16 background;
    bool icon;
  };
  // Ids: normal 1, focused 2, hover 3, hover-focused 4.
  const Case cases[] = {
      {false, false, false, false, 1, false}, {true, false, false, false, 3, false},
      {false, true, false, false, 2, false},  {true, true, false, false, 3, true},
      {false, false, true, false, 2, false},  {true, false, true, false, 4, false},
      {true, true, false, true, 3, false},
  };
  for (const Case& c : cases) {
    ControlScreen s;
    Attributes a;
    AddShort(&a.list, ATTR_IMAGE_ID_0, 1);
    AddShort(&a.list, ATTR_IMAGE_ID_1, 2);
    AddShort(&a.list, ATTR_IMAGE_ID_3, 3);
    AddShort(&a.list, ATTR_IMAGE_ID_4, 4);
    auto* button = Make<CImageButton>(s, a.list);
    button->Toggled = c.toggled;
    if (c.disabled) button->SetState(CONTROL_DISABLED);
    if (c.focused) button->OnFocusGained();
    if (c.hover) button->CControl::OnPointerEnter(1, 1, 0, nullptr);
    button->UpdateVisualState();
    EXPECT_EQ(ShownImageId(button->GetBackgroundView()), c.background)
        << c.toggled << c.focused << c.hover << c.disabled;
    EXPECT_EQ(button->GetIconView()->GetVisible(), c.icon);
  }
}

TEST(PageOptionRow, IsAFocusableEntryThatReportsItsActivation) {
  ControlScreen s;
  auto* row = new CPageOptionRow(s.page);
  row->Release();
  EXPECT_EQ(row->GetView()->GetWidth(), s.page->GetWidth());
  row->SetBindingData(BoundData());
  row->SetCallback(Recorder::Callback);
  EXPECT_FALSE(Press(row, ACTION_NEXT));
  Press(row, ACTION_SELECT);
  row->OnClick(1, 1, 1, row->GetView());
  EXPECT_EQ(Recorder::Codes(), (std::vector<UINT32>{kEventActivated, kEventActivated}));
  EXPECT_FALSE(Recorder::Reports[0].HasParameter);
}

}  // namespace
