#include "gui/widgets/hosted_ui_window.h"

#include <algorithm>

#include "core/support/pool.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/view_element.h"

namespace {

constexpr UINT32 kTitleShare = 5;  // the title strip is a fifth of the hosted height
constexpr UINTN kPixelBytes = 4;

void SetIfDifferent(INT32 current, INT32 wanted, CViewElement* view, void (CViewElement::*set)(INT32)) {
  if (current != wanted) (view->*set)(wanted);
}

}  // namespace

CHostedUiWindow::CHostedUiWindow(CViewElement* parent) : CControl(parent) {
  imageView_ = new CViewElement(GetClientView());
  imageView_->SetBackgroundColor(kImageGround);
  imageView_->SetFocusable(true);
  imageView_->SetHitTestable(true);
  CViewElement* own = GetView();
  own->SetBackgroundColor(kFrameColor);
  own->SetFocusable(true);
  own->SetHitTestable(true);
  DragEnabled = false;
}

// Only a press on the frame drags the window.
void CHostedUiWindow::OnPointerDown(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  DragEnabled = overFrame_;
  CUiElement::OnPointerDown(x, y, buttons, hit);
  pressed_ = true;
}

void CHostedUiWindow::OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  Ref<CUiObject> hold(this);
  CUiElement::OnPointerUp(x, y, buttons, hit);
  pressed_ = false;
  KeepOnScreen();
  if (hosted_ != nullptr) {
    const CViewElement* client = GetClientView();
    hosted_->SetPosition(hosted_, 0,
                         static_cast<UINT32>(std::max(client->GetAbsoluteY() + static_cast<INT32>(titleHeight_), 0)),
                         static_cast<UINT32>(std::max(client->GetAbsoluteX() + kBorder, 0)));
  }
  overFrame_ = false;
  DragEnabled = false;
}

// A window dropped partly off the screen is pulled back so that it lies wholly on it.
void CHostedUiWindow::KeepOnScreen() {
  const CViewElement* screen = GetRenderManager().GetRootView();
  if (screen == nullptr || screen->GetWidth() <= 0 || screen->GetHeight() <= 0) return;
  CViewElement* own = GetView();
  const INT32 parentX = own->GetAbsoluteX() - own->GetX();
  const INT32 parentY = own->GetAbsoluteY() - own->GetY();
  const INT32 x = std::clamp(own->GetAbsoluteX(), 0, std::max(screen->GetWidth() - own->GetWidth(), 0));
  const INT32 y = std::clamp(own->GetAbsoluteY(), 0, std::max(screen->GetHeight() - own->GetHeight(), 0));
  SetIfDifferent(own->GetX(), x - parentX, own, &CViewElement::SetX);
  SetIfDifferent(own->GetY(), y - parentY, own, &CViewElement::SetY);
}

void CHostedUiWindow::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)x, (void)y, (void)buttons;
  overFrame_ = hit == GetView();
}

void CHostedUiWindow::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)x, (void)y, (void)buttons;
  overFrame_ = hit != GetView();
}

void CHostedUiWindow::OnXChanged() { imageView_->SetX(GetClientView()->GetX() + kBorder); }
void CHostedUiWindow::OnYChanged() { imageView_->SetY(GetClientView()->GetY() + static_cast<INT32>(titleHeight_)); }

void CHostedUiWindow::OnWidthChanged() {
  CControl::OnWidthChanged();
  imageView_->SetWidth(GetClientView()->GetWidth() - 2 * kBorder);
}

void CHostedUiWindow::OnHeightChanged() {
  CControl::OnHeightChanged();
  imageView_->SetHeight(GetClientView()->GetHeight() - static_cast<INT32>(titleHeight_) - kBorder);
}

// The other driver's sizes are believed only within what a screen can hold.
bool CHostedUiWindow::ReadHostedGeometry(UINT32* top, UINT32* left, UINT32* width, UINT32* height) const {
  if (hosted_ == nullptr) return false;
  if (EFI_ERROR(hosted_->GetPosition(hosted_, 0, top, left))) return false;
  if (EFI_ERROR(hosted_->GetSize(hosted_, width, height))) return false;
  return *width > 0 && *height > 0 && *width <= kMaxHostedSide && *height <= kMaxHostedSide && *top <= kMaxHostedSide &&
         *left <= kMaxHostedSide;
}

void CHostedUiWindow::Place(UINT32 top, UINT32 left, UINT32 width, UINT32 height) {
  titleHeight_ = height / kTitleShare;
  CViewElement* own = GetView();
  const INT32 insetX = GetClientInsetX();
  const INT32 insetY = GetClientInsetY();
  const auto title = static_cast<INT32>(titleHeight_);
  SetIfDifferent(own->GetX(), static_cast<INT32>(left) - insetX - kBorder, own, &CViewElement::SetX);
  SetIfDifferent(own->GetY(), static_cast<INT32>(top) - insetY - title, own, &CViewElement::SetY);
  SetIfDifferent(own->GetWidth(), static_cast<INT32>(width) + 2 * insetX + 2 * kBorder, own, &CViewElement::SetWidth);
  SetIfDifferent(own->GetHeight(), title + 2 * insetY + static_cast<INT32>(height) + kBorder, own,
                 &CViewElement::SetHeight);
  OnXChanged();
  OnYChanged();
  OnHeightChanged();
}

bool CHostedUiWindow::Refresh(bool fetch, const void* pixels, UINTN byteSize) {
  UINT32 top = 0, left = 0, width = 0, height = 0;
  if (!ReadHostedGeometry(&top, &left, &width, &height)) return false;
  Place(top, left, width, height);
  const UINTN frameBytes = UINTN{width} * height * kPixelBytes;
  void* fetched = nullptr;
  if (fetch) {
    fetched = PoolAllocZeroed(frameBytes);
    if (fetched == nullptr) return false;
    if (EFI_ERROR(hosted_->GetFrame(hosted_, fetched))) {
      FreePool(fetched);
      return false;
    }
    pixels = fetched;
    byteSize = frameBytes;
  }
  const bool shown = pixels != nullptr && byteSize >= frameBytes;
  if (shown) {
    imageView_->SetImageVisible(true);
    // Keyed by the protocol, so that each frame replaces the last.
    imageView_->SetImageFromPixels(pixels, frameBytes, HOSTED_UI_PROTOCOL_GUID);
  }
  FreePool(fetched);
  return shown;
}
