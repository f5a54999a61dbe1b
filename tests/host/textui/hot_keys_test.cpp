/*
 * Creates a hot key object from a table entry, sends it key and timer actions and counts the
 * callback's runs; a second test looks key records up in the same table. The object must be
 * initialised with its entry and given its callback before it handles an action.
 */
#include "textui/hot_keys.h"

#include <gtest/gtest.h>

#include "tests/host/textui/tui_test_support.h"
#include "textui/action_input.h"
#include "uefi/protocol/simple_text_input.h"

namespace {

UINTN gRuns = 0;
void CountRun(TuiObject*, TuiObject*, void*) { ++gRuns; }

TuiActionInput KeyAction(UINT16 scanCode, UINT32 shiftState = 0) {
  TuiActionInput input{};
  input.Methods = &gTuiActionInputMethods;
  input.Kind = TUI_INPUT_KEY;
  input.Data.Key.ScanCode = scanCode;
  input.Data.Key.ShiftState = shiftState;
  return input;
}

}  // namespace

// The driver's table, as the text-mode front end sees it: the scan codes of F3, F7, F8, F12, F6, F10,
// F2, F5, F1, Esc and F11, no character, no shift state.
const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {
    {0x0D, 0, 0, CountRun, 0}, {0x11, 0, 0, CountRun, 0}, {0x12, 0, 0, CountRun, 0}, {0x16, 0, 0, CountRun, 0},
    {0x10, 0, 0, CountRun, 0}, {0x14, 0, 0, CountRun, 0}, {0x0C, 0, 0, CountRun, 1}, {0x0F, 0, 0, CountRun, 1},
    {0x0B, 0, 0, CountRun, 1}, {0x17, 0, 0, CountRun, 0}, {0x15, 0, 0, CountRun, 0},
};

TEST(TuiHotKey, RunsItsCallbackForItsKeyAndConsumesIt) {
  Platform platform;
  TuiHotKey* hotKey = nullptr;
  ASSERT_EQ(TuiNew(gTuiHotKeyMethods, &hotKey), EFI_SUCCESS);
  const HOT_KEY_ENTRY& f1 = gHotKeyTable[8];
  ASSERT_EQ(TuiInitialize(hotKey, &f1), EFI_SUCCESS);
  TuiSetCallback(hotKey, nullptr, f1.Handler, nullptr);
  // The flag comes from the last field of the entry, which is 1 for F1.
  EXPECT_EQ(hotKey->Flag, 1u);

  // F2 is in the table as well, but the object answers only to the key of its own entry.
  TuiActionInput other = KeyAction(ScanCode::F2);
  EXPECT_EQ(TuiHandleAction(hotKey, &other), EFI_UNSUPPORTED);
  EXPECT_EQ(other.Kind, TUI_INPUT_KEY);
  TuiActionInput timer{};
  timer.Kind = TUI_INPUT_TIMER;
  EXPECT_EQ(TuiHandleAction(hotKey, &timer), EFI_UNSUPPORTED);
  EXPECT_EQ(gRuns, 0u);

  TuiActionInput f1Key = KeyAction(ScanCode::F1);
  EXPECT_EQ(TuiHandleAction(hotKey, &f1Key), EFI_SUCCESS);
  EXPECT_EQ(gRuns, 1u);
  // The handled action is emptied, so whoever gets it next no longer finds a key in it.
  EXPECT_EQ(f1Key.Kind, TUI_INPUT_NONE);
  TuiDestroy(hotKey, TRUE);
}

TEST(TuiHotKey, TableKnowsItsKeys) {
  Platform platform;
  KEY_RECORD key{};
  key.ScanCode = ScanCode::F1;
  EXPECT_TRUE(TuiIsHotKey(&key));
  key.ShiftState = EFI_SHIFT_STATE_VALID;  // only the valid bit: no shift pressed
  EXPECT_TRUE(TuiIsHotKey(&key));
  // The entries ask for no shift state, so F1 with Control is not a hot key.
  key.ShiftState = EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED;
  EXPECT_FALSE(TuiIsHotKey(&key));
  // Clears the Control state of the previous check, which would by itself make the next one fail
  // to match.
  key = KEY_RECORD{};
  key.ScanCode = ScanCode::F4;
  EXPECT_FALSE(TuiIsHotKey(&key));
  key = KEY_RECORD{};
  // The scan code is 0 here, and no entry has that scan code or a character.
  key.UnicodeChar = u'a';
  EXPECT_FALSE(TuiIsHotKey(&key));
}
