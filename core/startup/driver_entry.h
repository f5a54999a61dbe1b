// The driver's entry and the common tear-down. The entry brings the setup core up in a fixed
// order (its strings, the text screen, the setup data, the variable cache, the platform's entry
// hook, the three protocols other drivers call, the console watchers); nothing is shown and
// nothing waits. A failed entry undoes every step it took, so that nothing is left pointing into
// an image that is about to be unloaded.
//
// The setup core reaches the platform through the runtime's service tables (gST, gBS, gRT and
// gImageHandle); the entry binds them when the image start-up has not.
#pragma once

#include "core/startup/console_arrival.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"
#include "uefi/system_table.h"

// The one-member boot-logo status protocol that other drivers call when they change the screen.
constexpr EFI_GUID BGRT_STATUS_PROTOCOL_GUID = {
    0x73905351, 0xEB4D, 0x4637, {0xA8, 0x3B, 0xD1, 0xBF, 0x6C, 0x1C, 0x48, 0xEB}};

struct BGRT_STATUS_PROTOCOL {
  EFI_STATUS(EFIAPI* InvalidateStatus)();
};
static_assert(sizeof(BGRT_STATUS_PROTOCOL) == 8);

// The handle that carries the POST display, Form Browser 2 and boot-logo status protocols.
extern EFI_HANDLE gSetupHandle;
// The driver's own string packages.
extern EFI_HII_HANDLE gSetupHiiHandle;

// The event-group refresh events of questions, created by the form parser; emptied only by the
// tear-down.
struct REFRESH_EVENT_ENTRY {
  EFI_EVENT Event;
  void* Context;  // a pool buffer
};
static_assert(sizeof(REFRESH_EVENT_ENTRY) == 16);
extern REFRESH_EVENT_ENTRY* gRefreshEventList;
extern UINT32 gRefreshEventCount;

EFI_STATUS SetupDriverEntry(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);

// The common clean-up of a setup run and of a failed entry; returns status unchanged. Every step
// tolerates what an earlier run already freed, so it may run several times in a boot.
EFI_STATUS SetupTeardown(EFI_STATUS status);

EFI_STATUS EFIAPI BgrtInvalidateStatus();
