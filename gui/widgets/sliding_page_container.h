// The root of dialog-like pages (message boxes, the change review, the flash utility): a page
// whose focus moves wrap around in every direction, with a slide of its own. Its tick period
// registers one timer, the page container's, so the page hears one tick per period.
#pragma once

#include "gui/widgets/page_container.h"

class CSlidingPageContainer final : public CPageContainer {
 public:
  explicit CSlidingPageContainer(CViewElement* parent);

  void OnNotify(UINT32 code) override;

  // Moves the page from the start point to the end point and leaves it on the rest point.
  void StartSlide(UI_POINT start, UI_POINT end, UI_POINT rest);
  bool IsSliding() const { return running_; }

 private:
  class CSlideTarget final : public CAnimationTarget {
   public:
    explicit CSlideTarget(CSlidingPageContainer* page) : page_(page) {}
    void OnAnimationEnd(UINT32) override { page_->OnSlideEnd(); }
    void OnAnimationStep(UINT32, double progress) override { page_->OnSlideStep(progress); }

   private:
    CSlidingPageContainer* page_;
  };

  ~CSlidingPageContainer() override = default;
  void OnSlideStep(double progress);
  void OnSlideEnd();

  UI_POINT slideStart_ = {0, 0};
  UI_POINT slideEnd_ = {0, 0};
  UI_POINT rest_ = {0, 0};
  CSlideTarget slideTarget_{this};
  CAnimation slide_;
  bool running_ = false;
};
