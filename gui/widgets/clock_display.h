// The date, time and weekday from the real-time clock, refreshed every 100 ms, with a small
// button in the top right corner. Activating it (a click, Enter or the button) sends the
// select notice, which the pages answer by opening the date and time page.
#pragma once

#include "gui/toolkit/control.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/ref.h"
#include "gui/toolkit/text_element.h"
#include "uefi/base.h"

class CTextButton;

class CClockDisplay : public CControl {
 public:
  static constexpr INT32 kTimeFontSize = 32;
  static constexpr INT32 kSmallFontSize = 12;
  static constexpr UINT32 kTextColor = 0xFFFFFFFF;
  static constexpr INT32 kButtonSize = 18;
  static constexpr INT32 kButtonX = 152;  // the right edge of the time column
  static constexpr INT32 kLeftColumnWidth = 70;
  static constexpr INT32 kSmallLabelHeight = 15;
  static constexpr INT32 kTimeWidth = 82;
  static constexpr INT32 kTimeHeight = 36;
  static constexpr UINT32 kSelectEvent = 9;

  explicit CClockDisplay(CViewElement* parent);

  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void Activate() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override { return dateLabel_->GetView(); }
  void UpdateVisualState() override;

  // Reads the clock and shows it; a clock that cannot be read leaves the last texts.
  void Refresh();
  static void OnButtonEvent(void* binding, WIDGET_EVENT* event, void* parameter);

  const CTextElement* GetDateLabel() const { return dateLabel_.Get(); }
  const CTextElement* GetTimeLabel() const { return timeLabel_.Get(); }
  const CTextElement* GetWeekdayLabel() const { return weekdayLabel_.Get(); }
  CTextButton* GetButton() const { return button_; }
  UINT32 GetTimerHandle() const { return timer_; }

 protected:
  ~CClockDisplay() override;

 private:
  class CTick final : public CTimerClient {
   public:
    explicit CTick(CClockDisplay* owner) : owner_(owner) {}
    void OnTick() override { owner_->Refresh(); }

   private:
    CClockDisplay* owner_;
  };

  bool ReadClock();
  void ShowTexts();
  void PlaceLabels();
  void ApplyButtonImage(const ATTRIBUTE_RECORD* list);
  void FreeTexts();

  CTick tick_{this};
  CTextButton* button_ = nullptr;  // its view keeps it
  Ref<CTextElement> dateLabel_;    // held past their views, which may die first
  Ref<CTextElement> timeLabel_;
  Ref<CTextElement> weekdayLabel_;
  CHAR16* dateText_ = nullptr;
  CHAR16* timeText_ = nullptr;
  CHAR16* weekdayText_ = nullptr;
  EFI_TIME time_ = {};
  UINT32 timer_ = 0;
  UINT8 weekday_ = 0;
  bool normalColorGiven_ = false;
};
