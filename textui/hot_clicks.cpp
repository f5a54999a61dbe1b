#include "textui/hot_clicks.h"

#include "core/browser/pages.h"
#include "textui/action_input.h"
#include "textui/hot_keys.h"
#include "textui/pages/application.h"

namespace {

void ClickNothing(TuiObject*, TuiObject*, void*) {}

TuiHotClick* AsHotClick(TuiObject* object) { return static_cast<TuiHotClick*>(object); }

EFI_STATUS HotClickInitialize(TuiObject* object, const void* record) {
  const auto* entry = static_cast<const TUI_HOT_CLICK_ENTRY*>(record);
  if (!entry) return EFI_INVALID_PARAMETER;
  TuiHotClick* click = AsHotClick(object);
  click->FirstColumn = entry->FirstColumn;
  click->FirstRow = entry->FirstRow;
  click->LastColumn = entry->LastColumn;
  click->LastRow = entry->LastRow;
  click->UserData = entry->UserData;
  return EFI_SUCCESS;
}

bool CurrentPageTakesClicks() {
  if (!gTuiApplication || !TuiApplicationCurrentPage()) return false;
  return !PageIsModal(gTuiApplication->CurrentPage);
}

EFI_STATUS HotClickHandleAction(TuiObject* object, TuiActionInput* input) {
  if (input->Kind != TUI_INPUT_POINTER || !CurrentPageTakesClicks()) return EFI_UNSUPPORTED;
  TuiHotClick* click = AsHotClick(object);
  const POINTER_EVENT& pointer = input->Data.Pointer;
  if (pointer.Column < click->FirstColumn || pointer.Column > click->LastColumn || pointer.Row < click->FirstRow ||
      pointer.Row > click->LastRow) {
    return EFI_UNSUPPORTED;
  }
  if (click->Callback) click->Callback(click->CallbackContext, click, click->CallbackCookie);
  TuiActionInputClear(input);
  return EFI_SUCCESS;
}

EFI_STATUS HotClickCreate(TuiObject** object) {
  return TuiCreateAs<TuiHotClick>(object, gTuiObjectMethods.Create, &gTuiHotClickMethods);
}

}  // namespace

const TUI_HOT_CLICK_ENTRY gTuiHotClickTable[kHotClickCount] = {
    {1, 3, 65, 29, TuiOnMainAreaClick, 0},
    {67, 3, 99, 14, ClickNothing, 0},
    {67, 16, 99, 29, TuiOnNavigationClick, 0},
    {1, 3, 52, 21, TuiOnMainAreaClick, 0},
    {54, 3, 78, 11, ClickNothing, 0},
    {54, 13, 78, 21, TuiOnNavigationClick, 0},
    {0, 0, 0, 0, nullptr, 0},
};

TUI_OBJECT_METHODS gTuiHotClickMethods = {
    HotClickCreate, TuiHotInputDestroy,   HotClickInitialize,
    TuiReturnZero,  HotClickHandleAction, TuiInherit<&gTuiObjectMethods, &TUI_OBJECT_METHODS::SetCallback>,
};
