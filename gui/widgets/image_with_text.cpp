#include "gui/widgets/image_with_text.h"

#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"

CImageWithText::CImageWithText(CViewElement* parent) : CImageControl(parent) {
  text_ = new CTextElement(GetImageView());
  text_->Release();  // its view keeps it
}

// The text element went with the views; the control base frees the bound text.
CImageWithText::~CImageWithText() = default;

void CImageWithText::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CImageControl::ApplyAttributes(list);
  CViewElement* textView = text_->GetView();
  bool sizeGiven = false;
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    if (attribute->Id == ATTR_IMAGE_TEXT_X) textX_ = attribute->ValueAs<INT32>();
    if (attribute->Id == ATTR_IMAGE_TEXT_Y) textY_ = attribute->ValueAs<INT32>();
    if (attribute->Id == ATTR_WIDGET_VALUE_J) sizeGiven = true;
  }
  if (BackgroundColor != 0) textView->SetBackgroundColor(BackgroundColor);
  text_->FontSize = sizeGiven ? static_cast<INT32>(static_cast<float>(WidgetValueJ) * gUiScaleY)
                              : static_cast<INT32>(gUiScaleY * kDefaultFontSize);
  text_->VerticalPlacement = 1;
  textView->SetAutoSize(true);
  textView->SetWidth(kTextWidth);
  textView->SetForegroundColor(kTextColour);
}

void CImageWithText::Bind(void* value, UINTN length) {
  // The control base frees the text bound before: the element lets go of it first.
  text_->SetText(nullptr, 0);
  CImageControl::Bind(value, length);
  if (value == nullptr || length == 0) return;
  const auto* text = static_cast<const CHAR16*>(value);
  text_->SetText(text, TextLength(text, static_cast<UINT32>(length / sizeof(CHAR16))));
  CViewElement* textView = text_->GetView();
  if (textX_ != kUnplaced || textY_ != kUnplaced) {
    textView->SetX(textX_);
    textView->SetY(textY_);
    return;
  }
  const CViewElement* client = GetClientView();
  textView->SetX((client->GetWidth() - kCentringShade) / 2 - textView->GetWidth() / 2);
  textView->SetY(client->GetHeight() / 2 - textView->GetHeight() / 2);
}

void CImageWithText::SetState(INT32 state) {
  CImageControl::SetState(state);
  text_->GetView()->SetVisible(state != CONTROL_HIDDEN);
}
