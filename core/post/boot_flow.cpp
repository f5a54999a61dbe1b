#include "core/post/boot_flow.h"

#include <cstring>

#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow_services.h"
#include "core/post/post_display.h"
#include "core/post/post_screen.h"
#include "core/post/post_status.h"
#include "core/startup/console_arrival.h"
#include "core/startup/driver_entry.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/variables/password_record.h"
#include "core/variables/var_cache.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/runtime_services.h"

UINT64 gBootFlowEntryCount = 0;
UINT32 gBootFlow = BootFlow::None;
UINT8 gEnterSetupRequest = 0;
UINT32 gAccessLevel = 0;

namespace {

constexpr UINT16 kDefaultTimeoutSeconds = 10;
constexpr UINT16 kLongestExactTimeoutSeconds = 6552;
constexpr UINT16 kLongestTickCount = 0xFFFE;
constexpr UINT16 kTicksPerSecond = 10;
constexpr UINT64 kTickIn100ns = 1000000;
// Between two polls of the keys during the wait, so that the loop does not hammer the consoles.
constexpr UINTN kWaitPollMicroseconds = 1000;
constexpr EFI_STRING_ID kNoOptionToBootString = 0x12;
constexpr UINT32 kStoredAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

void RaiseKeyCheck() { HookPostKeyCheck(nullptr, nullptr); }

UINT32 ReadBootFlowVariable() {
  UINT32 value = BootFlow::None;
  UINTN size = sizeof(value);
  if (EFI_ERROR(gRT->GetVariable(kBootFlowVariableName, &BOOT_FLOW_VARIABLE_GUID, nullptr, &size, &value)) ||
      size != sizeof(value))
    return BootFlow::None;
  return value;
}

void WriteBootFlowVariable(UINT32 value) {
  gRT->SetVariable(kBootFlowVariableName, &BOOT_FLOW_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(value),
                   &value);
}

UINT16 ReadTimeoutSeconds() {
  UINTN size = 0;
  void* stored = VarStoreRead(VAR_INDEX_BOOT_TIMEOUT, &size);
  UINT16 seconds = kDefaultTimeoutSeconds;
  if (stored && size >= sizeof(seconds)) __builtin_memcpy(&seconds, stored, sizeof(seconds));
  FreePool(stored);
  return seconds;
}

// A stored request of "end after the first boot" that this boot did not ask for again ends the
// flow; any request of this boot that is not yet stored is written.
bool SettleStoredRequest() {
  if (gBootFlow == BootFlow::None && !gEnterSetupRequest) return false;
  const UINT32 stored = ReadBootFlowVariable();
  if (stored == BootFlow::EndAfterFirstBoot) {
    if (gBootFlow != BootFlow::EndAfterFirstBoot || gEnterSetupRequest) return true;
    gBootFlow = BootFlow::None;
  } else if (stored == BootFlow::None) {
    WriteBootFlowVariable(gBootFlow);
  } else {
    gBootFlow = BootFlow::None;
  }
  return false;
}

// Polls the keys until the timeout expires or a key asks for setup or a flow.
void WaitOutTimeout(UINT16 ticks) {
  BOOLEAN expired = ticks == 0;
  EFI_EVENT timer = nullptr;
  if (ticks != kBootWaitForever && !expired &&
      !EFI_ERROR(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, BootTimeoutNotify, &expired, &timer)))
    gBS->SetTimer(timer, TimerRelative, ticks * kTickIn100ns);
  SignalProtocolGuid(&BOOT_WAIT_STARTED_GUID);
  DebugPrint(DebugLevel::Info, "boot flow: waiting %u tenths of a second for a key\n", ticks);
  while (!expired) {
    if (gEnterSetupRequest || gBootFlow != BootFlow::None) break;
    RaiseKeyCheck();
    HookInvoke(HOOK_POST_WAIT, nullptr);
    gBS->Stall(kWaitPollMicroseconds);
  }
  SignalProtocolGuid(&BOOT_WAIT_ENDED_GUID);
  if (timer) gBS->CloseEvent(timer);
  if (gBootFlow != BootFlow::None) WriteBootFlowVariable(gBootFlow);
}

// The graphical setup front end is not part of the driver yet: a request to enter it is
// reported and answered as not started.
EFI_STATUS SetupEnterUi() {
  DebugPrint(DebugLevel::Warn, "boot flow: setup was asked for, but there is no setup front end\n");
  return EFI_NOT_STARTED;
}

// Enters setup when asked (never at the user's access level). EFI_NOT_STARTED when setup did
// not run.
EFI_STATUS EnterSetupWhenAsked(bool request) {
  if (gAccessLevel == kUserAccessLevel) request = false;
  gEnterSetupRequest = request ? 1 : 0;
  if (!request) return EFI_NOT_STARTED;
  gPostMessagesEnabled = 0;
  if (gPostStatus != POST_STATUS_BOOT_POPUP_REQUESTED) gPostStatus = POST_STATUS_IN_SETUP;
  gST->ConIn->Reset(gST->ConIn, FALSE);
  const EFI_STATUS status = SetupEnterUi();
  SignalProtocolGuid(&SETUP_EXITED_GUID);
  gPostMessagesEnabled = 1;
  gEnterSetupRequest = 0;
  return status;
}

// BootNext is used once: it is deleted before it boots, and only a 2-byte value counts.
bool TakeBootNext(UINT16* optionNumber) {
  UINTN size = sizeof(*optionNumber);
  if (EFI_ERROR(gRT->GetVariable(u"BootNext", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size, optionNumber)) ||
      size != sizeof(*optionNumber))
    return false;
  gRT->SetVariable(u"BootNext", &EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes, 0, nullptr);
  return true;
}

// The leading BootOrder entries whose options exist and are active; the count stops at the
// first that does not.
UINTN CountBootableEntries(const UINT16* order, UINTN count) {
  UINTN bootable = 0;
  while (bootable < count && BootOptionIsBootable(order[bootable])) ++bootable;
  return bootable;
}

enum class PASS_END { FlowEnded, AllFailed };

struct PASS_RESULT {
  PASS_END End;
  EFI_STATUS Status;
};

PASS_RESULT BootOrderPass(EFI_STATUS status) {
  UINTN size = 0;
  auto* order = static_cast<UINT16*>(VarGetAllocated(u"BootOrder", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size));
  const UINTN bootable = order ? CountBootableEntries(order, size / sizeof(UINT16)) : 0;
  PASS_RESULT result{PASS_END::AllFailed, status};
  for (UINTN i = 0; i < bootable; ++i) {
    result.Status = BootByOptionNumber(order[i], &order[i], bootable - i);
    if (i == 0) {
      SignalProtocolGuid(&FIRST_BOOT_RETURNED_GUID);
      if (gBootFlow == BootFlow::EndAfterFirstBoot) {
        result.End = PASS_END::FlowEnded;
        break;
      }
    }
  }
  FreePool(order);
  return result;
}

// A boot that finds the password record short (setup never ran) builds the setup data once to
// write it, and tears that build down before booting.
void CompleteShortPasswordRecord() {
  UINTN size = 0;
  void* record = VarCacheGetOrRead(VAR_INDEX_PASSWORDS, nullptr, nullptr, &size);
  if (record) std::memset(record, 0, size);
  FreePool(record);
  if (size < kPasswordRecordSize) SetupTeardown(PasswordRecordInitialize());
}

PASS_RESULT BootPass(EFI_STATUS status) {
  CompleteShortPasswordRecord();
  gPostStatus = POST_STATUS_BOOTING;
  HookInvoke(HOOK_BOOT_PROCEED, nullptr);
  UINT16 next = 0;
  if (TakeBootNext(&next)) {
    if (gBootFlow == BootFlow::EndAfterFirstBoot) return {PASS_END::FlowEnded, status};
    status = BootByOptionNumber(next, nullptr, 0);
  }
  return BootOrderPass(status);
}

// Nothing booted and setup did not start: the user is told and the loop waits for a key before
// the next pass, so that it does not spin.
void ShowNoOptionToBoot() {
  CHAR16* text = HiiLoadString(kOwnStrings, kNoOptionToBootString, nullptr);
  gST->ConOut->OutputString(gST->ConOut, text ? text : const_cast<CHAR16*>(u"No option to boot to."));
  gST->ConOut->OutputString(gST->ConOut, const_cast<CHAR16*>(u"\r\n"));
  FreePool(text);
  UINTN index = 0;
  gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &index);
  RaiseKeyCheck();
  EFI_INPUT_KEY key;
  while (!EFI_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &key))) {
  }
}

// The POST screen is set up now when no console brought it earlier; from here on the loop
// raises the key check itself instead of the POST key timer.
void TakeOverPostKeys() {
  if (!gConsoleControl) {
    PostScreenInit();
    PostShowLogoAndStartKeyTimer();
  }
  if (gPostKeyTimer) {
    gBS->CloseEvent(gPostKeyTimer);
    gPostKeyTimer = nullptr;
  }
}

EFI_STATUS RunNestedBootFlow() {
  const EFI_STATUS status = EnterSetupWhenAsked(true);
  --gBootFlowEntryCount;
  return status == EFI_NOT_STARTED ? EFI_UNSUPPORTED : status;
}

}  // namespace

UINT16 BootTimeoutTicks(UINT16 seconds) {
  if (seconds == kBootWaitForever) return kBootWaitForever;
  if (seconds > kLongestExactTimeoutSeconds) return kLongestTickCount;
  return static_cast<UINT16>(seconds * kTicksPerSecond);
}

void EFIAPI BootTimeoutNotify(EFI_EVENT, void* context) { *static_cast<BOOLEAN*>(context) = TRUE; }

void BootFlowEnd() {
  gBootFlow = BootFlow::None;
  --gBootFlowEntryCount;
  WriteBootFlowVariable(BootFlow::None);
}

EFI_STATUS EFIAPI RunBootFlow() {
  if (++gBootFlowEntryCount != 1) return RunNestedBootFlow();
  HookInvoke(HOOK_BOOT_FLOW_START, nullptr);
  if (!gVarCache) VarCacheLoad(&gVarCache, nullptr);
  TakeOverPostKeys();
  // Pending notifications run here; the rest of the loop runs at application level.
  gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  LoadBootOptions();
  gPostStatus = POST_STATUS_BOOT_OPTIONS_LOADED;
  const UINT16 ticks = BootTimeoutTicks(ReadTimeoutSeconds());
  RaiseKeyCheck();
  if (SettleStoredRequest()) {
    BootFlowEnd();
    return EFI_UNSUPPORTED;
  }
  SignalProtocolGuid(&BOOT_FLOW_STARTED_GUID);
  WaitOutTimeout(ticks);

  EFI_STATUS status = EFI_UNSUPPORTED;
  bool request = gEnterSetupRequest != 0;
  bool passFailed = false;
  for (;;) {
    const EFI_STATUS setup = EnterSetupWhenAsked(request);
    if (setup != EFI_NOT_STARTED) {
      status = setup;
    } else if (passFailed) {
      ShowNoOptionToBoot();
    }
    const PASS_RESULT pass = BootPass(status);
    status = pass.Status;
    if (pass.End == PASS_END::FlowEnded) {
      BootFlowEnd();
      return status;
    }
    // Every attempt failed: setup is the fallback, except at the user's access level.
    passFailed = true;
    request = gAccessLevel != kUserAccessLevel;
  }
}
