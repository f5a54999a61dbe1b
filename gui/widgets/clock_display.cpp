#include "gui/widgets/clock_display.h"

#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/time_base.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/toolkit/view_timer.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/text_button.h"
#include "runtime/efi_globals.h"
#include "textui/controls/controls.h"

namespace {

// English whatever the setup language: the clock face is drawn for one width.
constexpr const char16_t* kWeekdays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                         u"Thursday", u"Friday", u"Saturday"};
constexpr UINT8 kDaysPerWeek = 7;
constexpr INT32 kTicksPerRefresh = 1;  // every 100 ms tick of the timer service

// The first, second and third icon pair of the control: the first two as the style tables
// give them, the third named by 381 and 386 and filled by 379 and 384.
constexpr UINT32 kIconPairs[][3] = {
    {377, 382, 5},
    {378, 383, 6},
    {381, 386, 7},
};

Ref<CTextElement> MakeLabel(CViewElement* parent, INT32 fontSize) {
  auto* label = new CTextElement(parent);
  Ref<CTextElement> held(label);
  label->Release();
  label->FontSize = static_cast<INT32>(static_cast<float>(fontSize) * gUiScaleY);
  label->VerticalPlacement = 1;
  label->GetView()->SetForegroundColor(CClockDisplay::kTextColor);
  return held;
}

INT32 ScaledX(INT32 value) { return static_cast<INT32>(static_cast<float>(value) * gUiScaleX); }
INT32 ScaledY(INT32 value) { return static_cast<INT32>(static_cast<float>(value) * gUiScaleY); }

}  // namespace

CClockDisplay::CClockDisplay(CViewElement* parent) : CControl(parent) {
  CViewElement* client = GetClientView();
  timeLabel_ = MakeLabel(client, kTimeFontSize);
  dateLabel_ = MakeLabel(client, kSmallFontSize);
  weekdayLabel_ = MakeLabel(client, kSmallFontSize);
  GetView()->SetFocusable(true);
  button_ = new CTextButton(client);
  button_->Release();  // its view keeps it
  button_->SetBindingData(this);
  CViewElement* button = button_->GetView();
  button->SetWidth(ScaledX(kButtonSize));
  button->SetHeight(ScaledY(kButtonSize));
  button->SetX(ScaledX(kButtonX));
  button->SetY(0);
  button_->SetCallback(&CClockDisplay::OnButtonEvent);
  timer_ = GetViewTimerService(TimeNowMs())->AddCallbackTimer(&tick_, kTicksPerRefresh);
}

CClockDisplay::~CClockDisplay() {
  // Only a callback timer is the clock's; with none it removes nothing.
  if (timer_ != kNoTimerHandle && (timer_ & kCallbackTimerHandleBit) != 0)
    GetViewTimerService(TimeNowMs())->StopTimer(timer_);
  FreeTexts();
}

// The labels must never show a freed text.
void CClockDisplay::FreeTexts() {
  for (CTextElement* label : {dateLabel_.Get(), timeLabel_.Get(), weekdayLabel_.Get()}) {
    if (label->GetView() != nullptr) label->SetText(nullptr, 0);
  }
  FreePoolAndClear(&dateText_);
  FreePoolAndClear(&timeText_);
  FreePoolAndClear(&weekdayText_);
}

bool CClockDisplay::ReadClock() {
  EFI_TIME now = {};
  if (gRT == nullptr || EFI_ERROR(gRT->GetTime(&now, nullptr))) return false;
  time_ = now;
  weekday_ = ComputeDayOfWeek(now.Year, now.Month, now.Day);
  return true;
}

// Each label lets go of its old text before that is freed.
void CClockDisplay::ShowTexts() {
  CHAR16* date = nullptr;
  CHAR16* time = nullptr;
  BoundValueToText(&time_, &date, VALUE_DATE, 0);
  BoundValueToText(&time_, &time, VALUE_TIME_SHORT, 0);
  if (date != nullptr) LabelTakeText(dateLabel_.Get(), &dateText_, date);
  if (time != nullptr) LabelTakeText(timeLabel_.Get(), &timeText_, time);
  if (CHAR16* weekday = WideStrDup(kWeekdays[weekday_ % kDaysPerWeek]))
    LabelTakeText(weekdayLabel_.Get(), &weekdayText_, weekday);
}

void CClockDisplay::Refresh() {
  if (ReadClock()) ShowTexts();
}

// A left column with the date over the weekday, on the quarter and three-quarter heights, and
// the time in the large font to its right, on the half height.
void CClockDisplay::PlaceLabels() {
  const INT32 height = GetView()->GetHeight();
  CViewElement* date = dateLabel_->GetView();
  date->SetWidth(ScaledX(kLeftColumnWidth));
  date->SetHeight(ScaledY(kSmallLabelHeight));
  date->SetX(0);
  date->SetY(ScaledY(height / 4 - date->GetHeight() / 2 + 4));
  CViewElement* time = timeLabel_->GetView();
  time->SetWidth(ScaledX(kTimeWidth));
  time->SetHeight(ScaledY(kTimeHeight));
  time->SetX(ScaledX(kLeftColumnWidth));
  time->SetY(ScaledY(height / 2 - time->GetHeight() / 2 - 2));
  CViewElement* weekday = weekdayLabel_->GetView();
  weekday->SetWidth(ScaledX(kLeftColumnWidth));
  weekday->SetHeight(ScaledY(kSmallLabelHeight));
  weekday->SetX(0);
  weekday->SetY(ScaledY(height / 4 + height / 2 - weekday->GetHeight() / 2));
}

void CClockDisplay::ApplyButtonImage(const ATTRIBUTE_RECORD* list) {
  for (const ATTRIBUTE_RECORD* a = list; a != nullptr; a = a->Next) {
    for (const auto& pair : kIconPairs) {
      if (a->Id != pair[0] && a->Id != pair[1]) continue;
      const IMAGE_REFERENCE& icon = ImageReference(pair[2]);
      if (icon.Guid == nullptr || icon.Id == 0) continue;
      button_->GetView()->SetImageVisible(true);
      button_->GetView()->SetImageFromCache(icon.Guid, icon.Id);
    }
  }
}

void CClockDisplay::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  normalColorGiven_ = FindAttribute(list, ATTR_TEXT_COLOR) != nullptr;
  ApplyButtonImage(list);
  if (const auto* key = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B))) {
    for (CTextElement* label : {dateLabel_.Get(), timeLabel_.Get(), weekdayLabel_.Get()}) label->FontKey = key;
  }
  ReadClock();
  ShowTexts();
  PlaceLabels();
}

void CClockDisplay::SetState(INT32 state) {
  CControl::SetState(state);
  button_->SetState(state);
  if (state == CONTROL_HIDDEN) GetView()->SetVisible(false);
}

// Input -----------------------------------------------------------------------------------------

void CClockDisplay::Activate() {
  const void* binding = GetBindingData();
  if (GetCallback() == nullptr || binding == nullptr || binding == NoBindingData() || !GetView()->GetFocusable())
    return;
  WIDGET_EVENT event = {kSelectEvent};
  InvokeCallback(&event, nullptr);
}

// The button's pointer notices are not activations.
void CClockDisplay::OnButtonEvent(void* binding, WIDGET_EVENT* event, void* parameter) {
  (void)parameter;
  if (event != nullptr && (event->Code == kEventPointerEntered || event->Code == kEventPointerLeft)) return;
  static_cast<CClockDisplay*>(binding)->Activate();
}

void CClockDisplay::OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  (void)x, (void)y, (void)buttons, (void)hit;
  if (GetState() == CONTROL_NORMAL) Activate();
}

void CClockDisplay::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL || GetHover()) return;
  Ref<CUiObject> hold(this);
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateVisualState();
  if (CViewElement* parent = GetView()->GetParent()) parent->OnPointerEnter(x, y, buttons, hit);
}

void CClockDisplay::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  if (GetState() != CONTROL_NORMAL) return;
  Ref<CUiObject> hold(this);
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateVisualState();
  if (CViewElement* parent = GetView()->GetParent()) parent->OnPointerLeave(x, y, buttons, hit);
}

bool CClockDisplay::OnAction(UINT32 action) {
  if (action != ACTION_SELECT) return CControl::OnAction(action);
  Ref<CUiObject> hold(this);
  Activate();
  return true;
}

void CClockDisplay::OnFocusGained() {
  CControl::OnFocusGained();
  UpdateVisualState();
}

void CClockDisplay::OnFocusLost() {
  CControl::OnFocusLost();
  UpdateVisualState();
}

// Hover, then focus, then normal; the clock has no disabled colour. Without a normal colour
// from the page the face stays white.
void CClockDisplay::UpdateVisualState() {
  const UINT32 normal = normalColorGiven_ ? TextColor : kTextColor;
  const UINT32 color = GetHover() ? WidgetColorC : GetFocused() ? WidgetColorA : normal;
  if (color == 0) return;
  for (CTextElement* label : {dateLabel_.Get(), timeLabel_.Get(), weekdayLabel_.Get()}) {
    if (label->GetView()->GetForegroundColor() != color) label->GetView()->SetForegroundColor(color);
  }
  GetView()->Invalidate();
}
