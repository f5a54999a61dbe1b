// Small platform handlers on the hook table: outside platform services called at fixed points
// of POST and booting, a second legacy try, LastBoot, and the CMOS flag before a reset.
#pragma once

#include "uefi/base.h"

// Outside this driver: services of the board's other drivers. Only the calls made here are
// fixed: each member is called with no arguments (the POST key hook with one 0).
constexpr EFI_GUID BOOT_HOOK_SERVICE_PROTOCOL_GUID = {
    0xA33319B5, 0x8EE1, 0x45E0, {0x8C, 0x9F, 0x80, 0x9F, 0x5B, 0x09, 0x02, 0xCC}};
struct BOOT_HOOK_SERVICE_PROTOCOL {
  EFI_STATUS(EFIAPI* BeforeBoot)();
  EFI_STATUS(EFIAPI* AfterBoot)();
};
constexpr EFI_GUID POST_KEY_HOOK_PROTOCOL_GUID = {
    0xC7D5F90C, 0x142D, 0x4378, {0x9C, 0xEA, 0x50, 0x99, 0x9C, 0x88, 0x39, 0x13}};
struct POST_KEY_HOOK_PROTOCOL {
  EFI_STATUS(EFIAPI* CheckKeys)(UINTN reserved);
};
// A reset another driver asked for before setup's screen came up.
constexpr EFI_GUID PENDING_RESET_PROTOCOL_GUID = {
    0x6CECD5BB, 0x28B5, 0x479A, {0x95, 0x32, 0x69, 0x9B, 0x09, 0x12, 0xDE, 0x12}};
struct PENDING_RESET_PROTOCOL {
  UINT8 Pending;
  UINT8 ResetType;  // an EFI_RESET_TYPE; 0 is a cold reset
};
// The board's register access; its second member reads one byte of a register.
constexpr EFI_GUID REGISTER_ACCESS_PROTOCOL_GUID = {
    0x9851740C, 0x22E0, 0x440D, {0x90, 0x90, 0xEF, 0x2D, 0x71, 0xC2, 0x51, 0xC9}};
struct REGISTER_ACCESS_PROTOCOL {
  EFI_STATUS(EFIAPI* Write)(UINT32 reg, UINT8 value);
  EFI_STATUS(EFIAPI* Read)(UINT32 reg, UINT8* value);
};
// Signalled once per boot when console input exists and the POST screen is up.
constexpr EFI_GUID CONSOLE_IN_READY_GROUP_GUID = {
    0x1BB13967, 0x8B24, 0x411B, {0x98, 0x28, 0x18, 0xD2, 0x85, 0xA9, 0xCC, 0x4D}};

UINTN DeleteLastBoot();
// After a legacy boot returned: the option of BootCurrent is tried once more for each further
// device of its group.
UINTN RetryLegacyBoot();
UINTN CallBootHookBefore();
UINTN CallBootHookAfter();
void CallPostKeyHook(void* context, UINT64 value);
// Carries out a reset that another driver left pending; does not return then.
UINTN RunPendingReset();
UINTN SignalConsoleInReady();
// Clears bit 1 of CMOS register 0x84 before setup resets the platform.
UINTN ClearCmosFlag();
// The low four bits and bit 7 of the platform status register.
EFI_STATUS ReadPlatformStatusByte(UINT8* lowNibble, UINT8* bit7);
