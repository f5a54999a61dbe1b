// The frame of the setup pages: left and right go to its tab strip, and every focus change
// inside the page is reported to its callback with the focused setting, so that the page can
// show that setting's help.
#pragma once

#include "gui/widgets/page_container.h"

extern const UI_CLASS_DESCRIPTOR kVemoSetupPageContainerClass;

// Reported with the binding data of the setting that now holds the focus.
constexpr UINT32 kPageEventFocusChanged = 30;

class CVemoSetupPageContainer final : public CPageContainer {
 public:
  explicit CVemoSetupPageContainer(CViewElement* parent);

  // Keys are the tab strip's and the page's business, never the frame's.
  bool OnAction(UINT32 action) override {
    (void)action;
    return false;
  }
  // The client view keeps the insets, as a plain element's does.
  void OnWidthChanged() override { CUiElement::OnWidthChanged(); }
  void OnHeightChanged() override { CUiElement::OnHeightChanged(); }
  void OnNotify(UINT32 code) override;

 private:
  ~CVemoSetupPageContainer() override = default;
  CUiObject* FindTabStrip() const;
  void ReportFocusedSetting();
};
