#include "gui/widgets/image_control.h"

#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"

bool ControlHasImage(const CControl& control, UINT32 payloadAttribute, UINT32 reference) {
  return control.AttributePayload(payloadAttribute) != nullptr || control.ImageReference(reference).Id != 0;
}

bool ControlShowImage(const CControl& control, CViewElement* view, UINT32 payloadAttribute, UINT32 reference) {
  if (const void* payload = control.AttributePayload(payloadAttribute)) {
    view->SetImageFromCache(static_cast<const EFI_GUID*>(payload), 0);
    return true;
  }
  const CControl::IMAGE_REFERENCE& slot = control.ImageReference(reference);
  if (slot.Id == 0 || slot.Guid == nullptr) return false;
  view->SetImageFromCache(slot.Guid, slot.Id);
  return true;
}

CImageControl::CImageControl(CViewElement* parent) : CControl(parent) {
  imageView_ = new CViewElement(GetClientView());
  overlayView_ = new CViewElement(GetClientView());
}

void CImageControl::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  hasHoverImage_ = ControlHasImage(*this, ATTR_IMAGE_HOVER, kImageReferenceHover);
  // Without a hover image the overlay stays but never shows.
  if (!hasHoverImage_) overlayView_->SetAlpha(0);
  if (BackgroundColor != 0) imageView_->SetBackgroundColor(BackgroundColor);
}

bool CImageControl::ShowSlot(CViewElement* view, UINT32 payloadAttribute, UINT32 reference) {
  if (!ControlHasImage(*this, payloadAttribute, reference)) return false;
  view->SetImageVisible(true);
  return ControlShowImage(*this, view, payloadAttribute, reference);
}

void CImageControl::UpdateVisualState() {
  if (GetState() == CONTROL_DISABLED) return;
  if (GetHover()) {
    if (hasHoverImage_) {
      ShowSlot(overlayView_, ATTR_IMAGE_HOVER, kImageReferenceHover);
    } else if (overlayView_->GetBackgroundColor() != kOverlayPlaceholder) {
      overlayView_->SetBackgroundColor(kOverlayPlaceholder);
    }
    return;
  }
  // The pointer has left: the hover picture must not stay over the normal one.
  overlayView_->SetImageVisible(false);
  ShowSlot(imageView_, ATTR_IMAGE_NORMAL, kImageReferenceNormal);
}

void CImageControl::SetState(INT32 state) { ControlSetStateCommon(this, state); }

void CImageControl::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverStart(this, x, y, buttons, hit);
}
void CImageControl::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverEnd(this, x, y, buttons, hit);
}

void CImageControl::OnWidthChanged() {
  CViewElement* client = GetClientView();
  client->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  if (imageView_ == nullptr) return;
  overlayView_->SetWidth(client->GetWidth());
  imageView_->SetWidth(client->GetWidth());
}

void CImageControl::OnHeightChanged() {
  CViewElement* client = GetClientView();
  client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  if (imageView_ == nullptr) return;
  overlayView_->SetHeight(client->GetHeight());
  imageView_->SetHeight(client->GetHeight());
}
