#include "boot/post/boot_flow_table.h"

#include "boot/launch/boot_launch.h"
#include "boot/passwords/password_state.h"
#include "boot/post/post_hooks.h"
#include "core/hii/hii_strings.h"
#include "core/post/boot_flow.h"
#include "core/post/boot_flow_services.h"
#include "core/post/boot_logo.h"
#include "core/post/post_status.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/console_arrival.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "textui/logo/bmp_logo.h"
#include "textui/message_box.h"
#include "uefi/platform/platform_policy.h"
#include "uefi/protocol/console_control.h"
#include "uefi/runtime_services.h"

UINTN gBootFlowStartPage = kNoBootFlowStartPage;
TuiMessageBox* gBootFlowMessageBox = nullptr;

namespace {

constexpr UINT16 kBootPageClass = 1;
constexpr UINT16 kBootPageFormId = 0x2714;
constexpr UINT32 kOroUpdateFlow = 0xA001;
constexpr UINT32 kOroUpdateNextFlow = 0xA002;
constexpr UINT32 kPlatformImageFlow = 0xB;
constexpr UINT32 kRegisteredKeyFlow = 0x1005;
constexpr UINT32 kEnterSetupFlow = 5;
constexpr UINT16 kBmpSignature = 0x4D42;  // "BM"
constexpr UINT16 kFallbackColumns = 80;
constexpr UINT16 kFallbackRows = 24;
constexpr UINT64 kSecondIn100ns = 10000000;

// What the flow's message box shows; it reads these while it lives.
MESSAGE_BOX_TEXT gBootFlowMessageText{};
SETUP_CONTROL gBootFlowMessageRecord{};

void UseTextConsole() {
  if (gConsoleControl) gConsoleControl->SetMode(gConsoleControl, EfiConsoleControlScreenText);
  gST->ConOut->Reset(gST->ConOut, FALSE);
  UINTN columns = 0;
  UINTN rows = 0;
  if (EFI_ERROR(gST->ConOut->QueryMode(gST->ConOut, gST->ConOut->Mode->Mode, &columns, &rows))) {
    columns = kFallbackColumns;
    rows = kFallbackRows;
  }
  gTuiScreenColumns = static_cast<UINT16>(columns);
  gTuiScreenRows = static_cast<UINT16>(rows);
  TuiClearScreen(kTuiBlankAttribute);
}

// The Key#### option a hot key chose.
EFI_STATUS BootChosenKeyOption(const BOOT_FLOW_ENTRY*) {
  if (gPostChosenKeyOption == kNoKeyOption) return EFI_NOT_FOUND;
  return BootByOptionNumber(gPostChosenKeyOption, nullptr, 0);
}

// F8: setup opens with the boot popup, unless a user password guards the boot and the user's
// level is all that was reached.
EFI_STATUS EnterSetupWithBootPopup(const BOOT_FLOW_ENTRY*) {
  const UINT32 installed = GetInstalledPasswords();
  const bool userOnly = installed == InstalledPassword::User;
  const bool both = installed == (InstalledPassword::User | InstalledPassword::Administrator);
  if (!userOnly && !(both && gAccessLevel == kUserAccessLevel)) {
    gPostStatus = POST_STATUS_BOOT_POPUP_REQUESTED;
    gEnterSetupRequest = 1;
  }
  return EFI_SUCCESS;
}

EFI_STATUS KeepEndAfterFirstBoot(const BOOT_FLOW_ENTRY*) {
  gBootFlow = BootFlow::EndAfterFirstBoot;
  return EFI_SUCCESS;
}

// The platform's own image, where it asks for it.
EFI_STATUS ShowPlatformImage(const BOOT_FLOW_ENTRY*) {
  void* interface = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(&PLATFORM_POLICY_PROTOCOL_GUID, nullptr, &interface);
  if (EFI_ERROR(status)) return status;
  auto* policy = static_cast<PLATFORM_POLICY_PROTOCOL*>(interface);
  UINTN x = 0, y = 0, imageSize = 0;
  void* image = nullptr;
  status = policy->GetImage(&x, &y, &image, &imageSize);
  UINT16 signature = 0;
  if (!EFI_ERROR(status) && image && imageSize >= sizeof(signature)) __builtin_memcpy(&signature, image, 2);
  if (signature == kBmpSignature) {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* blt = nullptr;
    UINTN bltSize = 0, height = 0, width = 0;
    status = ConvertBmpToBlt(image, imageSize, &blt, &bltSize, &height, &width);
    if (!EFI_ERROR(status)) LogoBltAt(blt, LOGO_AT_OFFSET, width, height, x, y, width);
    FreePool(blt);
  }
  policy->ImageShown();
  return status;
}

constexpr BOOT_FLOW_ENTRY Flow(UINT32 id, EFI_STATUS (*callback)(const BOOT_FLOW_ENTRY*) = nullptr) {
  return {id, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, callback};
}
constexpr BOOT_FLOW_ENTRY PageFlow(UINT32 id, UINT16 key1, UINT16 key3, bool returnStatus, bool triesDefaults) {
  return {id, key1, 0, key3, 0, 0, 1, returnStatus, 0, triesDefaults, 0, nullptr};
}

}  // namespace

const BOOT_FLOW_ENTRY gBootFlowTable[] = {
    Flow(BootFlow::None),
    PageFlow(kOroUpdateFlow, kBootPageClass, kBootPageFormId, true, false),
    PageFlow(kOroUpdateNextFlow, kBootPageClass, kBootPageFormId, true, false),
    PageFlow(1, 0xF00C, 1, false, true),
    PageFlow(2, 0x40, 1, true, true),
    PageFlow(9, 0x79, 1, true, true),
    PageFlow(BootFlow::EnterSetupFromOs, kBootPageClass, kBootPageFormId, true, true),
    Flow(kPlatformImageFlow, ShowPlatformImage),
    Flow(BootFlow::KeyOptionBoot, BootChosenKeyOption),
    Flow(BootFlow::BootPopup, EnterSetupWithBootPopup),
    Flow(kRegisteredKeyFlow),
    {kEnterSetupFlow, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, nullptr},
    {BootFlow::EndAfterFirstBoot, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, KeepEndAfterFirstBoot},
    {kBootFlowTableEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};

void EFIAPI BootFlowTimeout(EFI_EVENT event, void*) {
  if (gBootFlowMessageBox) {
    TuiDestroy(gBootFlowMessageBox, TRUE);
    gBootFlowMessageBox = nullptr;
    // The box was drawn on a cleared screen, which it does not keep.
    TuiClearScreen(kTuiBlankAttribute);
  }
  gBS->CloseEvent(event);
}

void ShowBootFlowMessage(const BOOT_FLOW_ENTRY* entry) {
  UseTextConsole();
  gBootFlowMessageText = {};
  gBootFlowMessageText.HiiHandle = kOwnStrings;
  gBootFlowMessageText.MessageId = entry->MessageId;
  gBootFlowMessageRecord = TuiMessageBoxRecord(&gBootFlowMessageText);
  TuiMessageBox* box = nullptr;
  if (EFI_ERROR(TuiNew(gTuiMessageBoxMethods, &box))) return;
  if (EFI_ERROR(TuiInitialize(box, &gBootFlowMessageRecord))) {
    TuiDestroy(box, TRUE);
    return;
  }
  TuiMessageBoxSetType(box, TUI_BOX_NO_BUTTONS);
  TuiDraw(box);
  TuiFlushScreen();
  if (gBootFlowMessageBox) TuiDestroy(gBootFlowMessageBox, TRUE);
  gBootFlowMessageBox = box;
  EFI_EVENT timer = nullptr;
  if (entry->MessageTimeout &&
      !EFI_ERROR(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, BootFlowTimeout, nullptr, &timer)))
    gBS->SetTimer(timer, TimerRelative, entry->MessageTimeout * kSecondIn100ns);
}

const BOOT_FLOW_ENTRY* BootFlowEntryFind(UINT32 flowId) {
  for (const BOOT_FLOW_ENTRY* entry = gBootFlowTable; entry->FlowId != kBootFlowTableEnd; ++entry) {
    if (entry->FlowId == flowId) return entry;
  }
  return nullptr;
}

void SelectBootFlowPage(const BOOT_FLOW_ENTRY* entry) {
  for (UINT32 i = 0; i < OffsetListCount(gPageList); ++i) {
    const auto* page = static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, i));
    const auto* key =
        page ? static_cast<const FORMSET_KEY*>(OffsetListEntry(gFormSetKeyList, page->FormSetKeyIndex)) : nullptr;
    if (key && key->Class == entry->PageKey1 && key->SubClass == entry->PageKey2 && page->FormId == entry->PageKey3) {
      gEnterSetupRequest = 1;
      gBootFlowStartPage = i;
      return;
    }
  }
}

namespace {

// The request of this boot: TPMBootFlow when it holds one, else BootFlow.
UINT32 CurrentBootFlowRequest() {
  const auto read = [](const CHAR16* name, const EFI_GUID* guid) {
    UINT32 value = BootFlow::None;
    UINTN size = sizeof(value);
    if (EFI_ERROR(gRT->GetVariable(name, guid, nullptr, &size, &value)) || size != sizeof(value)) return BootFlow::None;
    return value;
  };
  const UINT32 tpm = read(kTpmBootFlowVariableName, &TPM_BOOT_FLOW_VARIABLE_GUID);
  return tpm != BootFlow::None ? tpm : read(kBootFlowVariableName, &BOOT_FLOW_VARIABLE_GUID);
}

}  // namespace

EFI_STATUS ProcessBootFlow() {
  const BOOT_FLOW_ENTRY* entry = BootFlowEntryFind(CurrentBootFlowRequest());
  if (!entry) return EFI_SUCCESS;
  const EFI_STATUS status = entry->Callback ? entry->Callback(entry) : EFI_SUCCESS;
  if (entry->MessageId) ShowBootFlowMessage(entry);
  if (entry->SelectPage && entry->PageKey1) SelectBootFlowPage(entry);
  if (entry->EnterSetupNow) {
    gEnterSetupRequest = 0;
    return EFI_NOT_STARTED;
  }
  return entry->ReturnCallbackStatus ? status : EFI_UNSUPPORTED;
}

EFI_STATUS ProcessBootFlowFailure() {
  const BOOT_FLOW_ENTRY* entry = BootFlowEntryFind(CurrentBootFlowRequest());
  if (!entry) return EFI_SUCCESS;
  if (entry->PageKey1) {
    SelectBootFlowPage(entry);
    return EFI_NOT_STARTED;
  }
  if (entry->FailureTriesDefaults) {
    BootFilePath(kRemovableMediaBootFile);
    SignalProtocolGuid(&BOOT_FLOW_DEFAULTS_TRIED_GUID);
    BootFvFile(&BUILT_IN_SHELL_FILE_GUID);
  }
  return entry->FailureEntersSetup ? EFI_NOT_STARTED : EFI_UNSUPPORTED;
}
