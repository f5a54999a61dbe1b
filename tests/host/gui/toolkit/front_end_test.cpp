// Graphical setup sessions on the in-memory platform: started from a loaded driver, left with
// Esc, torn down; the pointer source as the input manager reads it; the date fields the pages
// edit.
#include "gui/toolkit/front_end.h"

#include <gtest/gtest.h>

#include "core/post/post_display.h"
#include "core/post/post_status.h"
#include "core/startup/driver_entry.h"
#include "core/variables/defaults.h"
#include "gui/toolkit/page_events.h"
#include "gui/toolkit/ui_scale.h"
#include "runtime/efi_globals.h"
#include "tests/host/core/setup_data/setup_data_fixture.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/simple_text_input.h"

namespace {

// A pointer source that reports what the test sets and counts the calls the session makes.
struct ScriptedPointerSource {
  CONSOLE_READY_PROTOCOL protocol{};
  INT32 X = 0;
  INT32 Y = 0;
  UINT32 Code = POINTER_CODE_NONE;
  INT32 Range[4] = {};
  UINTN Stops = 0;
  UINTN Refreshes = 0;

  ScriptedPointerSource() {
    protocol.Refresh = Refresh;
    protocol.SetRange = SetRange;
    protocol.Show = protocol.Hide = Nothing;
    protocol.GetState = GetState;
    protocol.GetButton = GetButton;
    protocol.SetCursorStyle = protocol.SetMode = Set;
    protocol.Stop = Stop;
  }
  static EFI_STATUS EFIAPI Refresh(CONSOLE_READY_PROTOCOL* self) {
    ++Of(self)->Refreshes;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetRange(CONSOLE_READY_PROTOCOL* self, INT32 left, INT32 top, INT32 right, INT32 bottom) {
    auto* source = Of(self);
    source->Range[0] = left, source->Range[1] = top, source->Range[2] = right, source->Range[3] = bottom;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Nothing(CONSOLE_READY_PROTOCOL*) { return EFI_SUCCESS; }
  static EFI_STATUS EFIAPI Set(CONSOLE_READY_PROTOCOL*, UINT32) { return EFI_SUCCESS; }
  static EFI_STATUS EFIAPI GetState(CONSOLE_READY_PROTOCOL* self, INT32* x, INT32* y, UINT32* code) {
    *x = Of(self)->X, *y = Of(self)->Y, *code = 0;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetButton(CONSOLE_READY_PROTOCOL* self, UINT32* code) {
    *code = Of(self)->Code;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Stop(CONSOLE_READY_PROTOCOL* self) {
    ++Of(self)->Stops;
    return EFI_SUCCESS;
  }
  static ScriptedPointerSource* Of(CONSOLE_READY_PROTOCOL* self) {
    return reinterpret_cast<ScriptedPointerSource*>(self);
  }
};

class FrontEndSession : public ::testing::Test {
 protected:
  void InstallPointer() {
    ASSERT_EQ(gBS->InstallProtocolInterface(&pointerHandle_, &CONSOLE_READY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                            &pointer_.protocol),
              EFI_SUCCESS);
  }
  void LoadDriver() { ASSERT_EQ(SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable()), EFI_SUCCESS); }
  void SetUp() override { gSetupFrontEnd = &gGraphicalFrontEnd; }
  // What a session must leave behind: the POST display's own members, no tables, no fonts and
  // a black screen.
  void ExpectSessionGone() {
    EXPECT_EQ(gPostDisplayProtocol.PostShowMessageBox, postMembers_.PostShowMessageBox);
    EXPECT_EQ(gPostDisplayProtocol.PostShowMenu, postMembers_.PostShowMenu);
    EXPECT_EQ(gPostDisplayProtocol.PostShowProgressBox, postMembers_.PostShowProgressBox);
    EXPECT_EQ(gPostDisplayProtocol.PostCreateProgressBar, postMembers_.PostCreateProgressBar);
    EXPECT_EQ(gUiCoreBuilt, 0);
    EXPECT_EQ(gFontTable, nullptr);
    EXPECT_EQ(gFontCount, 0);
    const UINTN black = platform_.Graphics().CountPixels({0, 0, 0, 0});
    EXPECT_EQ(black, UINTN{platform_.Graphics().Width()} * platform_.Graphics().Height());
  }

  Platform platform_;
  FirmwareFileWithSections file_{platform_, {SetupDataBlob().Section()}};
  ScriptedPointerSource pointer_;
  EFI_HANDLE pointerHandle_ = nullptr;
  POST_DISPLAY_PROTOCOL postMembers_ = gPostDisplayProtocol;
};

TEST_F(FrontEndSession, SixSessionsInOneBootLeaveNoMemoryBehind) {
  LoadDriver();
  InstallPointer();
  postMembers_ = gPostDisplayProtocol;
  UINT64 mark = 0;
  for (int session = 0; session < 6; ++session) {
    platform_.Keyboard().Press(ScanCode::Escape);
    ASSERT_EQ(UiStartFrontEnd(platform_.ImageHandle(), platform_.SystemTable()), EFI_SUCCESS) << session;
    EXPECT_EQ(platform_.Keyboard().Pending(), 0u);
    EXPECT_EQ(pointer_.Stops, UINTN(session + 1));
    EXPECT_EQ(gPostStatus, POST_STATUS_FRONT_END_RUNNING);
    ExpectSessionGone();
    // The first session may leave what a boot keeps once made; every later one gives back all.
    if (session == 0) {
      mark = platform_.Memory().Mark();
    } else {
      EXPECT_TRUE(platform_.Memory().LiveBlocks(mark).empty()) << session << platform_.Memory().DescribeLive(mark);
    }
  }
  // The pointer's range is the screen of the 1024-wide mode, drawn at the design scale.
  EXPECT_EQ(std::vector<INT32>(pointer_.Range, pointer_.Range + 4), (std::vector<INT32>{0, 0, 1024, 768}));
  EXPECT_EQ(gUiScaleX, 1.0f);
  EXPECT_EQ(gUiScaleY, 1.0f);
}

TEST_F(FrontEndSession, WithoutAPointerSourceNoSessionStarts) {
  LoadDriver();
  platform_.Keyboard().Press(ScanCode::Escape);
  const UINT64 mark = platform_.Memory().Mark();
  EXPECT_EQ(UiStartFrontEnd(platform_.ImageHandle(), platform_.SystemTable()), EFI_NOT_FOUND);
  EXPECT_EQ(platform_.Keyboard().Pending(), 1u);  // no loop read it
  EXPECT_EQ(gPostDisplayProtocol.PostShowMessageBox, postMembers_.PostShowMessageBox);
  EXPECT_TRUE(platform_.Memory().LiveBlocks(mark).empty()) << platform_.Memory().DescribeLive(mark);
}

// Setup data that cannot be built into tables must not leave a black screen waiting for ever:
// the session ends at once with the build's status.
TEST_F(FrontEndSession, ATableBuildThatFailsEndsTheSessionWithItsStatus) {
  InstallPointer();
  platform_.Keyboard().Press(ScanCode::Escape);
  const EFI_STATUS status = UiStartFrontEnd(platform_.ImageHandle(), platform_.SystemTable());
  EXPECT_TRUE(EFI_ERROR(status));
  EXPECT_EQ(platform_.Keyboard().Pending(), 1u);
  EXPECT_EQ(pointer_.Stops, 1u);
  ExpectSessionGone();
}

TEST_F(FrontEndSession, ThePointerAdapterReportsChangesOnlyWithTheirButtons) {
  InstallPointer();
  pointer_.X = 10, pointer_.Y = 20;
  CPointerSourceAdapter adapter(&pointer_.protocol, 1024, 768);
  POINTER_STATE state{};
  EXPECT_EQ(adapter.GetState(&state), EFI_NOT_READY);  // nothing moved since the adapter was made
  struct CASE {
    UINT32 Code;
    bool Primary, Aux, Secondary, WheelUp, WheelDown;
  };
  const CASE cases[] = {
      {POINTER_CODE_PRIMARY, true, false, false, false, false},
      {POINTER_CODE_AUX, false, true, false, false, false},
      {POINTER_CODE_SECONDARY, false, false, true, false, false},
      {POINTER_CODE_WHEEL_UP, false, false, false, true, false},
      {POINTER_CODE_WHEEL_DOWN, false, false, false, false, true},
      {3, false, false, false, false, false},
  };
  for (const CASE& c : cases) {
    pointer_.Code = c.Code;
    ASSERT_EQ(adapter.GetState(&state), EFI_SUCCESS) << c.Code;
    EXPECT_EQ((std::vector<bool>{state.Primary, state.Aux, state.Secondary, state.WheelUp, state.WheelDown}),
              (std::vector<bool>{c.Primary, c.Aux, c.Secondary, c.WheelUp, c.WheelDown}))
        << c.Code;
    EXPECT_EQ(adapter.GetState(&state), EFI_NOT_READY) << c.Code;
  }
  pointer_.X = 11;
  ASSERT_EQ(adapter.GetState(&state), EFI_SUCCESS);
  EXPECT_EQ(state.X, 11);
  EXPECT_EQ(state.Y, 20);
  CPointerSourceAdapter none(nullptr, 1024, 768);
  EXPECT_TRUE(EFI_ERROR(none.GetState(&state)));
}

TEST(DateFields, AreClampedAndKeepTheDayWithinItsMonth) {
  struct CASE {
    EFI_TIME Before;
    DATE_TIME_FIELD Field;
    UINT16 Value;
    UINT16 Year;
    UINT8 Month, Day, Hour, Minute, Second;
  };
  const CASE cases[] = {
      {{2024, 1, 31}, FIELD_MONTH, 2, 2024, 2, 29},  // a leap year's February
      {{2023, 1, 31}, FIELD_MONTH, 2, 2023, 2, 28},
      {{2024, 2, 29}, FIELD_YEAR, 2025, 2025, 2, 28},  // a new year ends February sooner
      {{2024, 2, 29}, FIELD_YEAR, 2028, 2028, 2, 29},
      {{2000, 2, 10}, FIELD_DAY, 30, 2000, 2, 29},  // a century divisible by 400 is a leap year
      {{2024, 5, 10}, FIELD_YEAR, 1990, 1998, 5, 10},
      {{2024, 5, 10}, FIELD_YEAR, 3000, 2097, 5, 10},
      {{2024, 5, 10}, FIELD_MONTH, 13, 2024, 12, 10},
      {{2024, 5, 10}, FIELD_DAY, 0, 2024, 5, 1},
      {{2024, 5, 10, 7, 8, 9}, FIELD_HOUR, 24, 2024, 5, 10, 0, 8, 9},
      {{2024, 5, 10, 7, 8, 9}, FIELD_MINUTE, 60, 2024, 5, 10, 7, 0, 9},
      {{2024, 5, 10, 7, 8, 9}, FIELD_SECOND, 59, 2024, 5, 10, 7, 8, 59},
  };
  for (const CASE& c : cases) {
    EFI_TIME time = c.Before;
    UiSetDateTimeField(&time, c.Field, c.Value);
    EXPECT_EQ((std::vector<UINT16>{time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second}),
              (std::vector<UINT16>{c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second}))
        << &c - cases;
  }
  EXPECT_EQ(UiDaysInMonth(2100, 2), 28);
}

}  // namespace
