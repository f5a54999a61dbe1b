/*
 * Tests the method tables that the text controls are built on. A class is a table whose Create
 * goes through its parent's Create and whose inherited slots look into the parent's table at the
 * time of the call. The allocation tests take a memory mark first and compare the live blocks with
 * it, which shows what a class allocates and that nothing stays behind. A small class defined
 * here, with a buffer of its own, exercises the shared destroy method.
 */
#include "textui/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/post/boot_flow.h"
#include "tests/host/textui/tui_test_support.h"
#include "textui/message_box.h"
#include "textui/popup_edit.h"

namespace {

// A class with a buffer of its own after a field that is a colour, as the string control has.
struct TuiTestBuffered : TuiBufferedControl {
  UINT8 FocusForeground;
  UINT8 FocusBackground;
};

// Declared ahead because the table and Create refer to each other.
EFI_STATUS TestBufferedCreate(TuiObject** object);

// The TuiInherit slots read gTuiControlMethods when they are called, so a later change of that
// table reaches this class too.
TUI_CONTROL_METHODS gTestBufferedMethods = {
    {TestBufferedCreate, TuiDestroyWithBuffer, TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::Initialize>,
     TuiReturnZero, TuiMethodUnsupported, TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>},
    TuiMethodUnsupported,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::GetControlHeight>,
};

EFI_STATUS TestBufferedCreate(TuiObject** object) {
  return TuiCreateAs<TuiTestBuffered>(object, gTuiControlMethods.Create, &gTestBufferedMethods);
}

UINTN gMoves = 0;
// Stores the column plus one, so that a move through the replaced slot can be told from a normal
// one: 10 becomes 11.
EFI_STATUS CountingSetPosition(TuiControl* control, UINT16 column, UINT16 row) {
  ++gMoves;
  control->Column = static_cast<UINT16>(column + 1);
  control->Row = row;
  return EFI_SUCCESS;
}

const UINT8 kSubtitle[7] = {0x02, 7, 0x01, 0x00, 0, 0, 0};

// The handle is not 0, so a control that took the record can be told from one that refused it.
SETUP_CONTROL Record(UINT32 flags, const UINT8* opcode) {
  SETUP_CONTROL record{};
  record.HiiHandle = 0x1234;
  record.Flags = flags;
  record.Opcode = opcode;
  return record;
}

}  // namespace

TEST(TuiObject, CreateAllocatesTheClassOnceForTheWholeChain) {
  Platform platform;
  const UINT64 mark = platform.Memory().Mark();
  TuiMessageBox* box = nullptr;
  ASSERT_EQ(TuiNew(gTuiMessageBoxMethods, &box), EFI_SUCCESS);
  // The box, and the memo it holds: nothing for the pop-up, control and object parts.
  auto blocks = platform.Memory().LiveBlocks(mark);
  // Serial order is the order of allocation: block 0 is the box, block 1 its memo.
  std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.Serial < b.Serial; });
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].Size, sizeof(TuiMessageBox));
  EXPECT_EQ(blocks[1].Size, sizeof(TuiMemo));
  EXPECT_EQ(box->Methods, &gTuiMessageBoxMethods);
  EXPECT_EQ(box->Memo->Methods, &gTuiMemoMethods);
  TuiDestroy(box, TRUE);
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty());
}

TEST(TuiObject, CreateThatCannotAllocateLeavesNothing) {
  Platform platform;
  const UINT64 mark = platform.Memory().Mark();
  // With 2 the box is already allocated when its memo fails, so Create has to give the box back.
  for (UINT64 nth : {1, 2}) {  // the box, then its memo
    platform.Memory().FailNth(nth);
    TuiMessageBox* box = nullptr;
    EXPECT_EQ(TuiNew(gTuiMessageBoxMethods, &box), EFI_OUT_OF_RESOURCES) << nth;
    EXPECT_EQ(box, nullptr);
    EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << nth;
  }
}

TEST(TuiObject, InheritedSlotFollowsTheParentsSlotReplacedLater) {
  Platform platform;
  TuiPopupEdit* edit = nullptr;
  ASSERT_EQ(TuiNew(gTuiPopupEditMethods, &edit), EFI_SUCCESS);
  const auto original = gTuiControlMethods.SetPosition;
  gTuiControlMethods.SetPosition = CountingSetPosition;  // as a hook handler would, while the system runs
  TuiSetPosition(edit, 10, 4);
  // The table serves the whole program, so the old slot goes back straight after the one call.
  gTuiControlMethods.SetPosition = original;
  EXPECT_EQ(gMoves, 1u);
  EXPECT_EQ(edit->Column, 11);
  // The same object now moves normally again, which shows that its slot holds no copy of the
  // parent's method.
  TuiSetPosition(edit, 10, 4);
  EXPECT_EQ(edit->Column, 10);
  TuiDestroy(edit, TRUE);
}

TEST(TuiObject, ControlTakesOnlyADisplayableRecordWithAnOpcode) {
  Platform platform;
  TuiControl* control = nullptr;
  ASSERT_EQ(TuiNew(gTuiControlMethods, &control), EFI_SUCCESS);
  const SETUP_CONTROL hidden = Record(0x20, kSubtitle);
  EXPECT_EQ(TuiInitialize(control, &hidden), EFI_UNSUPPORTED);
  EXPECT_EQ(control->Control.HiiHandle, 0u);
  const SETUP_CONTROL noOpcode = Record(CF_DISPLAYABLE, nullptr);
  EXPECT_EQ(TuiInitialize(control, &noOpcode), EFI_UNSUPPORTED);
  const SETUP_CONTROL good = Record(CF_DISPLAYABLE, kSubtitle);
  EXPECT_EQ(TuiInitialize(control, &good), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(&control->Control, &good, sizeof(good)), 0);

  TuiSetAttributes(control, 0x0E, 0x10);
  // A foreground of 0 leaves that colour as it was: 0x0E stays while the background goes from 0x10
  // to 0x70.
  TuiSetAttributes(control, 0, 0x70);
  EXPECT_EQ(control->Foreground, 0x0E);
  EXPECT_EQ(control->Background, 0x70);
  EXPECT_EQ(TuiSetFocus(control, TRUE), EFI_UNSUPPORTED);
  UINT16 lines = 0;
  EXPECT_EQ(TuiGetControlHeight(control, nullptr, &lines), EFI_SUCCESS);
  EXPECT_EQ(lines, 1);
  TuiDestroy(control, TRUE);
}

TEST(TuiObject, CheckedFocusIsRefusedByAConditionedQuestion) {
  Platform platform;
  // This control lies on the stack and has no method table, so the function is called directly and
  // TuiDestroy is not used.
  TuiControl control{};
  control.Control = Record(CF_DISPLAYABLE, kSubtitle);
  EXPECT_EQ(TuiSetFocusChecked(&control, TRUE), EFI_SUCCESS);
  EXPECT_EQ(control.Focus, 1);
  EXPECT_EQ(TuiSetFocusChecked(&control, FALSE), EFI_SUCCESS);
  EXPECT_EQ(control.Focus, 0);
  // Access level 3 hides a question from the user, who is the one at the keyboard.
  control.Control.Flags |= 3u << 1;
  gAccessLevel = 1;
  // The level sits in the flags from bit 1 up (3 << 1 = 6). A refusal has to leave Focus as it
  // was.
  EXPECT_EQ(TuiSetFocusChecked(&control, TRUE), EFI_UNSUPPORTED);
  EXPECT_EQ(control.Focus, 0);
}

TEST(TuiObject, SharedDestroyFreesOnlyTheBufferTheClassOwns) {
  Platform platform;
  const UINT64 mark = platform.Memory().Mark();
  TuiTestBuffered* control = nullptr;
  ASSERT_EQ(TuiNew(gTestBufferedMethods, &control), EFI_SUCCESS);
  control->FocusForeground = 0x0F;  // a colour: never taken for a buffer
  control->FocusBackground = 0x70;
  const std::u16string secret = u"hunter2";
  // Seven characters and the terminator: 8 * 2 = 16 bytes.
  control->OwnedBufferSize = (secret.size() + 1) * sizeof(CHAR16);
  control->OwnedBuffer = PoolDuplicate(secret.c_str(), control->OwnedBufferSize);
  {
    // The two frees are the buffer and the object itself. The buffer has to be overwritten before
    // it is freed, or the watch would still find the text in it.
    FreeWatch watch(platform, secret);
    EXPECT_EQ(TuiDestroy(control, TRUE), EFI_SUCCESS);
    EXPECT_EQ(watch.Frees(), 2u);
    EXPECT_EQ(watch.FreesHoldingTheSecret(), 0u);
  }
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty());
  EXPECT_EQ(TuiDestroy(nullptr, TRUE), EFI_SUCCESS);
}
