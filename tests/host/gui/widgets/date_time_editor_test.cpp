// The date and time editors: opening and closing with the notices the page pauses on, the
// column steps and where they wrap, Set, Cancel, Escape and a release elsewhere, the keys
// between the columns and the buttons, and a date that the clock would refuse.
#include <gtest/gtest.h>

#include "gui/toolkit/text_element.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/date_editor.h"
#include "gui/widgets/text_button.h"
#include "gui/widgets/time_editor.h"
#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

// The time fields and the rest of the record stay zero.
EFI_TIME Date(UINT16 year, UINT8 month, UINT8 day) {
  EFI_TIME time{};
  time.Year = year;
  time.Month = month;
  time.Day = day;
  return time;
}

// The date part is a fixed valid day, so a test can check that setting the time leaves it alone.
EFI_TIME Clock(UINT8 hour, UINT8 minute, UINT8 second) {
  EFI_TIME time = Date(2024, 6, 1);
  time.Hour = hour;
  time.Minute = minute;
  time.Second = second;
  return time;
}

// Makes an enabled, bound editor whose reports go to Recorder. The type is a parameter because one
// editor class serves several, such as VALUE_TIME and VALUE_TIME_SHORT. Focus is set last, on the
// finished editor, so that the tests can open it with s.Key(ACTION_SELECT).
template <typename Editor>
Editor* MakeEditor(ControlScreen& s, UINT32 type, const EFI_TIME& value) {
  auto* editor = MakeWidget<Editor>(s.page, 100, 100, 400, 40);
  editor->ApplyAttributes(nullptr);
  editor->SetBindingData(BoundData());
  editor->SetCallback(Recorder::Callback);
  editor->SetFocusable(true);
  editor->SetState(CONTROL_NORMAL);
  editor->UpdateFocusRegistration();
  editor->SetValueType(type);
  editor->Bind(PoolValue<EFI_TIME>(value), sizeof(EFI_TIME));
  GetInputManager().SetFocus(editor->GetView());
  return editor;
}

// Asks the editor for its value at each call, so a check sees what is bound at that moment and not
// the fields being edited in the picker.
const EFI_TIME& Bound(CControl* editor) { return *static_cast<const EFI_TIME*>(editor->GetBoundValue()); }

std::u16string Text(CTextElement* label) { return Shown(label->Text, label->TextLength); }

// Recorder reads the parameter as 4 bytes, and the comparison covers that value too, so an opening
// notice never equals a closing one.
const REPORT kOpened{kEventPicker, true, PICKER_OPENED};
const REPORT kClosed{kEventPicker, true, PICKER_CLOSED};

TEST(DateEditor, DayMonthAndYearStepsWrapWhereTheCalendarDoes) {
  struct Case {
    EFI_TIME date;
    UINT32 column;
    bool up;
    INT32 expected;
  };
  // February sets the day limit by the full leap year rule: 28 goes up to 29 in 2024 and 2000 but
  // wraps to 1 in 2023 and 2100. Month 13 has no length to wrap at, so day 31 becomes 32. Years
  // wrap only at exactly 1990 and 2100; 2150 lies outside and simply moves to 2151 or 2149.
  const Case cases[] = {
      {Date(2023, 2, 28), DATE_DAY, true, 1},     {Date(2024, 2, 28), DATE_DAY, true, 29},
      {Date(2024, 2, 29), DATE_DAY, true, 1},     {Date(2000, 2, 28), DATE_DAY, true, 29},
      {Date(2100, 2, 28), DATE_DAY, true, 1},     {Date(2024, 3, 1), DATE_DAY, false, 31},
      {Date(2000, 2, 1), DATE_DAY, false, 29},    {Date(2100, 2, 1), DATE_DAY, false, 28},
      {Date(2024, 13, 31), DATE_DAY, true, 32},   {Date(2024, 12, 5), DATE_MONTH, true, 1},
      {Date(2024, 1, 5), DATE_MONTH, false, 12},  {Date(2100, 1, 5), DATE_YEAR, true, 1990},
      {Date(1990, 1, 5), DATE_YEAR, false, 2100}, {Date(2150, 1, 5), DATE_YEAR, true, 2151},
      {Date(2150, 1, 5), DATE_YEAR, false, 2149},
  };
  for (const Case& c : cases) {
    // A new screen for each case clears the recorder and starts with a closed editor.
    ControlScreen s;
    auto* editor = MakeEditor<CDateEditor>(s, VALUE_DATE, c.date);
    Press(editor, ACTION_SELECT, 0);
    editor->Step(c.column, c.up);
    EXPECT_EQ(editor->Field(c.column), c.expected) << c.date.Year << "-" << int(c.date.Month) << "-" << int(c.date.Day);
  }
}

// Follows one edit from opening to commit: 05/09/2024 becomes day 10 and month 4, and the page
// hears opened, activated and closed, in that order.
TEST(DateEditor, EnterOnAColumnWritesTheDateAndClosesWithOneNotice) {
  ControlScreen s;
  auto* editor = MakeEditor<CDateEditor>(s, VALUE_DATE, Date(2024, 5, 9));
  EXPECT_EQ(Text(editor->GetFace()), u"05/09/2024");
  EXPECT_FALSE(Press(editor, ACTION_ESCAPE, 0x17));  // closed: Escape is the page's
  s.Key(ACTION_SELECT);
  ASSERT_TRUE(editor->IsOpen());
  // The face and the panel swap places: one is hidden while the other shows.
  EXPECT_FALSE(editor->GetFace()->GetView()->GetVisible());
  EXPECT_TRUE(editor->GetPanel()->GetVisible());
  // Day labels carry a space on either side, while the year has none.
  EXPECT_EQ(Text(editor->GetValueLabel(DATE_DAY)), u" 09 ");
  EXPECT_EQ(Text(editor->GetValueLabel(DATE_YEAR)), u"2024");
  EXPECT_EQ(s.Focused(), editor->GetValueLabel(DATE_DAY)->GetView());

  s.Key(ACTION_UP);     // day 10
  s.Key(ACTION_RIGHT);  // to the month
  s.Key(ACTION_DOWN);   // month 4
  // Select on a column, not only the Set button, writes all the edited fields to the bound record.
  s.Key(ACTION_SELECT);
  EXPECT_FALSE(editor->IsOpen());
  EXPECT_EQ(Bound(editor).Day, 10);
  EXPECT_EQ(Bound(editor).Month, 4);
  EXPECT_EQ(Bound(editor).Year, 2024);
  ASSERT_EQ(Recorder::Reports.size(), 3u);
  EXPECT_EQ(Recorder::Reports[0], kOpened);
  // Only the code is compared here, so the parameter of this report is left open.
  EXPECT_EQ(Recorder::Reports[1].Code, kEventActivated);
  EXPECT_EQ(Recorder::Reports[2], kClosed);
  EXPECT_EQ(s.Focused(), editor->GetView());
  EXPECT_TRUE(editor->GetFace()->GetView()->GetVisible());
}

// Way 0 is Escape, way 1 the Cancel button and way 2 a release on the page outside the editor.
// Each starts after the day was stepped from 9 to 10, so a wrongly written edit would show up as
// 10.
TEST(DateEditor, EscapeCancelAndAReleaseElsewhereChangeNothing) {
  for (int way = 0; way < 3; ++way) {
    ControlScreen s;
    auto* editor = MakeEditor<CDateEditor>(s, VALUE_DATE, Date(2024, 5, 9));
    s.Key(ACTION_SELECT);
    s.Key(ACTION_UP);
    if (way == 0) s.Key(ACTION_ESCAPE);
    if (way == 1) editor->GetCancelButton()->OnClick(1, 1, 1, nullptr);
    if (way == 2) editor->OnPointerUpElsewhere(0, 0, 0, s.page);
    EXPECT_FALSE(editor->IsOpen()) << way;
    EXPECT_EQ(Bound(editor).Day, 9) << way;
    std::vector<REPORT> expected = {kOpened, kClosed};
    // The Cancel button also sends an activated report, without a parameter, between the two
    // notices. A page therefore cannot take that event alone as proof that the date changed.
    if (way == 1) expected.insert(expected.begin() + 1, REPORT{kEventActivated, false, 0});
    EXPECT_EQ(Recorder::Reports, expected) << way;
  }
}

TEST(DateEditor, KeysMoveTheHighlightAroundTheColumnsAndBetweenSetAndCancel) {
  ControlScreen s;
  auto* editor = MakeEditor<CDateEditor>(s, VALUE_DATE, Date(2024, 5, 9));
  s.Key(ACTION_SELECT);
  // The highlight starts on the day, the first column, so Left wraps round to the year. The two
  // Rights below then pass through the day to the month.
  s.Key(ACTION_LEFT);
  EXPECT_EQ(editor->HighlightedColumn(), DATE_YEAR);
  // The padding flag marks the highlighted column, and it has to leave the old label when the
  // highlight moves.
  EXPECT_TRUE(editor->GetValueLabel(DATE_YEAR)->GetView()->GetAutoSizePadding());
  EXPECT_FALSE(editor->GetValueLabel(DATE_DAY)->GetView()->GetAutoSizePadding());
  s.Key(ACTION_RIGHT);
  s.Key(ACTION_RIGHT);
  EXPECT_EQ(editor->HighlightedColumn(), DATE_MONTH);

  GetInputManager().SetFocus(editor->GetSetButton()->GetView());
  // The key goes to the editor although a button has the focus, so the editor picks the move from
  // the focused view: with Set focused, Up leads to Cancel.
  Press(editor, ACTION_UP);
  EXPECT_EQ(s.Focused(), editor->GetCancelButton()->GetView());
  Press(editor, ACTION_DOWN);
  EXPECT_EQ(s.Focused(), editor->GetSetButton()->GetView());
}

// The day is cut only when the date is written. Stepping 31 January 2023 to February leaves 31 on
// show, and Set then stores 28.
TEST(DateEditor, SetCutsADayPastTheMonthsEnd) {
  ControlScreen s;
  auto* editor = MakeEditor<CDateEditor>(s, VALUE_DATE, Date(2023, 1, 31));
  s.Key(ACTION_SELECT);
  editor->Step(DATE_MONTH, true);
  EXPECT_EQ(editor->Field(DATE_DAY), 31);  // shown as it is while editing
  editor->GetSetButton()->OnClick(1, 1, 1, nullptr);
  EXPECT_EQ(Bound(editor).Month, 2);
  EXPECT_EQ(Bound(editor).Day, 28);
}

TEST(DateEditor, AClickDoesNothingAndADisabledEditorDoesNotOpen) {
  ControlScreen s;
  auto* editor = MakeEditor<CDateEditor>(s, VALUE_DATE, Date(2024, 5, 9));
  editor->OnClick(3, 3, 1, editor->GetView());
  EXPECT_FALSE(editor->IsOpen());
  editor->SetState(CONTROL_DISABLED);
  // False means that the key was not used, so it remains available to the page.
  EXPECT_FALSE(Press(editor, ACTION_SELECT, 0));
  EXPECT_FALSE(editor->IsOpen());
  EXPECT_TRUE(Recorder::Reports.empty());
}

TEST(TimeEditor, HoursMinutesAndSecondsWrapOnlyAtTheirEnds) {
  struct Case {
    EFI_TIME time;
    UINT32 column;
    bool up;
    INT32 expected;
  };
  // Only the exact end values wrap: 23 goes up to 0, but 25, already past the end, goes up to 26
  // and down to 24.
  const Case cases[] = {
      {Clock(23, 0, 0), TIME_HOUR, true, 0},   {Clock(0, 0, 0), TIME_HOUR, false, 23},
      {Clock(0, 59, 0), TIME_MINUTE, true, 0}, {Clock(0, 0, 0), TIME_SECOND, false, 59},
      {Clock(25, 0, 0), TIME_HOUR, true, 26},  {Clock(25, 0, 0), TIME_HOUR, false, 24},
  };
  for (const Case& c : cases) {
    ControlScreen s;
    auto* editor = MakeEditor<CTimeEditor>(s, VALUE_TIME, c.time);
    Press(editor, ACTION_SELECT, 0);
    editor->Step(c.column, c.up);
    EXPECT_EQ(editor->Field(c.column), c.expected);
  }
}

// The short type drops the seconds from the face only. The picker still has all three columns, and
// 09:05:07 ends as 10:05:08.
TEST(TimeEditor, AShortFaceStillSetsTheSeconds) {
  ControlScreen s;
  auto* editor = MakeEditor<CTimeEditor>(s, VALUE_TIME_SHORT, Clock(9, 5, 7));
  EXPECT_EQ(Text(editor->GetFace()), u"09:05");
  s.Key(ACTION_SELECT);
  EXPECT_EQ(Text(editor->GetValueLabel(TIME_HOUR)), u" 09 ");
  EXPECT_EQ(Text(editor->GetValueLabel(TIME_MINUTE)), u" 05 ");
  EXPECT_EQ(Text(editor->GetValueLabel(TIME_SECOND)), u"07");
  s.Key(ACTION_LEFT);  // to the seconds
  s.Key(ACTION_UP);
  // The button steps its own column, the hour, although the highlight is on the seconds; the
  // Select that follows writes both changes.
  editor->GetIncrementButton(TIME_HOUR)->OnClick(1, 1, 1, nullptr);
  s.Key(ACTION_SELECT);
  EXPECT_EQ(Bound(editor).Hour, 10);
  EXPECT_EQ(Bound(editor).Minute, 5);
  EXPECT_EQ(Bound(editor).Second, 8);
  EXPECT_EQ(Bound(editor).Year, 2024);  // the date of the record is left alone
}

TEST(TimeEditor, APageThatRebuildsOnSetIsSafe) {
  ControlScreen s;
  // The hook is a plain function pointer, so its lambda cannot capture; a static local can be used
  // without capturing.
  static CTimeEditor* editor;
  editor = MakeEditor<CTimeEditor>(s, VALUE_TIME, Clock(1, 2, 3));
  Recorder::During = [](void*, UINT32 code) {
    // This takes the editor off the page while it is still inside its own commit. The editor must
    // not count on its view or itself after that report, yet the closing notice has to follow.
    if (code == kEventActivated) editor->GetView()->GetParent()->RemoveChild(editor->GetView());
  };
  s.Key(ACTION_SELECT);
  // The first Select opens the picker and this one commits. From here on the test reads only
  // Recorder, because the editor may be gone.
  s.Key(ACTION_SELECT);
  // The page still hears that the picker closed, so that its refresh runs again.
  ASSERT_EQ(Recorder::Reports.size(), 3u);
  EXPECT_EQ(Recorder::Reports[1].Code, kEventActivated);
  EXPECT_EQ(Recorder::Reports[2], kClosed);
}

}  // namespace
