// The boot-flow state shared by the POST key watcher, the boot-flow loop and setup, and the loop
// itself: the platform's boot manager runs it once POST is done, and it decides for the rest of
// the boot between entering setup and booting BootNext once, then BootOrder.
#pragma once

#include "uefi/base.h"

// The BootFlow variable: a UINT32 request of the same values as gBootFlow, boot-service access.
constexpr EFI_GUID BOOT_FLOW_VARIABLE_GUID = {
    0xEF152FB4, 0x7B2F, 0x427D, {0xBD, 0xB4, 0x7E, 0x0A, 0x05, 0x82, 0x6E, 0x64}};
constexpr const CHAR16 kBootFlowVariableName[] = u"BootFlow";
// A request of the trusted-platform set-up, which takes the place of BootFlow while it is set.
constexpr EFI_GUID TPM_BOOT_FLOW_VARIABLE_GUID = {
    0xB6460A49, 0x0AC1, 0x484F, {0xAB, 0x3D, 0xF1, 0x6E, 0xB2, 0x39, 0xDB, 0x3D}};
constexpr const CHAR16 kTpmBootFlowVariableName[] = u"TPMBootFlow";
// EnterOroUpdate = 1 asks for the flash utility at this boot.
constexpr EFI_GUID ORO_UPDATE_VARIABLE_GUID = {
    0x96569704, 0xFCF8, 0x4D11, {0x99, 0x72, 0x95, 0xC0, 0xE1, 0xFF, 0x65, 0xB7}};
constexpr const CHAR16 kOroUpdateVariableName[] = u"EnterOroUpdate";

// Announced in this order while the loop runs.
constexpr EFI_GUID BOOT_FLOW_STARTED_GUID = {
    0xFEF8E123, 0x4A35, 0x404C, {0x94, 0x95, 0xDC, 0xCE, 0x76, 0x37, 0x11, 0xEF}};
constexpr EFI_GUID BOOT_WAIT_STARTED_GUID = {
    0x1CBFC9B6, 0x7F1E, 0x4E9E, {0x80, 0x1F, 0xFB, 0xCE, 0x4D, 0x92, 0xA7, 0x6D}};
constexpr EFI_GUID BOOT_WAIT_ENDED_GUID = {
    0xCAD40D6E, 0xC871, 0x4398, {0x91, 0x0D, 0x2D, 0x74, 0xEE, 0x94, 0x71, 0x1A}};
constexpr EFI_GUID SETUP_EXITED_GUID = {0x03CCB061, 0xCDA8, 0x4C45, {0x96, 0x09, 0xEC, 0xDB, 0xCF, 0xD9, 0xE2, 0x39}};
constexpr EFI_GUID FIRST_BOOT_RETURNED_GUID = {
    0xC48D651C, 0x9D0E, 0x4CE7, {0xAD, 0x39, 0xED, 0xD1, 0xAB, 0x83, 0x6B, 0x30}};

namespace BootFlow {
constexpr UINT32 None = 0;
constexpr UINT32 EnterSetupFromOs = 4;  // the operating system asked to boot to setup
constexpr UINT32 BootPopup = 6;
constexpr UINT32 EndAfterFirstBoot = 7;
constexpr UINT32 KeyOptionBoot = 10;
constexpr UINT32 OroUpdate = 0xA001;  // the flash utility is to be started
}  // namespace BootFlow

// Active calls of the boot-flow loop.
extern UINT64 gBootFlowEntryCount;
// The boot-flow request of this boot.
extern UINT32 gBootFlow;
// Set by DEL, F2 or "." during POST and by the boot flow itself.
extern UINT8 gEnterSetupRequest;
// Set when the boot-flow table keeps this boot in setup: the loop then never boots.
extern UINT8 gBootBlockedByFlow;

// The password level reached: 0 none entered, 1 the user's, 2 the administrator's.
extern UINT32 gAccessLevel;
constexpr UINT32 kNoAccessLevel = 0;
constexpr UINT32 kUserAccessLevel = 1;
constexpr UINT32 kAdministratorAccessLevel = 2;  // full access

// The boot timeout in 0.1 s ticks: 0xFFFF (wait for ever) stays, 6553 s or more give 0xFFFE.
constexpr UINT16 kBootWaitForever = 0xFFFF;
UINT16 BootTimeoutTicks(UINT16 seconds);

// The boot-flow loop. A nested call only decides about setup. EFI_UNSUPPORTED when nothing was
// run, else the status of the last setup session or boot attempt.
EFI_STATUS EFIAPI RunBootFlow();
// Clears the request of this boot, in memory and in the BootFlow variable, and leaves the loop.
void BootFlowEnd();
// The timeout timer's notify function: sets the BOOLEAN that context points to.
void EFIAPI BootTimeoutNotify(EFI_EVENT event, void* context);
