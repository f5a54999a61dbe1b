// The questions the setup core asks before it leaves, saves or discards, and the error it
// reports: a title and a message of the driver's own strings, shown in the POST display's
// message box (the graphical front end shows its own while it runs).
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"

struct SETUP_PROMPT {
  EFI_STRING_ID TitleId;
  EFI_STRING_ID MessageId;
};

extern const SETUP_PROMPT kDiscardPrompt;
extern const SETUP_PROMPT kSavePrompt;
extern const SETUP_PROMPT kLeavePrompt;
extern const SETUP_PROMPT kSaveFailedReport;

// Asks with Yes and No; true for Yes. A box that cannot be shown counts as No, so nothing
// changes unasked.
bool SetupPromptConfirmed(const SETUP_PROMPT& prompt);
// Shows the message with an Ok button.
void SetupPromptTell(const SETUP_PROMPT& prompt);
