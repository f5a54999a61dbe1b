#include <gtest/gtest.h>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

TEST(PlatformConsole, TextOutputWrapsScrollsAndKeepsAttributes) {
  Platform platform;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gST->ConOut;
  UINTN columns = 0, rows = 0;
  EXPECT_EQ(out->QueryMode(out, 1, &columns, &rows), EFI_UNSUPPORTED);
  ASSERT_EQ(out->QueryMode(out, 2, &columns, &rows), EFI_SUCCESS);
  EXPECT_EQ(columns, 100u);
  EXPECT_EQ(rows, 31u);
  ASSERT_EQ(out->SetMode(out, 2), EFI_SUCCESS);
  EXPECT_EQ(out->Mode->Mode, 2);

  const UINT8 warning = EfiTextAttr(TextColor::White, TextColor::Red);
  out->SetAttribute(out, warning);
  out->SetCursorPosition(out, 98, 0);
  out->OutputString(out, u"abc");  // two cells, then on to the next row
  EXPECT_EQ(platform.TextOut().Row(0).substr(98), u"ab");
  EXPECT_EQ(platform.TextOut().Cell(0, 1).Char, u'c');
  EXPECT_EQ(platform.TextOut().RowAttributes(0)[99], warning);
  EXPECT_EQ(platform.TextOut().RowAttributes(0)[97], EfiTextAttr(TextColor::LightGray, TextColor::Black));

  out->SetCursorPosition(out, 0, 30);
  out->OutputString(out, u"last\r\nnew");
  EXPECT_EQ(platform.TextOut().RowAscii(29).substr(0, 4), "last");
  EXPECT_EQ(platform.TextOut().RowAscii(30).substr(0, 3), "new");
  EXPECT_EQ(platform.TextOut().Cell(0, 0).Char, u'c');  // the first row scrolled away
  EXPECT_EQ(platform.TextOut().Find(u"new"), std::make_pair(UINTN{0}, UINTN{30}));

  EXPECT_EQ(out->SetCursorPosition(out, 100, 0), EFI_UNSUPPORTED);
  EXPECT_EQ(out->SetAttribute(out, 0x80), EFI_UNSUPPORTED);
  out->ClearScreen(out);
  EXPECT_EQ(platform.TextOut().Row(30), std::u16string(100, u' '));
  EXPECT_EQ(platform.TextOut().RowAttributes(30)[0], warning);
}

TEST(PlatformConsole, KeysArriveOnTheVirtualClock) {
  Platform platform;
  platform.Events().At(VirtualTime::Seconds(3), [&] { platform.Keyboard().Press(ScanCode::F2); });
  UINTN index = 0;
  ASSERT_EQ(gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &index), EFI_SUCCESS);
  EXPECT_EQ(platform.Now(), VirtualTime::Seconds(3));
  EFI_INPUT_KEY key{};
  ASSERT_EQ(gST->ConIn->ReadKeyStroke(gST->ConIn, &key), EFI_SUCCESS);
  EXPECT_EQ(key.ScanCode, ScanCode::F2);

  // A loop that polls for a key lets time pass.
  platform.Events().After(VirtualTime::Milliseconds(50), [&] { platform.Keyboard().Type(u"y"); });
  while (gST->ConIn->ReadKeyStroke(gST->ConIn, &key) == EFI_NOT_READY) {
  }
  EXPECT_EQ(key.UnicodeChar, u'y');
  EXPECT_GE(platform.Now(), VirtualTime::Seconds(3) + VirtualTime::Milliseconds(50));
}

namespace {
UINTN gHotKeys;
EFI_STATUS EFIAPI OnHotKey(EFI_KEY_DATA* key) {
  ++gHotKeys;
  return EFI_SUCCESS;
}
}  // namespace

TEST(PlatformConsole, InputExCarriesShiftStateAndKeyNotifies) {
  Platform platform;
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* in = nullptr;
  ASSERT_EQ(
      gBS->HandleProtocol(gST->ConsoleInHandle, &EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID, reinterpret_cast<void**>(&in)),
      EFI_SUCCESS);
  EFI_KEY_DATA ctrlS{{ScanCode::Null, u's'}, {EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED, 0}};
  void* handle = nullptr;
  ASSERT_EQ(in->RegisterKeyNotify(in, &ctrlS, OnHotKey, &handle), EFI_SUCCESS);
  platform.Keyboard().Press(ScanCode::Null, u's');
  EXPECT_EQ(gHotKeys, 0u);
  platform.Keyboard().Press(ScanCode::Null, u's', EFI_LEFT_CONTROL_PRESSED);
  EXPECT_EQ(gHotKeys, 1u);

  EFI_KEY_DATA key{};
  ASSERT_EQ(in->ReadKeyStrokeEx(in, &key), EFI_SUCCESS);
  EXPECT_EQ(key.KeyState.KeyShiftState, 0u);
  ASSERT_EQ(in->ReadKeyStrokeEx(in, &key), EFI_SUCCESS);
  EXPECT_EQ(key.KeyState.KeyShiftState, EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED);
  EXPECT_EQ(in->ReadKeyStrokeEx(in, &key), EFI_NOT_READY);
  EXPECT_EQ(in->UnregisterKeyNotify(in, handle), EFI_SUCCESS);
  EXPECT_EQ(in->UnregisterKeyNotify(in, handle), EFI_INVALID_PARAMETER);
}
