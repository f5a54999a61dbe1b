// The single-line entry field for numbers, texts and passwords. It shows the bound value, takes
// characters from the keyboard (or the on-screen keyboard), checks them against the value type
// and the limits of the value descriptor, and reports the entered value to the page. A password
// is only ever shown as its mask, and its buffers are wiped before they are freed.
#pragma once

#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/control.h"

class CTextElement;

enum EDIT_BOX_ATTRIBUTE : UINT32 {
  ATTR_EDIT_TEXT_VERTICAL_ALIGN = 312,
  ATTR_EDIT_LABEL_X = 333,
  ATTR_EDIT_COMMIT_ON_LEAVE = 355,
};

enum EDIT_BOX_EVENT : UINT32 {
  kEventValueEntered = 9,
  kEventAboutToChange = 31,
};

// The binding data of the field whose password the page takes on Enter.
constexpr UINT32 kPasswordEntryTypeId = 0x1003A;

// The limits of a numeric descriptor, widened to 64 bits by the value type's sign.
struct NUMERIC_LIMITS {
  UINT64 Minimum;
  UINT64 Maximum;
  UINT64 Step;
  UINT8 Base;
  bool Signed;
};
// False when the descriptor is not a numeric range.
bool ReadNumericLimits(const void* descriptor, UINT32 valueType, NUMERIC_LIMITS* limits);
bool IsNumericValueType(UINT32 type);
// Bytes of a numeric value type; 0 for other types.
UINT32 NumericValueWidth(UINT32 type);
// The entry limits of a field of the type: digits for numbers, the descriptor's for texts.
void EntryLengthLimits(const void* descriptor, UINT32 type, UINT16* minimum, UINT16* maximum, UINT8* base);

class CEditBox : public CControl {
 public:
  static constexpr float kFontSize = 20.0f;
  static constexpr CHAR16 kMask = u'*';
  static constexpr UINT32 kResting = 0x33FFFFFF;
  static constexpr CHAR16 kBackspace = 0x08;
  static constexpr CHAR16 kRejected = 0x2000;

  explicit CEditBox(CViewElement* parent);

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

  const CHAR16* GetDisplayText() const { return displayText_; }
  const CHAR16* GetEditText() const { return edit_; }
  // What the label shows: the edit buffer, or the mask for a password.
  const CHAR16* GetShownText() const;
  UINT16 GetLength() const { return length_; }
  UINT16 GetMinimumLength() const { return minLength_; }
  UINT16 GetMaximumLength() const { return maxLength_; }
  bool IsEditing() const { return editing_; }
  CTextElement* GetLabel() const { return label_; }

 protected:
  ~CEditBox() override;

 private:
  bool IsPassword() const { return GetValueType() == VALUE_PASSWORD; }
  bool IsText() const;

  bool HandleAction(UINT32 action);
  bool AddCharacter(UINT32 action, CHAR16 c, bool replace);
  bool Backspace();
  void StepNumber(bool up);
  bool Commit();
  bool CommitPassword();
  void CommitText();
  void CommitNumber();
  void RefuseNumber();
  void Refill();
  void Show();
  void Report(UINT32 code, void* parameter);
  void FreeBuffers();
  void FreeDisplayText();
  void TakeDisplayText(CHAR16* text);
  void FitToLabel();

  CHAR16* displayText_ = nullptr;
  CHAR16 mask_ = kMask;
  CHAR16* edit_ = nullptr;        // maximum + 1 characters
  CHAR16* maskBuffer_ = nullptr;  // passwords only
  UINT16 length_ = 0;
  UINT16 minLength_ = 0;
  UINT16 maxLength_ = 0;
  UINT8 base_ = 0;
  CTextElement* label_ = nullptr;  // kept by its view
  bool commitOnLeave_ = false;
  bool editing_ = false;
};
