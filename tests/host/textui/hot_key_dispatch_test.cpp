/*
 * Supplies its own gHotKeyTable and checks which handlers HotKeyDispatch runs for a key, counted
 * in two globals. The counts are not reset between keys, so each expected value includes the
 * earlier ones.
 */
#include "textui/hot_key_dispatch.h"

#include <gtest/gtest.h>

#include "textui/hot_keys.h"

namespace {

UINTN gSaveRuns = 0;
UINTN gOtherRuns = 0;
void CountSave(TuiObject*, TuiObject*, void*) { ++gSaveRuns; }
void CountOther(TuiObject*, TuiObject*, void*) { ++gOtherRuns; }

constexpr UINT16 kF10 = 0x14;
constexpr UINT32 kShiftValid = EFI_SHIFT_STATE_VALID;

}  // namespace

// F10 twice without a shift state and once with either Shift, then a character.
const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {
    {kF10, 0, 0, CountSave, 0},
    {kF10, 0, kShiftValid | EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED, CountOther, 0},
    {kF10, 0, 0, CountSave, 0},
    {0x00, u'x', 0, CountOther, 0},
};

TEST(HotKeyDispatch, EveryMatchingEntryRuns) {
  // The valid bit alone means that no Shift is held, so both plain F10 entries run.
  const EFI_KEY_DATA plain{{kF10, 0}, {kShiftValid, 0}};
  EXPECT_FALSE(HotKeyDispatch(&plain));
  EXPECT_EQ(gSaveRuns, 2u);
  EXPECT_EQ(gOtherRuns, 0u) << "the shifted entry wants a Shift";
  // Right Shift alone satisfies the entry that names both Shifts, while the plain entries stay at
  // 2.
  const EFI_KEY_DATA shifted{{kF10, 0}, {kShiftValid | EFI_RIGHT_SHIFT_PRESSED, 0}};
  EXPECT_FALSE(HotKeyDispatch(&shifted));
  EXPECT_EQ(gOtherRuns, 1u);
  EXPECT_EQ(gSaveRuns, 2u);
  const EFI_KEY_DATA character{{0, u'x'}, {0, 0}};
  HotKeyDispatch(&character);
  EXPECT_EQ(gOtherRuns, 2u) << "the character counts with the scan code";
}
