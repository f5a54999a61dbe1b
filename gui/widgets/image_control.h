// A picture that changes with the control's state: the normal image below, the hover image in
// an overlay above it. The base of the image with a text over it.
#pragma once

#include "gui/toolkit/control.h"

class CImageControl : public CControl {
 public:
  static constexpr UINT32 kOverlayPlaceholder = 0xFFFFFFFF;

  explicit CImageControl(CViewElement* parent);

  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override { return imageView_; }
  void UpdateVisualState() override;

  CViewElement* GetImageView() const { return imageView_; }
  CViewElement* GetOverlayView() const { return overlayView_; }
  bool HasHoverImage() const { return hasHoverImage_; }

 protected:
  ~CImageControl() override = default;

 private:
  // The image of a slot (payload first, then resource id) into the view; false when none.
  bool ShowSlot(CViewElement* view, UINT32 payloadAttribute, UINT32 reference);

  CViewElement* imageView_ = nullptr;    // kept by the client view
  CViewElement* overlayView_ = nullptr;  // kept by the client view
  bool hasHoverImage_ = false;
};

// A CImageControl shows its images from these slots.
constexpr UINT32 kImageReferenceNormal = 0;
constexpr UINT32 kImageReferenceFocused = 1;
constexpr UINT32 kImageReferenceHover = 3;
constexpr UINT32 kImageReferenceHoverFocused = 4;
// Whether the control has an image in the slot: a payload or a resource id.
bool ControlHasImage(const CControl& control, UINT32 payloadAttribute, UINT32 reference);
// Shows it in the view (payload first, then resource id); false when there is none.
bool ControlShowImage(const CControl& control, CViewElement* view, UINT32 payloadAttribute, UINT32 reference);
