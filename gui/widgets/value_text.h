// A bound value shown as one text: numbers in decimal, texts as they are, dates and times in
// their forms. A click is reported to the page. The base of the option rows.
#pragma once

#include "gui/toolkit/control.h"

class CTextElement;

// Attributes of the value text and its rows.
enum VALUE_TEXT_ATTRIBUTE : UINT32 {
  ATTR_TEXT_ALIGN = 312,           // horizontal placement of the label's text
  ATTR_TEXT_VERTICAL_ALIGN = 328,  // vertical placement of the label's text
  ATTR_PREFERRED_HEIGHT = 402,
};

// The event a value text reports when it is clicked.
constexpr UINT32 kEventValueTextClicked = 32;

class CValueText : public CControl {
 public:
  static constexpr float kFontSize = 20.0f;
  static constexpr INT32 kLabelWidth = 300;
  static constexpr UINT32 kLabelColour = 0xFF404040;

  explicit CValueText(CViewElement* parent);

  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void Bind(void* value, UINTN length) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override;
  void UpdateVisualState() override;

  CTextElement* GetLabel() const { return label_; }
  const CHAR16* GetDisplayText() const { return displayText_; }

 protected:
  ~CValueText() override;
  // Shows a text that the row made itself (an option's shown part); the control owns it.
  void ShowOwnedText(CHAR16* text);

 private:
  void FitToLabel();

  CHAR16* displayText_ = nullptr;
  UINT16 textLength_ = 0;
  CTextElement* label_ = nullptr;  // kept by its view
  UINT16 preferredHeight_ = 0;
};
