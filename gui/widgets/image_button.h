// A push button drawn from per-state images of one image file: a background image and an
// icon over it that shows while a toggled button has the focus. Activation reports event 9.
#pragma once

#include "gui/toolkit/control.h"
#include "gui/widgets/activate_command.h"

class CImageButton : public CControl {
 public:
  explicit CImageButton(CViewElement* parent);

  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void Activate() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override { return backgroundView_; }
  void UpdateVisualState() override;

  // Set by page code: the button shows its chosen images.
  bool Toggled = false;
  bool Latched = false;
  CViewElement* GetBackgroundView() const { return backgroundView_; }
  CViewElement* GetIconView() const { return iconView_; }

 protected:
  ~CImageButton() override;

 private:
  void ShowBackground(UINT32 reference);

  CViewElement* backgroundView_ = nullptr;  // kept by the client view
  CViewElement* iconView_ = nullptr;        // kept by the client view
  CActivateCommand* command_ = nullptr;
  bool hasHoverImage_ = false;
};

// The command of image buttons and page option rows: event 9 with no parameter.
CActivateCommand* NewImageButtonActivateCommand(CControl* control);
