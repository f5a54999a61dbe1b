// Pages and their controls as the rest of the setup core reaches them: by page number and by
// position on the page.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

// EFI_NOT_READY when there is no page list; EFI_INVALID_PARAMETER for a number past its end.
EFI_STATUS PageGetRecord(UINTN pageNumber, const SETUP_PAGE** page);
// Whether the page's form has a MODAL_TAG.
bool PageIsModal(UINTN pageNumber);
// EFI_NOT_FOUND for a page with no form set behind it; EFI_INVALID_PARAMETER for a position past
// its controls or a control outside the control area.
EFI_STATUS PageGetControl(UINTN pageNumber, UINTN position, SETUP_CONTROL** control);
EFI_STATUS PageGetControlCount(UINTN pageNumber, UINTN* count);
// The position of the page's question with that QuestionId; EFI_NOT_FOUND when none.
EFI_STATUS PageFindQuestion(UINTN pageNumber, UINT16 questionId, UINTN* position);

// Sends one action argument (see QuestionInvokeCallback) to every callback question of every
// page with a form set, in page and list order. Statuses are not collected.
void QuestionCallbackAll(UINTN action);
