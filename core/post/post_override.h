// POST_DISPLAY_OVERRIDE_PROTOCOL: another driver's protocol that takes over the boxes, progress
// and menus of the POST display protocol. Only its call sites are fixed here: the offsets of the
// functions that the POST display members hand their calls to, the data it is given and the flag
// byte with which it claims the status query.
#pragma once

#include "core/post/post_display.h"
#include "uefi/base.h"
#include "uefi/system_table.h"

constexpr EFI_GUID POST_DISPLAY_OVERRIDE_PROTOCOL_GUID = {
    0x113FD31A, 0xBE8B, 0x418B, {0xB0, 0x34, 0x7E, 0xAF, 0xE5, 0xC6, 0x0C, 0x99}};

// The ids of the data the override is handed before each call.
enum POST_OVERRIDE_DATA_ID : UINTN {
  POST_OVERRIDE_DATA_HII_HANDLE = 0,
  POST_OVERRIDE_DATA_LANGUAGES = 3,
  POST_OVERRIDE_DATA_GRAPHICS_OUTPUT = 4,
  POST_OVERRIDE_DATA_POST_STATUS = 5,
  POST_OVERRIDE_DATA_QUIET_BOOT = 6,
  POST_OVERRIDE_DATA_STATE_FLAGS = 7,
  POST_OVERRIDE_DATA_BOOT_DISABLED = 8,
  POST_OVERRIDE_DATA_DRIVER_DISABLED = 9,
  POST_OVERRIDE_DATA_BOOT_LOGO_TABLE = 12,
  POST_OVERRIDE_DATA_BOOT_LOGO_KEY = 13,
};

struct POST_DISPLAY_OVERRIDE_PROTOCOL {
  decltype(POST_DISPLAY_PROTOCOL::PostShowMessageBox) ShowMessageBox;
  decltype(POST_DISPLAY_PROTOCOL::PostCreateProgressBar) CreateProgressBar;
  decltype(POST_DISPLAY_PROTOCOL::PostStepProgressBar) StepProgressBar;
  decltype(POST_DISPLAY_PROTOCOL::PostGetStatus) GetStatus;
  decltype(POST_DISPLAY_PROTOCOL::PostShowInfoBox) ShowInfoBox;
  decltype(POST_DISPLAY_PROTOCOL::PostShowMenu) ShowMenu;
  decltype(POST_DISPLAY_PROTOCOL::PostShowMessageBoxEx) ShowMessageBoxEx;
  decltype(POST_DISPLAY_PROTOCOL::PostShowProgressBox) ShowProgressBox;
  decltype(POST_DISPLAY_PROTOCOL::PostShowTextBox) ShowTextBox;
  void* Reserved1[3];
  EFI_STATUS(EFIAPI* Start)(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
  void* Reserved2;
  EFI_STATUS(EFIAPI* SetData)(UINTN dataId, BOOLEAN set, void* input, void* output);
};
static_assert(offsetof(POST_DISPLAY_OVERRIDE_PROTOCOL, ShowTextBox) == 64);
static_assert(offsetof(POST_DISPLAY_OVERRIDE_PROTOCOL, Start) == 96);
static_assert(offsetof(POST_DISPLAY_OVERRIDE_PROTOCOL, SetData) == 112);

// The POST state flags handed to the override; it sets byte kPostOverrideClaimsStatus to 1 to
// answer the status query itself.
constexpr UINTN kPostOverrideClaimsStatus = 3;
extern UINT8 gPostStateFlags[4];

// The override, once found.
extern POST_DISPLAY_OVERRIDE_PROTOCOL* gPostOverride;

// Finds the override (once; its absence is asked again on the next call), hands it the setup
// core's data and starts it. EFI_SUCCESS means: forward the call to gPostOverride.
EFI_STATUS PostOverrideBind();
