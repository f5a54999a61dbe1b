// The question controls on the board's pages where a behaviour needs more than a walk through
// the pages shows: clock fields, the number formats, the tab strip in a narrow bar, links that
// lead nowhere, and the replacement methods of the form data's readiness hook.
#include "core/browser/package_notify.h"
#include "core/hooks/hooks.h"
#include "tests/host/textui/pages/board_setup.h"
#include "textui/control_classes.h"
#include "textui/draw.h"

namespace {

void NoHotKey(TuiObject*, TuiObject*, void*) {}

}  // namespace

const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {
    {0x0D, 0, 0, NoHotKey, 0}, {0x11, 0, 0, NoHotKey, 0}, {0x12, 0, 0, NoHotKey, 0}, {0x16, 0, 0, NoHotKey, 0},
    {0x10, 0, 0, NoHotKey, 0}, {0x14, 0, 0, NoHotKey, 0}, {0x0C, 0, 0, NoHotKey, 0}, {0x0F, 0, 0, NoHotKey, 0},
    {0x0B, 0, 0, NoHotKey, 0}, {0x17, 0, 0, NoHotKey, 0}, {0x15, 0, 0, NoHotKey, 0},
};

namespace {

constexpr TEST_KEY kPlus = {0, u'+'};
constexpr TEST_KEY kMinus = {0, u'-'};
constexpr TEST_KEY kTab = {0, u'\t'};

EFI_TIME Clock() {
  EFI_TIME now{};
  EXPECT_EQ(gRT->GetTime(&now, nullptr), EFI_SUCCESS);
  return now;
}

void SetClock(UINT16 year, UINT8 month, UINT8 day, UINT8 hour, UINT8 minute, UINT8 second) {
  EFI_TIME time = Clock();
  time.Year = year;
  time.Month = month;
  time.Day = day;
  time.Hour = hour;
  time.Minute = minute;
  time.Second = second;
  ASSERT_EQ(gRT->SetTime(&time), EFI_SUCCESS);
}

TEST(TuiDate, TheWeekdayFollowsTheCalendar) {
  struct CASE {
    UINT16 Year;
    UINT8 Month, Day, Weekday;
  } cases[] = {{2024, 1, 1, 1}, {2025, 1, 1, 3}, {2000, 2, 29, 2}, {2023, 12, 31, 0}, {1999, 3, 6, 6}};
  for (const CASE& c : cases)
    EXPECT_EQ(ComputeDayOfWeek(c.Year, c.Month, c.Day), c.Weekday) << c.Year << "-" << int{c.Month};
}

TEST(TuiNumeric, FormatsAndStepsAtTheQuestionsWidth) {
  CHAR16 text[16] = {};
  TuiNumeric numeric{};
  numeric.Text = text;
  numeric.MaxLength = 12;
  struct CASE {
    UINT8 Base;
    UINT16 Width;
    UINT64 Value;
    const char16_t* Shown;
  } cases[] = {{TUI_BASE_HEX, 1, 0x1F, u"1f"},          {TUI_BASE_SIGNED, 1, 0xFB, u"-5"},
               {TUI_BASE_SIGNED, 2, 0xFFFE, u"-2"},     {TUI_BASE_SIGNED, 4, 0xFFFFFFFF, u"-1"},
               {TUI_BASE_UNSIGNED, 2, 10000, u"10000"}, {TUI_BASE_SIGNED, 1, 0x7F, u"127"}};
  for (const CASE& c : cases) {
    numeric.Base = c.Base;
    numeric.Control.ValueSize = c.Width;
    TuiNumericFormat(&numeric, c.Value);
    EXPECT_EQ(std::u16string(text), c.Shown);
  }

  // No wrap-around: a step that would leave the range changes nothing.
  numeric.Base = TUI_BASE_UNSIGNED;
  numeric.Control.ValueSize = 1;
  numeric.Minimum = 60;
  numeric.Maximum = 95;
  numeric.Step = 5;
  BOOLEAN changed = TRUE;
  EXPECT_EQ(TuiNumericStep(95, &numeric, TRUE, &changed), 95u);
  EXPECT_FALSE(changed);
  EXPECT_EQ(TuiNumericStep(90, &numeric, TRUE, &changed), 95u);
  EXPECT_TRUE(changed);
  EXPECT_EQ(TuiNumericStep(62, &numeric, FALSE, &changed), 62u);
  EXPECT_FALSE(changed);
  // Signed display compares as signed numbers: -5 is below a minimum of -4.
  numeric.Base = TUI_BASE_SIGNED;
  numeric.Minimum = 0xFC;  // -4
  numeric.Maximum = 0x04;
  numeric.Step = 1;
  EXPECT_EQ(TuiNumericStep(0xFC, &numeric, FALSE, &changed), 0xFCu);
  EXPECT_FALSE(changed);
  EXPECT_TRUE(TuiNumericIsInRange(&numeric, 0xFE));
  EXPECT_FALSE(TuiNumericIsInRange(&numeric, 0xFB));
}

TEST_F(BoardSetup, ClockFieldsStepWithWrapAroundAndTypedDigitsAreStoredOnLeaving) {
  SetClock(2023, 3, 31, 23, 42, 0);
  FocusPrompt(u"System Date");
  Press({kMinus});  // 31 February is refused: the day drops to the month's last
  EXPECT_EQ(Clock().Month, 2);
  EXPECT_EQ(Clock().Day, 28);

  FocusPrompt(u"System Time");
  Press({kPlus});
  EXPECT_EQ(Clock().Hour, 0) << "23 steps up to 0";
  Press({kTab});
  Press({Char(u'1')});
  EXPECT_NE(FocusedRow().find("21"), std::string::npos) << "the typed digit enters from the right";
  Press({Char(u'5'), kTab});
  EXPECT_EQ(Clock().Minute, 15);
  Press({Char(u'3'), kEscape});
  EXPECT_EQ(Clock().Second, 0) << "Escape drops what was typed";
}

TEST_F(BoardSetup, TheTabStripShowsTheGroupOfTheCurrentTabInANarrowBar) {
  Press({kRight, kRight, kRight, kRight});  // Boot
  TuiFrame* menu = TuiPageFrame(TuiApplicationCurrentPage(), TUI_FRAME_MENU);
  auto* bar = static_cast<TuiMenuBar*>(TuiFrameCurrentControl(menu));
  ASSERT_NE(bar, nullptr);
  TuiSetDimensions(bar, 34, 1);
  TuiDraw(bar);
  const std::string strip = ImageRow(bar->Row);
  EXPECT_NE(strip.find("Boot"), std::string::npos);
  EXPECT_EQ(strip.find("Main"), std::string::npos) << "an earlier group is not shown";
  EXPECT_EQ(gTuiScreen->Characters[bar->Row * TuiScreenColumns() + bar->Column], 0x25C4) << "earlier tabs";
  EXPECT_GT(bar->ShownGroup, 0);

  // Right on the last tab goes to the first tab's page.
  Press({kRight, kRight, kRight});
  EXPECT_EQ(CurrentForm(), 0x2713);
}

TEST_F(BoardSetup, ALinkToNoPageAndEscapeAtTheTopLeaveTheUserWhereHeIs) {
  Press({});
  const UINT32 page = app->CurrentPage;
  CONTROL_CALLBACK_CONTEXT record{TUI_CALLBACK_SUBMENU, kPageRecordSize, {}};
  record.Page.PageIndex = kNoDestinationPage;
  TuiOnSubmenuSelected(MainFrame(), Focused(), &record);
  EXPECT_EQ(app->CurrentPage, page);
  EXPECT_EQ(app->PageChanged, 0);

  TuiActionInput escape{};
  escape.Kind = TUI_INPUT_KEY;
  escape.Data.Key.ScanCode = ScanCode::Escape;
  EXPECT_EQ(TuiHandleAction(TuiApplicationCurrentPage(), &escape), EFI_NOT_FOUND) << "no form to go back to";
  EXPECT_EQ(app->CurrentPage, page);
}

// The hook patches the classes' tables for the rest of the driver's life, so it runs here alone.
TEST_F(BoardSetup, TheReadinessHookLeavesDatesAndNumbersUndrawnAndNumbersDeaf) {
  HookInvoke(HOOK_SETUP_DATA_READY, nullptr);
  EXPECT_EQ(gTuiNumericMethods.Draw(nullptr), EFI_UNSUPPORTED);
  TuiClearScreen(0);
  Press({});
  EXPECT_EQ(RowWith("[Wednesday"), -1) << "the date is not drawn";
  EXPECT_GE(RowWith("[12:00:"), 0) << "the time still is";

  SetClock(2025, 1, 1, 23, 0, 0);
  FocusPrompt(u"System Time");
  Press({kPlus});
  EXPECT_EQ(Clock().Hour, 0);

  Press({kRight});
  ASSERT_EQ(CurrentForm(), kTuningForm);
  EXPECT_EQ(RowWith("CPU Ratio"), -1) << "numbers are not drawn";
  Press({kDown});
  ASSERT_EQ(ControlType(Focused()->Control), CTRL_NUMERIC);
  const std::vector<UINT8> ratio = Cached(0, 160, 1);
  Press({Char(u'5'), kEnter, kPlus});
  EXPECT_EQ(Cached(0, 160, 1), ratio);
}

}  // namespace

namespace {

// Form sets that changed while setup ran are applied between actions, and the pages, which
// point into the forms, are built again.
TEST_F(BoardSetup, PendingFormSetChangesRebuildThePagesBetweenActions) {
  Press({});
  const TuiPage* before = TuiApplicationCurrentPage();
  const UINT16 form = before->Page.FormId;
  gPackageNotifyPending = true;
  Press({kDown});
  EXPECT_FALSE(gPackageNotifyPending);
  EXPECT_NE(TuiApplicationCurrentPage(), before);
  EXPECT_EQ(CurrentForm(), form) << "the user stays on the page he was on";
  EXPECT_GE(RowWith("System Date"), 0) << "and it is drawn again";
}

}  // namespace
