// A text area with a caret: the pointer or the arrow keys place the caret, typed characters go
// in at the caret (Enter starts a new line), Backspace deletes before it. The text has at most
// its maximum length and 9 lines, and goes back into the bound value when the focus leaves.
#pragma once

#include <vector>

#include "gui/toolkit/control.h"

class CTextElement;

enum MULTI_LINE_ATTRIBUTE : UINT32 {
  ATTR_EDITOR_TEXT_VERTICAL_ALIGN = 312,
  ATTR_EDITOR_ALIGN_OFFSET = 322,
  ATTR_EDITOR_LABEL_X = 333,
};

// Where the lines of a text begin and end (end: after the line's last character).
struct TEXT_LINES {
  std::vector<UINT32> Starts;
  std::vector<UINT32> Ends;
};

class CMultiLineEditor : public CControl {
 public:
  static constexpr UINT32 kMaxLines = 9;
  static constexpr float kFontSize = 20.0f;
  static constexpr float kLineExtra = 26.0f;
  // The click position is taken this far up and left, where the text's box begins.
  static constexpr INT32 kClickSlackY = 5;
  static constexpr INT32 kClickSlackX = 15;

  explicit CMultiLineEditor(CViewElement* parent);

  void OnPointerUpElsewhere(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void SetValueType(UINT32 type) override;
  void Bind(void* value, UINTN length) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override;
  void UpdateVisualState() override;

  const CHAR16* GetEditText() const { return edit_; }
  UINT16 GetLength() const { return length_; }
  UINT16 GetCaret() const { return caret_; }
  // The lines of the edit buffer as the label breaks them, and how many count towards the
  // limit (a closing line break opens one more).
  TEXT_LINES Lines() const;
  UINT32 CountedLines() const;
  CTextElement* GetLabel() const { return label_; }

 protected:
  ~CMultiLineEditor() override;

 private:
  bool HandleKey(UINT32 action, bool* inserted);
  bool Insert(CHAR16 c);
  void MoveVertically(bool up);
  UINT32 LineOfCaret(const TEXT_LINES& lines) const;
  UINT16 HitTestLine(const TEXT_LINES& lines, UINT32 line, float x) const;
  float Measure(UINT32 start, UINT32 end) const;
  void Refresh();
  void UndoInsertion();
  void FreeBuffers();
  float LineHeight() const;

  CHAR16* displayText_ = nullptr;
  CHAR16* edit_ = nullptr;  // maximum + 1 characters
  CHAR16* undo_ = nullptr;  // the text before the last insertion
  UINT16 length_ = 0;
  UINT16 minLength_ = 0;
  UINT16 maxLength_ = 0;
  UINT8 base_ = 0;
  CTextElement* label_ = nullptr;  // kept by its view
  UINT16 caret_ = 0;
};
