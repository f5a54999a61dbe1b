#include "gui/widgets/image_button.h"

#include "core/hooks/actions.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/image_control.h"
#include "gui/widgets/text_button.h"

namespace {

class CImageButtonActivateCommand final : public CActivateCommand {
 public:
  explicit CImageButtonActivateCommand(CControl* control) : control_(control) {}
  void Invoke(INT32) override {
    if (!ButtonMayReport(*control_, false)) return;
    WIDGET_EVENT event{kEventActivated};
    control_->InvokeCallback(&event, nullptr);
  }

 private:
  CControl* control_;  // the control owns the command
};

}  // namespace

CActivateCommand* NewImageButtonActivateCommand(CControl* control) { return new CImageButtonActivateCommand(control); }

CImageButton::CImageButton(CViewElement* parent) : CControl(parent) {
  backgroundView_ = new CViewElement(GetClientView());
  iconView_ = new CViewElement(GetClientView());
  command_ = NewImageButtonActivateCommand(this);
}

CImageButton::~CImageButton() {
  if (command_ != nullptr) command_->Release();
}

void CImageButton::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  hasHoverImage_ = ControlHasImage(*this, ATTR_IMAGE_HOVER, kImageReferenceHover);
  if (!hasHoverImage_) iconView_->SetAlpha(0);
  if (BackgroundColor != 0) backgroundView_->SetBackgroundColor(BackgroundColor);
}

// Every image is of the normal image's file, by the id of the slot named.
void CImageButton::ShowBackground(UINT32 reference) {
  const UINT16 id = ImageReference(reference).Id;
  const EFI_GUID* file = ImageReference(kImageReferenceNormal).Guid;
  if (id == 0 || file == nullptr) return;
  backgroundView_->SetImageVisible(true);
  backgroundView_->SetImageFromCache(file, id);
}

void CImageButton::UpdateVisualState() {
  const EFI_GUID* file = ImageReference(kImageReferenceNormal).Guid;
  const UINT32 resting = Toggled ? kImageReferenceHover : kImageReferenceNormal;
  if (GetState() == CONTROL_DISABLED || Latched) {
    ShowBackground(resting);
    iconView_->SetVisible(false);
  } else if (GetHover()) {
    if (!hasHoverImage_) return;
    ShowBackground(Toggled ? kImageReferenceHoverFocused : kImageReferenceFocused);
    iconView_->SetVisible(false);
  } else if (GetFocused() && Toggled) {
    ShowBackground(kImageReferenceHover);
    const UINT16 id = ImageReference(kImageReferenceFocused).Id;
    iconView_->SetVisible(true);
    iconView_->SetAlpha(0xFF);
    if (id != 0 && file != nullptr) {
      iconView_->SetImageVisible(true);
      iconView_->SetImageFromCache(file, id);
    }
  } else if (GetFocused()) {
    ShowBackground(kImageReferenceFocused);
    iconView_->SetVisible(false);
  } else {
    ShowBackground(resting);
    iconView_->SetVisible(false);
  }
}

void CImageButton::Activate() {
  Ref<CUiObject> self(this);
  command_->Invoke(0);
  if (GetView() != nullptr) UpdateVisualState();  // unless the page took the button away
}

void CImageButton::OnClick(INT32, INT32, UINT32, CViewElement*) {
  if (GetState() == CONTROL_DISABLED || GetState() == CONTROL_HIDDEN) return;
  Activate();
}

bool CImageButton::OnAction(UINT32 action) {
  if (action != ACTION_SELECT) return CControl::OnAction(action);
  Activate();
  return true;
}

void CImageButton::OnFocusGained() {
  CControl::OnFocusGained();
  UpdateVisualState();
}
void CImageButton::OnFocusLost() {
  CControl::OnFocusLost();
  UpdateVisualState();
}
void CImageButton::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverStart(this, x, y, buttons, hit);
}
void CImageButton::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverEnd(this, x, y, buttons, hit);
}
void CImageButton::SetState(INT32 state) { ControlSetStateCommon(this, state); }

void CImageButton::OnWidthChanged() {
  CControl::OnWidthChanged();
  if (backgroundView_ == nullptr) return;
  backgroundView_->SetWidth(GetClientView()->GetWidth());
  iconView_->SetWidth(GetClientView()->GetWidth());
}

void CImageButton::OnHeightChanged() {
  CControl::OnHeightChanged();
  if (backgroundView_ == nullptr) return;
  backgroundView_->SetHeight(GetClientView()->GetHeight());
  iconView_->SetHeight(GetClientView()->GetHeight());
}
