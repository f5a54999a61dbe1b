// A small movable window that shows the frame of another driver's user interface (the
// on-screen keyboard): an orange frame with a title strip above the hosted picture. The user
// drags it by the frame; on release it is pulled back inside the screen and the hosted
// interface is told its new origin. Presses on the picture belong to the hosted interface.
#pragma once

#include "gui/toolkit/control.h"
#include "uefi/platform/hosted_ui.h"

class CHostedUiWindow : public CControl {
 public:
  static constexpr UINT32 kFrameColor = 0xFFF08040;
  static constexpr UINT32 kImageGround = 0xFFEFEFEF;
  static constexpr UINT32 kInitialTitleHeight = 15;
  static constexpr INT32 kBorder = 2;  // frame round the picture, left, right and below
  // Larger than any screen the front end drives: a hosted interface that claims more is wrong.
  static constexpr UINT32 kMaxHostedSide = 4096;

  explicit CHostedUiWindow(CViewElement* parent);

  void OnPointerDown(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  CViewElement* GetClientContainer() override { return imageView_; }

  // The interface whose frames the window shows; null before it is started.
  void SetHostedUi(HOSTED_UI_PROTOCOL* hosted) { hosted_ = hosted; }
  // Sizes the window to the hosted interface and shows a frame: fetched from it, or the given
  // pixels (at least width x height x 4 bytes of them). False when nothing could be shown.
  bool Refresh(bool fetch, const void* pixels, UINTN byteSize);

  CViewElement* GetImageView() const { return imageView_; }
  UINT32 GetTitleHeight() const { return titleHeight_; }
  bool IsPressed() const { return pressed_; }
  bool IsOverFrame() const { return overFrame_; }

 protected:
  ~CHostedUiWindow() override = default;

 private:
  bool ReadHostedGeometry(UINT32* top, UINT32* left, UINT32* width, UINT32* height) const;
  void Place(UINT32 top, UINT32 left, UINT32 width, UINT32 height);
  void KeepOnScreen();

  CViewElement* imageView_ = nullptr;
  HOSTED_UI_PROTOCOL* hosted_ = nullptr;
  UINT32 titleHeight_ = kInitialTitleHeight;
  bool pressed_ = false;
  bool overFrame_ = false;
};
