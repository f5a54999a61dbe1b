// The multi-line editor: the caret under the keys and the pointer, insertions at the caret, the
// nine-line limit with its warning, and the copy back into the page's storage on leaving.
#include "gui/widgets/multi_line_editor.h"

#include <gtest/gtest.h>

#include "tests/host/gui/widgets/control_widgets_fixture.h"

namespace {

constexpr UINT16 kMaximum = 200;

CMultiLineEditor* MakeEditor(ControlScreen& s, const char16_t* text, UINTN storageCharacters = 0) {
  auto* editor = MakeWidget<CMultiLineEditor>(s.page, 50, 50, 400, 400);
  editor->ApplyAttributes(nullptr);
  editor->SetValueKind(VALUE_DESC_PLAIN);
  editor->SetValueDescriptor(PoolLengths(0, kMaximum));
  editor->SetValueType(VALUE_TEXT);
  const UINTN characters = storageCharacters != 0 ? storageCharacters : kMaximum + 1;
  auto* storage = static_cast<CHAR16*>(PoolAllocZeroed(characters * sizeof(CHAR16)));
  const UINTN length = std::char_traits<char16_t>::length(text);
  std::memcpy(storage, text, std::min(length, characters - 1) * sizeof(CHAR16));
  editor->Bind(storage, characters * sizeof(CHAR16));
  return editor;
}

std::u16string EditText(CMultiLineEditor* editor) { return std::u16string(editor->GetEditText()); }

TEST(MultiLineEditor, ATenthLineIsTakenBackWithAWarning) {
  ControlScreen s;
  auto* editor = MakeEditor(s, u"");
  for (int line = 0; line < 8; ++line) TypeText(editor, u"line\r");
  TypeText(editor, u"last");
  EXPECT_EQ(editor->CountedLines(), 9u);
  EXPECT_TRUE(PageRequests::MessagePages.empty());

  // A closing line break opens a tenth line: refused.
  Type(editor, u'\r');
  EXPECT_EQ(editor->CountedLines(), 9u);
  EXPECT_EQ(EditText(editor).substr(EditText(editor).size() - 4), u"last");
  EXPECT_EQ(editor->GetCaret(), editor->GetLength());
  ASSERT_EQ(PageRequests::MessagePages.size(), 1u);
  EXPECT_EQ(PageRequests::MessagePages[0], std::make_pair(kStringWarningTitle, kStringLineLimit));
}

TEST(MultiLineEditor, KeysThatInsertNothingNeverTakeBackAnInsertion) {
  ControlScreen s;
  // A text that came in with ten lines already.
  auto* editor = MakeEditor(s, u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
  Press(editor, ACTION_LEFT);
  Press(editor, ACTION_RIGHT);
  EXPECT_EQ(EditText(editor), u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
  Press(editor, ACTION_RIGHT);
  Type(editor, 0x08);
  EXPECT_EQ(EditText(editor), u"12\n3\n4\n5\n6\n7\n8\n9\n10");
  EXPECT_TRUE(PageRequests::MessagePages.empty());
}

TEST(MultiLineEditor, TheCaretStaysInsideTheTextAndMovesBetweenLines) {
  ControlScreen s;
  auto* editor = MakeEditor(s, u"abc\nabcdef");
  EXPECT_EQ(editor->GetCaret(), 0);
  Press(editor, ACTION_LEFT);
  Type(editor, 0x08);
  Press(editor, ACTION_UP);
  EXPECT_EQ(editor->GetCaret(), 0);
  EXPECT_EQ(EditText(editor), u"abc\nabcdef");

  for (int i = 0; i < 20; ++i) Press(editor, ACTION_RIGHT);
  EXPECT_EQ(editor->GetCaret(), 10);
  Press(editor, ACTION_DOWN);  // the last line: nothing
  EXPECT_EQ(editor->GetCaret(), 10);
  Press(editor, ACTION_UP);  // as far along as the shorter line goes
  EXPECT_EQ(editor->GetCaret(), 3);
  Press(editor, ACTION_DOWN);
  EXPECT_EQ(editor->GetCaret(), 7);

  Type(editor, u'X');
  EXPECT_EQ(EditText(editor), u"abc\nabcXdef");
  // A shorter text bound afterwards pulls the caret back to its end.
  editor->Bind(PoolText(u"ab"), TextBytes(u"ab"));
  EXPECT_EQ(editor->GetCaret(), 2);
  Type(editor, u'c');
  EXPECT_EQ(EditText(editor), u"abc");
}

TEST(MultiLineEditor, AClickPlacesTheCaretOnTheLineUnderThePointer) {
  ControlScreen s;
  auto* editor = MakeEditor(s, u"first\nsecond\nthird");
  const INT32 lineHeight = 20 + 26;
  editor->OnClick(10000, lineHeight + 10, 1, editor->GetView());  // far right of the second line
  EXPECT_EQ(editor->GetCaret(), 12);
  editor->OnClick(0, 2000, 1, editor->GetView());  // below every line: the end
  EXPECT_EQ(editor->GetCaret(), editor->GetLength());
  editor->OnClick(0, 0, 1, editor->GetView());
  EXPECT_EQ(editor->GetCaret(), 0);
  EXPECT_EQ(PageRequests::Keyboards.back(), ENTRY_KEYBOARD_TEXT);
}

TEST(MultiLineEditor, LeavingWritesTheTextBackWithinTheStorage) {
  ControlScreen s;
  auto* editor = MakeEditor(s, u"ab", 4);  // room for three characters and the terminator
  TypeText(editor, u"cdefgh");
  editor->OnFocusLost();
  const auto* stored = static_cast<const CHAR16*>(editor->GetBoundValue());
  EXPECT_EQ(std::u16string(stored), u"cde");
}

TEST(MultiLineEditor, LeavingWithAnEmptiedTextKeepsTheStoredOne) {
  ControlScreen t;
  auto* emptied = MakeEditor(t, u"keep");
  for (int i = 0; i < 4; ++i) Press(emptied, ACTION_RIGHT);
  for (int i = 0; i < 4; ++i) Type(emptied, 0x08);
  emptied->OnFocusLost();
  EXPECT_EQ(std::u16string(static_cast<const CHAR16*>(emptied->GetBoundValue())), u"keep");
}

}  // namespace
