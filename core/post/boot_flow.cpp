#include "core/post/boot_flow.h"

#include <cstring>

#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow_services.h"
#include "core/post/post_display.h"
#include "core/post/post_screen.h"
#include "core/post/post_status.h"
#include "core/post/version_strings.h"
#include "core/startup/console_arrival.h"
#include "core/startup/driver_entry.h"
#include "core/startup/platform_services.h"
#include "core/startup/text_screen.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/variables/password_record.h"
#include "core/variables/setup_control.h"
#include "core/variables/var_cache.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/platform/cmos_fail.h"
#include "uefi/runtime_services.h"

UINT64 gBootFlowEntryCount = 0;
UINT32 gBootFlow = BootFlow::None;
UINT8 gEnterSetupRequest = 0;
UINT8 gBootBlockedByFlow = 0;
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
constexpr UINT32 kUserPasswordInstalled = 0x01;  // of GetInstalledPasswords
constexpr UINT32 kStoredAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// The keyboard controller: a byte waits while bit 0 of its status is set.
constexpr UINT16 kKeyboardStatusPort = 0x64;
constexpr UINT8 kKeyboardOutputFull = 0x01;
constexpr UINT16 kPostCodePort = 0x80;
constexpr UINT64 kTypedKeyCheckPeriod = 1000000;  // 0.1 s in 100 ns units
constexpr UINTN kTypedKeyWaitMicroseconds = 1000000;

// The board's Setup variable, of which the CMOS failure check reads a few bytes.
constexpr EFI_GUID SETUP_VARIABLE_GUID = {0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
constexpr UINTN kSetupVariableSize = 439;
constexpr UINTN kSetupCmosPromptEnabled = 4;
constexpr UINTN kSetupCmosPromptMode = 5;
constexpr UINT8 kCmosPromptModeNever = 2;
constexpr UINTN kSetupCmosResetSource = 352;
constexpr UINTN kSetupCmosResetPending = 353;
constexpr UINT8 kCmosResetByJumper = 11;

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

void ReadOroUpdateRequest() {
  UINT8 request = 0;
  UINTN size = sizeof(request);
  if (!EFI_ERROR(gRT->GetVariable(kOroUpdateVariableName, &ORO_UPDATE_VARIABLE_GUID, nullptr, &size, &request)) &&
      request == 1)
    gBootFlow = BootFlow::OroUpdate;
}

// A missing timeout is created with the default.
UINT16 ReadTimeoutSeconds() {
  UINTN size = 0;
  void* stored = VarStoreRead(VAR_INDEX_BOOT_TIMEOUT, &size);
  UINT16 seconds = kDefaultTimeoutSeconds;
  if (stored && size >= sizeof(seconds)) {
    __builtin_memcpy(&seconds, stored, sizeof(seconds));
  } else if (!stored) {
    VarStoreWrite(VAR_INDEX_BOOT_TIMEOUT, &seconds, sizeof(seconds));
  }
  FreePool(stored);
  return seconds;
}

// The platform may leave a key in the keyboard controller for a flow that ends after the first
// boot: it gets a second to be read before the flow goes on.
void TakeKeyTypedBeforeFlow() {
  if (gEnterSetupRequest || ReadBootFlowVariable() != BootFlow::EndAfterFirstBoot ||
      !(IoRead8(kKeyboardStatusPort) & kKeyboardOutputFull))
    return;
  EFI_EVENT timer = nullptr;
  if (!EFI_ERROR(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, HookPostKeyCheck, nullptr, &timer)))
    gBS->SetTimer(timer, TimerPeriodic, kTypedKeyCheckPeriod);
  IoWrite8(kPostCodePort, IoRead8(kKeyboardStatusPort));
  gBS->Stall(kTypedKeyWaitMicroseconds);
  RaiseKeyCheck();
  if (timer) gBS->CloseEvent(timer);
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

template <typename T>
T* LocateOptional(const EFI_GUID& guid) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&guid, nullptr, &interface))) return nullptr;
  return static_cast<T*>(interface);
}

void ClearPendingCmosFlag() {
  UINT8 flag[2] = {};
  UINTN size = sizeof(flag);
  if (EFI_ERROR(gRT->GetVariable(kCmosFailFlagName, &CMOS_FAIL_FLAG_GUID, nullptr, &size, flag)) ||
      size != sizeof(flag) || flag[1] != 1)
    return;
  flag[1] = 0;
  gRT->SetVariable(kCmosFailFlagName, &CMOS_FAIL_FLAG_GUID, kStoredAttributes, sizeof(flag), flag);
}

// A CMOS failure found during POST is put to the user, who may choose setup. Both platform
// services are optional.
void CheckCmosFailure() {
  CMOS_FAIL_PROTOCOL* failure = LocateOptional<CMOS_FAIL_PROTOCOL>(CMOS_FAIL_PROTOCOL_GUID);
  if (!failure) return;
  UINT8 setup[kSetupVariableSize] = {};
  if (ReadBootFlowVariable() == BootFlow::EndAfterFirstBoot) {
    UINTN size = sizeof(setup);
    if (!EFI_ERROR(gRT->GetVariable(u"Setup", &SETUP_VARIABLE_GUID, nullptr, &size, setup)) &&
        setup[kSetupCmosPromptEnabled] && setup[kSetupCmosPromptMode] != kCmosPromptModeNever)
      failure->Notify();
    failure->FailurePending = 0;
  } else {
    failure->Notify();
  }
  auto* check = LocateOptional<CMOS_FAIL_CHECK_PROTOCOL>(CMOS_FAIL_CHECK_PROTOCOL_GUID);
  if (!check || check->Check(failure) != EFI_SUCCESS) return;
  const bool resetByJumper = setup[kSetupCmosResetPending] == 1 && setup[kSetupCmosResetSource] == kCmosResetByJumper;
  if (failure->FailurePending != 1 && failure->PromptRequested != 1 && !resetByJumper) return;
  GopClearScreen();
  InvalidateBgrtStatus();
  UINT8 answer = 0;
  if (failure->Prompt(&answer) == kCmosPromptEnterSetup || answer == 1) {
    gEnterSetupRequest = 1;
    gBootFlow = BootFlow::None;
    WriteBootFlowVariable(BootFlow::None);
  }
  ClearPendingCmosFlag();
}

// The boot-flow table's first verdict: a request that keeps the boot in setup makes the wait
// endless, one that needs no wait ends it. false when the flow ends here.
bool ApplyBootFlowVerdict(UINT16* ticks) {
  const EFI_STATUS verdict = ProcessBootFlow();
  if (verdict == EFI_UNSUPPORTED) {
    *ticks = kBootWaitForever;
    gBootBlockedByFlow = 1;
  } else if (verdict == EFI_NOT_STARTED) {
    *ticks = 0;
  }
  if (gBootFlow != BootFlow::EndAfterFirstBoot) {
    gBootFlow = BootFlow::None;
  } else if (gAccessLevel == kNoAccessLevel && (GetInstalledPasswords() & kUserPasswordInstalled)) {
    // A boot guarded by a user password that was not given does not end after a first boot.
    return false;
  }
  return true;
}

// Polls the keys until the timeout expires or a key asks for setup or a flow; a flow a hot key
// chose is stored and run.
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
  if (!gBootBlockedByFlow && gBootFlow != BootFlow::None) {
    DebugPrint(DebugLevel::Info, "boot flow: a key asked for flow %u\n", gBootFlow);
    WriteBootFlowVariable(gBootFlow);
    ProcessBootFlow();
  }
}

// Enters setup when asked (never at the user's access level). EFI_NOT_STARTED when it was not
// asked; otherwise what the setup session answered.
EFI_STATUS EnterSetupWhenAsked(bool request) {
  if (gAccessLevel == kUserAccessLevel) request = false;
  gEnterSetupRequest = request ? 1 : 0;
  if (!request) return EFI_NOT_STARTED;
  DebugPrint(DebugLevel::Info, "boot flow: setup was asked for\n");
  gPostMessagesEnabled = 0;
  if (gPostStatus != POST_STATUS_BOOT_POPUP_REQUESTED) gPostStatus = POST_STATUS_IN_SETUP;
  gST->ConIn->Reset(gST->ConIn, FALSE);
  const EFI_STATUS status = SetupEnterUi();
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Warn, "boot flow: setup did not run: %r\n", status);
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

// Tells the user that nothing booted and waits for a key, so that the loop never spins
// silently.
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

enum class PASS_END { FlowEnded, SetupRequested, AllFailed };

struct PASS_RESULT {
  PASS_END End;
  EFI_STATUS Status;
};

// No bootable entry: the flow may ask for further passes, each after a key.
PASS_RESULT NothingToBoot() {
  EFI_STATUS status = ProcessBootFlowFailure();
  while (status == EFI_NOT_STARTED) {
    ShowNoOptionToBoot();
    if (gEnterSetupRequest) return {PASS_END::SetupRequested, status};
    status = ProcessBootFlowFailure();
    gBootFlow = BootFlow::None;
  }
  return {PASS_END::AllFailed, status};
}

PASS_RESULT BootOrderPass(EFI_STATUS status) {
  UINTN size = 0;
  const PoolPtr<UINT16> order(
      static_cast<UINT16*>(VarGetAllocated(u"BootOrder", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size)));
  const UINTN bootable = order ? CountBootableEntries(order.Get(), size / sizeof(UINT16)) : 0;
  if (bootable == 0) return NothingToBoot();
  bool first = true;
  for (UINTN i = 0; i < bootable; ++i) {
    if (!BootOptionIsBootable(order.Get()[i])) continue;
    status = BootByOptionNumber(order.Get()[i], &order.Get()[i], bootable - i);
    if (first) {
      first = false;
      SignalProtocolGuid(&FIRST_BOOT_RETURNED_GUID);
      if (gBootFlow == BootFlow::EndAfterFirstBoot) return {PASS_END::FlowEnded, status};
    }
    if (i + 1 == bootable) {
      status = ProcessBootFlowFailure();
      if (status != EFI_NOT_STARTED) break;
      RaiseKeyCheck();
      if (gEnterSetupRequest) return {PASS_END::SetupRequested, status};
      i = ~UINTN{0};  // another pass from the first entry
    }
  }
  return {PASS_END::AllFailed, status};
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

// At the user's level setup is not offered: the firmware's legacy boot is tried where there
// is one.
void TryLegacyBoot() {
  if (LocateLegacyBios() == EFI_SUCCESS) gLegacyBios->LegacyBoot(gLegacyBios, nullptr, 0, nullptr);
}

// The POST screen is set up now when no console brought it earlier; from here on the loop
// raises the key check itself instead of the POST key timer.
void TakeOverPostKeys() {
  if (!gConsoleControl) {
    PostScreenInit();
    PostShowLogoAndStartKeyTimer();
  }
  if (!gVarCache) VarCacheLoad(&gVarCache, nullptr);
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

// Setup when asked, then the boot passes, until an option's boot ends the flow. When every
// option failed, setup is entered (not at the user's level); when setup cannot run either, the
// user is told and a key awaited before the next pass.
EFI_STATUS SetupOrBoot(bool request) {
  EFI_STATUS status = EFI_UNSUPPORTED;
  bool passFailed = false;
  for (;;) {
    const EFI_STATUS setup = EnterSetupWhenAsked(request);
    if (setup != EFI_NOT_STARTED) status = setup;
    if (passFailed && (setup == EFI_NOT_STARTED || EFI_ERROR(setup))) ShowNoOptionToBoot();
    if (gBootBlockedByFlow) {
      request = true;
      passFailed = true;
      continue;
    }
    const PASS_RESULT pass = BootPass(status);
    status = pass.Status;
    if (pass.End == PASS_END::FlowEnded) return status;
    passFailed = pass.End == PASS_END::AllFailed;
    if (pass.End == PASS_END::SetupRequested) {
      request = true;
    } else if (gAccessLevel != kUserAccessLevel) {
      request = true;
    } else {
      TryLegacyBoot();
      request = gEnterSetupRequest != 0;
    }
  }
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
  ReadOroUpdateRequest();
  HookInvoke(HOOK_BOOT_FLOW_START, nullptr);
  TakeOverPostKeys();
  TakeKeyTypedBeforeFlow();
  // Pending notifications run here; the rest of the loop runs at application level.
  gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  LoadBootOptions();
  PublishVersionStrings();
  gPostStatus = POST_STATUS_BOOT_OPTIONS_LOADED;
  UINT16 ticks = BootTimeoutTicks(ReadTimeoutSeconds());
  RaiseKeyCheck();
  if (SettleStoredRequest()) {
    BootFlowEnd();
    return EFI_UNSUPPORTED;
  }
  SignalProtocolGuid(&BOOT_FLOW_STARTED_GUID);
  CheckCmosFailure();
  if (!ApplyBootFlowVerdict(&ticks)) {
    BootFlowEnd();
    return EFI_UNSUPPORTED;
  }
  WaitOutTimeout(ticks);
  const EFI_STATUS status = SetupOrBoot(gEnterSetupRequest != 0);
  BootFlowEnd();
  return status;
}
