#include "core/forms/refresh_events.h"

#include "core/browser/config_access.h"
#include "core/browser/questions.h"
#include "core/forms/form_walker.h"
#include "core/startup/driver_entry.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"

namespace {

UINT32 gRefreshEventCapacity = 0;

bool ListRefreshEvent(EFI_EVENT event, void* context) {
  if (!gRefreshEventList) gRefreshEventCount = gRefreshEventCapacity = 0;  // emptied by the tear-down
  if (gRefreshEventCount == gRefreshEventCapacity) {
    const UINT32 capacity = gRefreshEventCapacity ? gRefreshEventCapacity * 2 : 8;
    auto* grown = static_cast<REFRESH_EVENT_ENTRY*>(MemReallocate(
        gRefreshEventList, gRefreshEventCount * sizeof(REFRESH_EVENT_ENTRY), capacity * sizeof(REFRESH_EVENT_ENTRY)));
    if (!grown) return false;
    gRefreshEventList = grown;
    gRefreshEventCapacity = capacity;
  }
  gRefreshEventList[gRefreshEventCount++] = {event, context};
  return true;
}

}  // namespace

EFI_STATUS QuestionRefreshEventCreate(const SETUP_CONTROL* control) {
  auto* copy = static_cast<SETUP_CONTROL*>(PoolDuplicate(control, sizeof(SETUP_CONTROL)));
  if (!copy) return EFI_OUT_OF_RESOURCES;
  EFI_EVENT event = nullptr;
  if (EFI_ERROR(gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, QuestionRefreshNotify, copy, &gRefreshGroupGuid,
                                   &event))) {
    FreePool(copy);
    return EFI_UNSUPPORTED;
  }
  if (!ListRefreshEvent(event, copy)) {
    gBS->CloseEvent(event);
    FreePool(copy);
    return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

// The text-mode application, which a page showing the question would be flagged to redraw, is
// never created by this driver.
void EFIAPI QuestionRefreshNotify(EFI_EVENT event, void* context) {
  const auto* control = static_cast<const SETUP_CONTROL*>(context);
  QuestionReloadValue(control);
  if (control->Flags & CF_CALLBACK) {
    QuestionSaveOldValue(control);
    QuestionInvokeCallback(control, control->QuestionId, QUESTION_CALLBACK_CHANGED);
  }
}
