// The boot-flow state shared by the POST key watcher, the boot-flow loop and setup.
#pragma once

#include "uefi/base.h"

// The BootFlow variable: a UINT32 request of the same values as gBootFlow, boot-service access.
constexpr EFI_GUID BOOT_FLOW_VARIABLE_GUID = {
    0xEF152FB4, 0x7B2F, 0x427D, {0xBD, 0xB4, 0x7E, 0x0A, 0x05, 0x82, 0x6E, 0x64}};
constexpr const CHAR16 kBootFlowVariableName[] = u"BootFlow";

namespace BootFlow {
constexpr UINT32 None = 0;
constexpr UINT32 EnterSetupFromOs = 4;  // the operating system asked to boot to setup
constexpr UINT32 BootPopup = 6;
constexpr UINT32 EndAfterFirstBoot = 7;
constexpr UINT32 KeyOptionBoot = 10;
}  // namespace BootFlow

// Active calls of the boot-flow loop.
extern UINT64 gBootFlowEntryCount;
// The boot-flow request of this boot.
extern UINT32 gBootFlow;
// Set by DEL, F2 or "." during POST and by the boot flow itself.
extern UINT8 gEnterSetupRequest;

// The password level reached: 0 none entered, 1 the user's, 2 the administrator's.
extern UINT32 gAccessLevel;
