// An image control with a short white text laid over the picture, centred unless the page
// places it.
#pragma once

#include "gui/widgets/image_control.h"

class CTextElement;

enum IMAGE_TEXT_ATTRIBUTE : UINT32 {
  ATTR_IMAGE_TEXT_X = 403,
  ATTR_IMAGE_TEXT_Y = 404,
};

class CImageWithText : public CImageControl {
 public:
  static constexpr INT32 kUnplaced = -1;
  static constexpr float kDefaultFontSize = 9.0f;
  static constexpr INT32 kTextWidth = 50;
  static constexpr UINT32 kTextColour = 0xFFFFFFFF;
  // The picture's right edge carries a 3-pixel shade that centring leaves out.
  static constexpr INT32 kCentringShade = 3;

  explicit CImageWithText(CViewElement* parent);

  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  // The value is a wide text, shown as it is.
  void Bind(void* value, UINTN length) override;
  void SetState(INT32 state) override;

  CTextElement* GetText() const { return text_; }
  INT32 TextX() const { return textX_; }
  INT32 TextY() const { return textY_; }

 protected:
  ~CImageWithText() override;

 private:
  CTextElement* text_ = nullptr;  // kept by its view
  INT32 textX_ = kUnplaced;
  INT32 textY_ = kUnplaced;
};
