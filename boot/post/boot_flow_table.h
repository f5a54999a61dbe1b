// The boot-flow table: for each BootFlow request, what the boot-flow loop does with it (open a
// setup page, run a callback, enter setup at once, what to try when nothing booted).
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"

struct BOOT_FLOW_ENTRY {
  UINT32 FlowId;  // kBootFlowTableEnd ends the table
  // The setup page a flow opens: its form set's class and subclass, and its FormId.
  UINT16 PageKey1;
  UINT16 PageKey2;
  UINT16 PageKey3;
  EFI_STRING_ID MessageId;  // 0: no message
  UINT16 MessageTimeout;    // seconds; 0: the message stays
  UINT8 SelectPage;
  UINT8 ReturnCallbackStatus;
  UINT8 FailureEntersSetup;
  UINT8 FailureTriesDefaults;
  UINT8 EnterSetupNow;
  EFI_STATUS (*Callback)(const BOOT_FLOW_ENTRY* entry);
};

constexpr UINT32 kBootFlowTableEnd = 0xFFFFFFFF;
extern const BOOT_FLOW_ENTRY gBootFlowTable[];

// The page that setup opens first, as a flow chose it; kNoBootFlowStartPage when none did.
constexpr UINTN kNoBootFlowStartPage = ~UINTN{0};
extern UINTN gBootFlowStartPage;

// The row of a flow; null when the table has none.
const BOOT_FLOW_ENTRY* BootFlowEntryFind(UINT32 flowId);
// Asks for setup, to open at the first page whose form set has the entry's class and subclass
// and whose FormId is its third key.
void SelectBootFlowPage(const BOOT_FLOW_ENTRY* entry);

// Shows a flow's message on the text console; with a timeout, BootFlowTimeout closes it when
// the time is up. The box stays in gBootFlowMessageBox until then.
struct TuiMessageBox;
extern TuiMessageBox* gBootFlowMessageBox;
void ShowBootFlowMessage(const BOOT_FLOW_ENTRY* entry);
void EFIAPI BootFlowTimeout(EFI_EVENT event, void* context);

// Signalled before the firmware's built-in shell is tried for a flow whose boot failed.
constexpr EFI_GUID BOOT_FLOW_DEFAULTS_TRIED_GUID = {
    0x06449BC5, 0x4494, 0x4F8C, {0x87, 0x73, 0x1D, 0x24, 0x64, 0xC0, 0xE7, 0xEC}};
// The firmware file of the built-in shell.
constexpr EFI_GUID BUILT_IN_SHELL_FILE_GUID = {
    0xC57AD6B7, 0x0515, 0x40A8, {0x9D, 0x21, 0x55, 0x16, 0x52, 0x85, 0x4E, 0x37}};
