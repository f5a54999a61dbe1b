// A row that shows a bound value as text, with an optional icon before or after it and a small
// state icon at its right end: the entry of the favourites list. The row does nothing on a
// plain click or on Enter; F4, the aux button and activation ask the page to act on the entry,
// Delete and a click on the right-hand strip ask it to remove the entry.
#pragma once

#include "gui/toolkit/control.h"
#include "gui/toolkit/ref.h"
#include "gui/toolkit/text_element.h"

enum VALUE_ITEM_ATTRIBUTE : UINT32 {
  ATTR_ITEM_TEXT_ALIGN = 312,
  ATTR_ITEM_TEXT_VERTICAL_ALIGN = 328,
  ATTR_ITEM_TEXT_AUTO_HEIGHT = 330,
  ATTR_ITEM_TEXT_AUTO_SIZE = 332,
  ATTR_ITEM_TEXT_X = 333,
  ATTR_ITEM_LABEL_AUTO_SIZE = 349,
  ATTR_ITEM_ICON_SIZE = 350,
  ATTR_ITEM_WIDTH = 351,
  ATTR_ITEM_ICON_PLACEMENT = 352,
  ATTR_ITEM_FLAG = 392,
  ATTR_ITEM_FOCUSED_TEXT_BACKGROUND = 397,
  ATTR_ITEM_STATE_ICON_HOVER = 604,
  ATTR_ITEM_STATE_ICON_POINTED = 605,
};

enum VALUE_ITEM_LAYOUT : UINT32 {
  ITEM_TEXT_ONLY = 0,
  ITEM_ICON_LEFT = 1,
  ITEM_ICON_RIGHT = 2,
};

// What the row asks the page, as the parameter of event 9.
enum VALUE_ITEM_REQUEST : UINT32 {
  ITEM_REQUEST_REMOVE = 0,
  ITEM_REQUEST_OPEN = 3,
};

class CValueItem : public CControl {
 public:
  static constexpr UINT32 kTextColor = 0xFF404040;
  static constexpr INT32 kDefaultLabelWidth = 200;
  static constexpr INT32 kRemoveStrip = 23;  // the right-hand strip that removes the entry
  static constexpr INT32 kStateIconSize = 10;
  static constexpr UINT8 kSelectedAlpha = 0x14;
  static constexpr UINT8 kSelectedLabelAlpha = 100;
  static constexpr UINT16 kScanF4 = 0x0E;
  static constexpr UINT16 kScanDelete = 0x08;
  static constexpr UINT32 kRequestEvent = 9;

  explicit CValueItem(CViewElement* parent);

  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnAuxButton(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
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
  CViewElement* GetClientContainer() override { return labelView_; }
  void UpdateVisualState() override;

  const CTextElement* GetText() const { return text_.Get(); }
  CViewElement* GetLabelView() const { return labelView_; }
  CViewElement* GetIconView() const { return iconView_; }
  CViewElement* GetStateIconView() const { return stateIcon_; }
  bool IsOverStateIcon() const { return overStateIcon_; }

 protected:
  ~CValueItem() override;

 private:
  enum LOOK : UINT32 { kLookNormal, kLookFocused, kLookHover, kLookHoverFocused, kLookDisabled };

  bool InRemoveStrip(INT32 x, INT32 y) const;
  bool InStateIcon(INT32 x, INT32 y) const;
  void Request(UINT32 request);
  LOOK CurrentLook() const;
  bool ShowLabelImage(LOOK look);
  void ShowIcon(LOOK look);
  void ShowStateIcon(LOOK look);
  void LayOutText();
  bool HasIconImage() const;
  void FreeValueText();

  CHAR16* valueText_ = nullptr;
  Ref<CTextElement> text_;  // held past its view, which may die first
  CViewElement* labelView_ = nullptr;
  CViewElement* iconView_ = nullptr;
  CViewElement* stateIcon_ = nullptr;
  UINT32 layout_ = ITEM_TEXT_ONLY;
  INT32 labelWidth_ = kDefaultLabelWidth;
  UINT8 flag_ = 0;
  UINT32 focusedTextBackground_ = 0;
  UINT32 textBackground_ = 0;
  UINT8 labelAlpha_ = 255;
  UINT16 stateIconHover_ = 0;
  UINT16 stateIconPointed_ = 0;
  bool hasStateIcons_ = false;
  bool overStateIcon_ = false;
};
