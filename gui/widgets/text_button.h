// A push button with a text and an optional icon beside or above it; its look follows the
// state through background images, colours and icon images. Activation (a click, Enter, or the
// focus for an activate-on-focus button) reports event 9 to the page. Other widgets use it as
// their push button through SetText.
#pragma once

#include "gui/toolkit/control.h"
#include "gui/widgets/activate_command.h"

class CTextElement;

enum TEXT_BUTTON_ATTRIBUTE : UINT32 {
  ATTR_BUTTON_TEXT_ALIGN = 312,
  ATTR_BUTTON_TEXT_VERTICAL_ALIGN = 328,
  ATTR_BUTTON_LABEL_AUTO_HEIGHT = 330,  // label auto-size off, holder auto-height on
  ATTR_BUTTON_LABEL_AUTO_SIZE = 332,
  ATTR_BUTTON_LABEL_X = 333,
  ATTR_BUTTON_HOLDER_AUTO_SIZE = 349,
  ATTR_BUTTON_ICON_SIZE = 350,
  ATTR_BUTTON_LABEL_WIDTH = 351,
  ATTR_BUTTON_ICON_PLACEMENT = 352,
  ATTR_BUTTON_ACTIVATE_ON_FOCUS = 392,
  ATTR_BUTTON_LABEL_BACKGROUND = 396,
  ATTR_BUTTON_FOCUSED_LABEL_BACKGROUND = 397,
  ATTR_BUTTON_ACTIVATE_UNFOCUSABLE = 399,
  ATTR_BUTTON_HOVER_NOTIFICATIONS = 401,
  ATTR_BUTTON_LABEL_FIXED_WIDTH = 406,  // label auto-size off, auto-height on
};

enum ICON_PLACEMENT : UINT32 {
  ICON_NONE = 0,
  ICON_LEFT = 1,
  ICON_RIGHT = 2,
  ICON_ABOVE = 3,
};

// Events of the buttons.
enum BUTTON_EVENT : UINT32 {
  kEventActivated = 9,
  kEventButtonFocusGained = 26,
  kEventButtonFocusLost = 27,
  kEventPointerEntered = 28,
  kEventPointerLeft = 29,
};

// The icon images: normal, focused or selected, hover, hover-focused, disabled or latched.
constexpr UINT32 kIconNormal = 5, kIconFocused = 6, kIconHover = 7, kIconHoverFocused = 8, kIconDisabled = 9;

// Whether the button may report: a callback, real binding data and, unless allowed otherwise,
// a focusable view.
bool ButtonMayReport(const CControl& control, bool evenUnfocusable);

class CTextButton : public CControl {
 public:
  static constexpr float kFontSize = 20.0f;
  static constexpr INT32 kDefaultLabelWidth = 200;
  static constexpr UINT32 kLabelColour = 0xFF404040;
  static constexpr UINT8 kSelectedAlpha = 0x14;
  static constexpr INT32 kIconGap = 5;
  static constexpr INT32 kIconEdge = 2;
  static constexpr INT32 kIconFrame = 9;
  static constexpr INT32 kLabelRise = 4;

  explicit CTextButton(CViewElement* parent);

  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnSelectedChanged() override;
  void Activate() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void Bind(void* value, UINTN length) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override { return holder_; }
  void UpdateVisualState() override;

  // Shows a text given directly (copied), laid out as Bind lays out a bound one.
  void SetText(const CHAR16* text);
  void SetHoverImage(UINT16 length, const void* payload, UINT16 id);
  void SetFocusedImage(UINT16 length, const void* payload, UINT16 id);

  // Runs the report: the pointer-left notice when asked for, then event 9.
  void ReportActivation();

  bool Latched = false;
  CTextElement* GetLabel() const { return label_; }
  CViewElement* GetHolder() const { return holder_; }
  CViewElement* GetIconView() const { return iconView_; }
  UINT32 GetPlacement() const { return placement_; }

 protected:
  ~CTextButton() override;

 private:
  void Report(UINT32 code, UINT32 parameter, bool withParameter);
  bool HasIconImage() const;
  void LayOut(UINT32 placement);
  void LayOutAbove();
  void LayOutBeside();
  void LayOutTextOnly();
  void ShowIcon(UINT32 reference);
  void ShowHolderImage(UINT32 payloadAttribute, UINT32 reference, bool* shown);

  CHAR16* displayText_ = nullptr;
  CTextElement* label_ = nullptr;     // kept by its view
  CViewElement* holder_ = nullptr;    // kept by the client view
  CViewElement* iconView_ = nullptr;  // kept by the client view
  UINT32 placement_ = ICON_NONE;
  INT32 labelWidth_ = kDefaultLabelWidth;
  bool activateOnFocus_ = false;
  UINT32 focusedLabelBackground_ = 0;
  UINT32 labelBackground_ = 0;
  UINT8 savedHolderAlpha_ = 0xFF;
  bool activateUnfocusable_ = false;
  bool hoverNotifications_ = false;
  bool focusedImage_ = false, hoverImage_ = false, hoverFocusedImage_ = false;
  CActivateCommand* command_ = nullptr;
};
