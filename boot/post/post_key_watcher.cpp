#include "boot/options/key_options.h"
#include "boot/post/post_hooks.h"
#include "core/hii/display_services.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow.h"
#include "core/post/post_display.h"
#include "core/post/post_screen.h"
#include "core/startup/platform_services.h"
#include "core/startup/text_screen.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/platform/key_code_input.h"
#include "uefi/protocol/simple_text_input.h"

UINT16 gPostChosenKeyOption = kNoKeyOption;

namespace {

constexpr EFI_STRING_ID kEnteringBootMenuString = 0x17;  // "Entering Boot Menu..."
bool gBootMenuAnnounced = false;

bool IsStateOnly(const KEY_RECORD& key) {
  return (key.ToggleState & kKeyStateExposed) && key.ScanCode == ScanCode::Null && key.UnicodeChar == 0;
}

// A key, or nothing when none waits (a record of a shift or lock change counts as none).
bool ReadKey(KEY_CODE_INPUT_PROTOCOL* input, KEY_RECORD* key) {
  *key = {};
  return input->ReadKey(input, key) == EFI_SUCCESS && !IsStateOnly(*key);
}

// Typematic repeats of the key just taken are thrown away.
void DrainKeys(KEY_CODE_INPUT_PROTOCOL* input) {
  KEY_RECORD scratch;
  while (ReadKey(input, &scratch)) {
  }
}

bool AsksForSetup(const KEY_RECORD& key) {
  return ((key.ScanCode == ScanCode::Delete || key.ScanCode == ScanCode::F2) && key.UnicodeChar == 0) ||
         (key.UnicodeChar == u'.' && key.ScanCode == ScanCode::Null);
}

void AnnounceBootMenu() {
  if (gBootMenuAnnounced) return;
  gBootMenuAnnounced = true;
  const PoolPtr<CHAR16> text(HiiLoadString(kOwnStrings, kEnteringBootMenuString, nullptr));
  if (text) gPostDisplayProtocol.PostPrintMessage(text.Get());
}

const KEY_OPTION_ENTRY* MatchingKeyOption(const KEY_RECORD& key) {
  for (UINTN i = 0; i < gKeyOptionCount; ++i) {
    const KEY_OPTION_ENTRY& option = gKeyOptionTable[i];
    if (option.ScanCode == key.ScanCode && option.UnicodeChar == key.UnicodeChar &&
        ShiftStateMatches(key.ShiftState, option.ShiftState)) {
      return &option;
    }
  }
  return nullptr;
}

// Tab takes the quiet-boot logo away for the text POST screen.
void DismissLogo() {
  gQuietBootActive = 0;
  GopClearScreen();
  InvalidateBgrtStatus();
  HookInvoke(HOOK_LOGO_DISMISSED, nullptr);
  PostScreenRedraw();
  DebugPrint(DebugLevel::Info, "post: the logo gave way to the POST messages\n");
}

void ActOnKey(const KEY_RECORD& key) {
  const bool plain = ShiftStateMatches(key.ShiftState, 0);
  if (plain && AsksForSetup(key)) {
    gEnterSetupRequest = 1;
  } else if (plain && key.ScanCode == ScanCode::F8) {
    AnnounceBootMenu();
    gBootFlow = BootFlow::BootPopup;
  } else if (const KEY_OPTION_ENTRY* option = MatchingKeyOption(key)) {
    gBootFlow = BootFlow::KeyOptionBoot;
    gPostChosenKeyOption = option->BootOption;
  } else if (plain && key.UnicodeChar == u'\t' && gQuietBootActive) {
    DismissLogo();
  }
}

}  // namespace

void PollPostHotKeys(void*, UINT64) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(gST->ConsoleInHandle, &KEY_CODE_INPUT_PROTOCOL_GUID, &interface))) return;
  auto* input = static_cast<KEY_CODE_INPUT_PROTOCOL*>(interface);
  if (gEnterSetupRequest || gBootFlow) return;
  KEY_RECORD key;
  while (ReadKey(input, &key)) {
    DrainKeys(input);
    ActOnKey(key);
  }
}
