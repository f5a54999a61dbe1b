// Random keys, characters, pointer events, focus changes and new values on a page of every
// control, under the sanitizers: nothing may crash, leak or read freed memory, and a drop-down
// or picker left open still gives the page its refresh back when it closes.
#include <gtest/gtest.h>

#include <random>

#include "gui/widgets/date_editor.h"
#include "gui/widgets/drop_down.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/image_button.h"
#include "gui/widgets/multi_line_editor.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/text_button.h"
#include "gui/widgets/time_editor.h"
#include "gui/widgets/value_text.h"
#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

// The page hears every report; the parameters differ in size by event, so none is read.
UINT32 gReports = 0;
void CountReport(void*, WIDGET_EVENT*, void*) { ++gReports; }

// Sets up one widget and appends it to all, from which the test loop draws its targets. BoundData
// is neither null nor all ones, so the widget counts as bound. Value type, kind and descriptor are
// left to the caller because they differ by widget.
template <typename Widget>
Widget* Add(ControlScreen& s, std::vector<CControl*>* all, INT32 y) {
  auto* widget = MakeWidget<Widget>(s.page, 20, y, 400, 30);
  widget->ApplyAttributes(nullptr);
  widget->SetBindingData(BoundData());
  widget->SetCallback(CountReport);
  widget->SetFocusable(true);
  widget->SetState(CONTROL_NORMAL);
  widget->UpdateFocusRegistration();
  all->push_back(widget);
  return widget;
}

// Binds a new random value that fits the control's value type; a type without a branch here keeps
// what it has. Many draws lie outside the valid range, so the controls also have to cope with bad
// values. Each value is a fresh pool buffer that this function does not free.
void Rebind(CControl* control, std::mt19937& random) {
  const UINT32 type = control->GetValueType();
  if (type == VALUE_OPTION_TEXT) {
    // A new list has 0 to 14 options while the index runs from 0 to 17, so it can point past the
    // end: with 12 options, indexes 12 to 17 have no option.
    if (random() % 4 == 0) control->SetValueDescriptor(NumberedOptions(random() % 15));
    control->Bind(PoolValue<UINT16>(static_cast<UINT16>(random() % 18)), 2);
  } else if (type == VALUE_DATE || type == VALUE_TIME) {
    EFI_TIME time{};
    // Years run from 1980 to 2119, months from 0 to 13, days from 0 to 32, hours from 0 to 25 and
    // minutes from 0 to 60, so a record can hold month 0, day 32 or the time 25:60.
    time.Year = static_cast<UINT16>(1980 + random() % 140);
    time.Month = static_cast<UINT8>(random() % 14);
    time.Day = static_cast<UINT8>(random() % 33);
    time.Hour = static_cast<UINT8>(random() % 26);
    time.Minute = static_cast<UINT8>(random() % 61);
    control->Bind(PoolValue<EFI_TIME>(time), sizeof(time));
  } else if (type == VALUE_I8) {
    control->Bind(PoolValue<UINT8>(static_cast<UINT8>(random())), 1);
  } else if (type == VALUE_TEXT || type == VALUE_PASSWORD) {
    // The last text has 21 characters, over the password box's limit of 8, and the empty one is
    // below its minimum of 1. All five fit the multi-line editor's limit of 30.
    const char16_t* texts[] = {u"", u"abc", u"line\none\ntwo", u"[:C 05 FFFFFFFF FF000000 x", u"a very long text here"};
    const char16_t* text = texts[random() % 5];
    control->Bind(PoolText(text), TextBytes(text));
  }
}

TEST(ControlsRandom, RandomInputOnAPageOfEveryControlRunsClean) {
  ControlScreen s;
  std::vector<CControl*> all;
  auto* text = Add<CValueText>(s, &all, 10);
  text->SetValueType(VALUE_TEXT);
  auto* button = Add<CTextButton>(s, &all, 50);
  button->SetValueType(VALUE_TEXT);
  Add<CImageButton>(s, &all, 90);
  auto* list = Add<COptionList>(s, &all, 130);
  auto* dropDown = Add<CDropDown>(s, &all, 400);
  // The casts give both list elements one type, which the loop needs to deduce it. NumberedOptions
  // runs once per control, so the two never share a descriptor.
  for (CControl* options : {static_cast<CControl*>(list), static_cast<CControl*>(dropDown)}) {
    options->SetValueType(VALUE_OPTION_TEXT);
    options->SetValueKind(VALUE_DESC_OPTIONS);
    options->SetValueDescriptor(NumberedOptions(12));
  }
  auto* number = Add<CEditBox>(s, &all, 440);
  number->SetValueKind(VALUE_DESC_I8);
  // The range is stored in unsigned bytes, so -100 becomes 156 (0x9C); the signed decimal base
  // tells that it is negative.
  number->SetValueDescriptor(PoolRange<UINT8>(VALUE_DESC_I8, static_cast<UINT8>(-100), 100, 3, kBaseSignedDecimal));
  number->SetValueType(VALUE_I8);
  auto* password = Add<CEditBox>(s, &all, 480);
  password->SetValueKind(VALUE_DESC_PLAIN);
  password->SetValueDescriptor(PoolLengths(1, 8));
  password->SetValueType(VALUE_PASSWORD);
  auto* notes = Add<CMultiLineEditor>(s, &all, 520);
  notes->SetValueKind(VALUE_DESC_PLAIN);
  notes->SetValueDescriptor(PoolLengths(0, 30));
  notes->SetValueType(VALUE_TEXT);
  auto* date = Add<CDateEditor>(s, &all, 600);
  date->SetValueType(VALUE_DATE);
  auto* clock = Add<CTimeEditor>(s, &all, 640);
  clock->SetValueType(VALUE_TIME);

  // The seed is fixed, so a failing step number can be reached again by running the same build.
  std::mt19937 random(20261229);
  for (CControl* control : all) Rebind(control, random);
  // The draw below uses % 11, the length of this array, and has to change with it.
  const CHAR16 characters[] = {u'1', u'9', u'-', u'+', u'a', u'F', u'\r', 0x08, u' ', u'x', 0};
  for (int step = 0; step < 4000; ++step) {
    CControl* control = all[random() % all.size()];
    switch (random() % 9) {
      case 0: Type(control, characters[random() % 11]); break;
      case 1: Press(control, 1 + random() % 25, static_cast<UINT16>(random() % 2)); break;
      case 2: s.Key(1 + random() % 25); break;
      case 3: GetInputManager().SetFocus(control->GetView()); break;
      case 4:
        // The y draw reaches 59 although the widgets are made 30 high, so about half of the clicks
        // fall below the control.
        control->OnClick(static_cast<INT32>(random() % 400), static_cast<INT32>(random() % 60), 1, nullptr);
        break;
      case 5: control->OnPointerUpElsewhere(0, 0, 0, random() % 2 ? s.page : nullptr); break;
      case 6:
        control->OnPointerEnter(1, 1, 0, control->GetView());
        // Half of the time no leave follows, so the control stays hovered into later steps.
        if (random() % 2) control->OnPointerLeave(1, 1, 0, control->GetView());
        break;
      // The value, and sometimes the option list, can be replaced while a popup is open or an edit
      // is under way.
      case 7: Rebind(control, random); break;
      case 8: control->SetState(static_cast<INT32>(random() % 3)); break;
    }
    // Only an open list holds the page's refresh.
    ASSERT_EQ(gPageRefreshEnabled, dropDown->IsOpen() ? 0 : 1) << step;
  }
  // The last step may leave the list open; closing it has to turn the page's refresh back on.
  if (dropDown->IsOpen()) dropDown->ClosePopup();
  EXPECT_EQ(gPageRefreshEnabled, 1);
  // Without this the run would also pass if no widget ever reported to the page.
  EXPECT_GT(gReports, 0u);
}

}  // namespace
