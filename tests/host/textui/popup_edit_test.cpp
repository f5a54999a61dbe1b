#include "textui/popup_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <optional>

#include "core/forms/ifr_bytes.h"
#include "core/hii/hii_strings.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "textui/action_input.h"
#include "textui/control_classes.h"
#include "textui/draw.h"

namespace {

constexpr EFI_STRING_ID kPrompt = 0x300;
constexpr UINT8 kPasswordOpcode = 0x08;
constexpr UINT8 kStringOpcode = 0x1C;

// A PASSWORD or STRING question opcode with a prompt, a variable offset and a maximum length.
std::vector<UINT8> QuestionOpcode(UINT8 opcode, UINT16 offset, UINT16 maximum) {
  std::vector<UINT8> bytes(17, 0);
  bytes[0] = opcode;
  bytes[1] = static_cast<UINT8>(bytes.size());
  std::memcpy(&bytes[2], &kPrompt, 2);
  std::memcpy(&bytes[10], &offset, 2);
  if (opcode == kPasswordOpcode) {
    std::memcpy(&bytes[15], &maximum, 2);
  } else {
    bytes[14] = static_cast<UINT8>(maximum);
  }
  return bytes;
}

// What the edit reported: the value record, or null for a cancel.
struct REPORT {
  bool accepted;
  CONTROL_CALLBACK_CONTEXT record;
  std::u16string text;
};
std::optional<REPORT> gReport;

void OnReport(TuiObject*, TuiObject* object, void* cookie) {
  auto* edit = static_cast<TuiPopupEdit*>(object);
  REPORT report{cookie != nullptr, {}, edit->Text};
  if (cookie) report.record = *static_cast<CONTROL_CALLBACK_CONTEXT*>(cookie);
  gReport = report;
}

class PopupEditTest : public TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    InstallOwnStrings(platform, {{kPrompt, u"Enter Password"}});
    gReport.reset();
  }
  void TearDown() override {
    if (!opcode_.empty()) IfrBlockRemove(opcode_.data());
    TextScreenTest::TearDown();
  }

  TuiPopupEdit* NewEdit(UINT8 opcode, UINT16 maximum, UINT8 masked, const CHAR16* text) {
    if (!opcode_.empty()) IfrBlockRemove(opcode_.data());
    opcode_ = QuestionOpcode(opcode, 0x40, maximum);
    IfrBlockAdd(opcode_.data(), opcode_.size());  // the opcode of a record the caller built
    record_ = SETUP_CONTROL{};
    record_.HiiHandle = ~UINT64{0};
    record_.VariableIndex = 5;
    record_.Flags = CF_DISPLAYABLE;
    record_.Opcode = opcode_.data();
    TuiPopupEdit* edit = nullptr;
    EXPECT_EQ(TuiNew(gTuiPopupEditMethods, &edit), EFI_SUCCESS);
    TuiPopupEditSetMasked(edit, masked);
    EXPECT_EQ(TuiPopupEditSetText(edit, text), EFI_SUCCESS);
    EXPECT_EQ(TuiInitialize(edit, &record_), EFI_SUCCESS);
    TuiSetCallback(edit, nullptr, OnReport, &cookie_);
    TuiDraw(edit);
    return edit;
  }

  static void Press(TuiPopupEdit* edit, TEST_KEY key) {
    TuiActionInput input{};
    input.Kind = TUI_INPUT_KEY;
    input.Data.Key.ScanCode = key.ScanCode;
    input.Data.Key.UnicodeChar = key.Character;
    EXPECT_EQ(TuiHandleAction(edit, &input), EFI_SUCCESS);
  }
  static void Type(TuiPopupEdit* edit, std::u16string_view text) {
    for (CHAR16 c : text) Press(edit, Char(c));
  }

 private:
  std::vector<UINT8> opcode_;
  SETUP_CONTROL record_{};
  CONTROL_CALLBACK_CONTEXT cookie_{TUI_CALLBACK_PASSWORD_STORE, kPasswordRecordSize, {}};
};

}  // namespace

TEST_F(PopupEditTest, MaskedEditKeepsToItsLengthAndEscapeRestoresTheText) {
  TuiPopupEdit* edit = NewEdit(kPasswordOpcode, 4, 1, u"ab");
  Type(edit, u"cd");
  EXPECT_EQ(std::u16string(edit->Text), u"abcd");
  Type(edit, u"e");  // past the maximum: refused
  Press(edit, Char(0x4E2D));
  EXPECT_EQ(std::u16string(edit->Text), u"abcd");
  TuiDraw(edit);
  EXPECT_EQ(ImageRow(edit->Row + 1, edit->Column + 1, 5), "**** ");

  Press(edit, kEscape);
  EXPECT_EQ(std::u16string(edit->Text), u"ab");
  ASSERT_TRUE(gReport.has_value());
  EXPECT_FALSE(gReport->accepted);

  // A text given later that is longer than the field grows the buffer and its undo copy together.
  ASSERT_EQ(TuiPopupEditSetText(edit, u"123456789"), EFI_SUCCESS);
  Press(edit, kBackspace);
  Press(edit, kEscape);
  EXPECT_EQ(std::u16string(edit->Text), u"123456789");
  TuiDestroy(edit, TRUE);
}

TEST_F(PopupEditTest, EnterReportsTheTextWithItsVariableAndBackspaceRemoves) {
  TuiPopupEdit* edit = NewEdit(kStringOpcode, 10, 0, nullptr);
  Type(edit, u"hello\x4E2D");  // an unmasked edit takes any character
  Press(edit, kBackspace);
  Press(edit, kBackspace);
  Press(edit, kEnter);
  ASSERT_TRUE(gReport.has_value());
  EXPECT_TRUE(gReport->accepted);
  EXPECT_EQ(gReport->text, u"hell");
  EXPECT_EQ(gReport->record.Store.VariableIndex, 5u);
  EXPECT_EQ(gReport->record.Store.Offset, 0x40u);
  EXPECT_EQ(gReport->record.Store.Size, 20u);
  EXPECT_EQ(gReport->record.Store.Value, edit->Text);
  // The storage width's bytes are the text padded with zeros, wherever the text was shortened.
  std::u16string stored(10, u'?');
  std::memcpy(stored.data(), gReport->record.Store.Value, gReport->record.Store.Size);
  EXPECT_EQ(stored, std::u16string(u"hell") + std::u16string(6, u'\0'));
  // After Enter the text counts as unchanged: Escape keeps it.
  Press(edit, kEscape);
  EXPECT_EQ(std::u16string(edit->Text), u"hell");
  TuiDestroy(edit, TRUE);
}

TEST_F(PopupEditTest, PasswordLeavesNoCopyInFreedMemory) {
  FreeWatch watch(platform, u"Se3ret");
  TuiPopupEdit* edit = NewEdit(kPasswordOpcode, 12, 1, nullptr);
  Type(edit, u"Se3ret!x");
  Press(edit, kBackspace);
  Press(edit, kBackspace);
  Press(edit, kEnter);
  Type(edit, u"Se3ret");
  Press(edit, kEscape);  // puts the undo copy back
  TuiDraw(edit);
  TuiDestroy(edit, TRUE);
  EXPECT_GT(watch.Frees(), 0u);
  EXPECT_EQ(watch.FreesHoldingTheSecret(), 0u);
}

TEST_F(PopupEditTest, DestroyPutsTheScreenBackAndFreesEverything) {
  TuiDrawText(30, 15, u"below the edit", 0x2F);
  TuiMarkAllRowsDirty();
  TuiFlushScreen();
  TuiDestroy(NewEdit(kPasswordOpcode, 4, 1, nullptr), TRUE);  // the glyph widths are now cached
  const UINT64 mark = platform.Memory().Mark();
  TuiPopupEdit* edit = NewEdit(kPasswordOpcode, 8, 1, u"x");
  TuiMarkAllRowsDirty();
  TuiFlushScreen();
  std::cout << ConsoleDump(platform);
  // A password's prompt is drawn in the top border from two cells in.
  EXPECT_EQ(ConsoleRow(platform, edit->Row, edit->Column, edit->Width), "+-Enter Password-+");
  EXPECT_EQ(ConsoleRow(platform, edit->Row + 1, edit->Column, edit->Width), "|*               |");
  TuiDestroy(edit, TRUE);
  EXPECT_EQ(ConsoleRow(platform, 15, 30, 14), "below the edit");
  EXPECT_EQ(platform.Memory().LiveBlocks(mark).size(), 0u) << platform.Memory().DescribeLive(mark);
}

TEST_F(PopupEditTest, FieldLongerThanTheScreenTakesMoreLines) {
  TuiPopupEdit* edit = NewEdit(kStringOpcode, 200, 0, nullptr);
  EXPECT_EQ(edit->Width, 90);
  // 204 cells wanted over 90: two more lines; then 200 / 90 lines of entry and the box's three.
  EXPECT_EQ(edit->Height, 2 + 2 + 3);
  Type(edit, std::u16string(100, u'w'));
  TuiDraw(edit);
  EXPECT_EQ(ImageRow(edit->Row + 3, edit->Column + 1, 88), std::string(88, 'w'));
  EXPECT_EQ(ImageRow(edit->Row + 4, edit->Column + 1, 13), "wwwwwwwwwwww ");
  EXPECT_EQ(edit->CaretRow, edit->Row + 4);
  EXPECT_EQ(edit->CaretColumn, edit->Column + 1 + 12);
  TuiDestroy(edit, TRUE);
}
