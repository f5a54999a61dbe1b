// Questions refreshed when an event group is signalled (a REFRESH_ID in their scope).
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

// Creates the question's event in the group gRefreshGroupGuid names and lists it in
// gRefreshEventList; EFI_UNSUPPORTED when no event can be made.
EFI_STATUS QuestionRefreshEventCreate(const SETUP_CONTROL* control);

// The event's notify function; context is the listed copy of the control's header.
void EFIAPI QuestionRefreshNotify(EFI_EVENT event, void* context);
