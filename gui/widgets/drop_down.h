// The current option of a one-of value as a label with a push button beside it. The button, a
// click or Enter opens the option list below the control (above it when the container has no
// room below); the option picked is reported to the page after the list has closed. A one-of
// whose third option is a tag in a display mode shows the tag as a read-only coloured label.
#pragma once

#include "gui/toolkit/control.h"

class COptionList;
class CTextButton;
class CTextElement;

enum DROP_DOWN_ATTRIBUTE : UINT32 {
  ATTR_DROP_DOWN_LABEL_X = 333,
  ATTR_DROP_DOWN_LABEL_RIGHT_MARGIN = 334,
  ATTR_DROP_DOWN_FLIP_UP = 391,
  ATTR_DROP_DOWN_BUTTON_HEIGHT = 512,
  ATTR_DROP_DOWN_BUTTON_WIDTH = 513,
};

// Sent up the tree after the list has closed.
constexpr UINT32 kNotifyDropDownClosed = 65545;

class CDropDown : public CControl {
 public:
  static constexpr float kFontSize = 20.0f;
  static constexpr INT32 kLabelWidth = 300;
  static constexpr UINT32 kLabelColour = 0xFF404040;
  static constexpr float kListGap = 2.0f;  // between the control and its list, scaled

  explicit CDropDown(CViewElement* parent);

  void OnPointerUpElsewhere(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(UINT32 code) override { (void)code; }
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void SetValueType(UINT32 type) override;
  void SetValueKind(UINT32 kind) override;
  // The value and the option descriptor belong to the list, which frees them.
  void Bind(void* value, UINTN length) override;
  void SetValueDescriptor(void* descriptor) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override;
  void UpdateVisualState() override;

  void OpenPopup();
  void ClosePopup();
  bool IsOpen() const { return open_; }
  bool InTagDisplay() const { return tagDisplay_; }
  CTextElement* GetLabel() const { return label_; }
  CTextButton* GetButton() const { return button_; }
  COptionList* GetList() const { return list_; }
  const CHAR16* GetDisplayText() const { return displayText_; }

  // Shown in place of the selected option's text when set; the caller keeps it alive.
  const CHAR16* OverrideText = nullptr;

 protected:
  ~CDropDown() override;

 private:
  static void OnButtonEvent(void* self, WIDGET_EVENT* event, void* parameter);
  static void OnListEvent(void* self, WIDGET_EVENT* event, void* parameter);
  void PassListAttributes(const ATTRIBUTE_RECORD* list);
  void PlaceParts();
  bool ShowTag(UINT32 count, const struct VALUE_OPTION* options);
  void ShowColouredOption(const CHAR16* text);
  void ShowCopy(const CHAR16* text, UINT32 length);
  void SetDecorated(bool decorated);
  CViewElement* ListBoundary() const;

  CTextElement* label_ = nullptr;  // kept by its view
  CTextButton* button_ = nullptr;  // kept by its view
  COptionList* list_ = nullptr;    // kept by its view
  CHAR16* displayText_ = nullptr;
  bool open_ = false;
  bool tagDisplay_ = false;
  UINT32 savedColours_[4] = {};  // normal, focused, disabled, hover text
  bool flipUp_ = true;
  ATTRIBUTE_RECORD* listAttributes_ = nullptr;  // what the page gave for the list's rows
};
