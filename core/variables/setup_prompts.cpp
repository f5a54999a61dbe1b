#include "core/variables/setup_prompts.h"

#include "core/hii/hii_strings.h"
#include "core/post/post_display.h"
#include "core/support/pool.h"
#include "resources/string_ids.h"
#include "runtime/efi_globals.h"

const SETUP_PROMPT kDiscardPrompt{STR_LOAD_PREVIOUS_VALUES, STR_LOAD_PREVIOUS_VALUES_ASK};
const SETUP_PROMPT kSavePrompt{STR_SAVE_AND_RESET, STR_SAVE_AND_RESET_ASK};
const SETUP_PROMPT kLeavePrompt{STR_EXIT_WITHOUT_SAVING, STR_EXIT_WITHOUT_SAVING_ASK};
const SETUP_PROMPT kSaveFailedReport{STR_SAVE_FAILED, STR_SAVE_FAILED_TEXT};

namespace {

constexpr UINT32 kOkBox = 1;
constexpr UINT32 kYesNoBox = 3;
constexpr UINT8 kYes = 0;

EFI_STATUS Show(const SETUP_PROMPT& prompt, UINT32 boxType, UINT8* selection) {
  void* protocol = nullptr;
  const EFI_STATUS located = gBS->LocateProtocol(&POST_DISPLAY_PROTOCOL_GUID, nullptr, &protocol);
  if (EFI_ERROR(located)) return located;
  const PoolPtr<CHAR16> title(HiiLoadString(kOwnStrings, prompt.TitleId, nullptr));
  const PoolPtr<CHAR16> message(HiiLoadString(kOwnStrings, prompt.MessageId, nullptr));
  auto* display = static_cast<POST_DISPLAY_PROTOCOL*>(protocol);
  return display->PostShowMessageBox(title ? title.Get() : u"", message ? message.Get() : u"", boxType, selection);
}

}  // namespace

bool SetupPromptConfirmed(const SETUP_PROMPT& prompt) {
  UINT8 selection = 0xFF;
  return !EFI_ERROR(Show(prompt, kYesNoBox, &selection)) && selection == kYes;
}

void SetupPromptTell(const SETUP_PROMPT& prompt) { Show(prompt, kOkBox, nullptr); }
