// The platform's CMOS failure services: a record of a failure found during POST with a prompt
// that may ask for setup, and a check of whether the prompt is due.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID CMOS_FAIL_PROTOCOL_GUID = {
    0x3EBBF3E6, 0x455B, 0x4526, {0x86, 0x45, 0xAE, 0x5D, 0xF3, 0x27, 0xFB, 0xCD}};
constexpr EFI_GUID CMOS_FAIL_CHECK_PROTOCOL_GUID = {
    0xE9B69347, 0x0A01, 0x43BE, {0x99, 0xC1, 0x85, 0xC0, 0xE1, 0x46, 0xD4, 0xE0}};

// The prompt's answer when the user chose setup.
constexpr EFI_STATUS kCmosPromptEnterSetup = 0x88000001;

struct CMOS_FAIL_PROTOCOL {
  UINT8 Reserved0;
  UINT8 FailurePending;   // 1: a failure is to be prompted for
  UINT8 PromptRequested;  // 1: the prompt is asked for regardless
  UINT8 Reserved1[5];
  // *answer is 1 when the user chose setup.
  EFI_STATUS(EFIAPI* Prompt)(UINT8* answer);
  UINT8 Reserved2[16];
  // Tells the platform that the boot flow has started.
  void(EFIAPI* Notify)();
};
static_assert(offsetof(CMOS_FAIL_PROTOCOL, FailurePending) == 1);
static_assert(offsetof(CMOS_FAIL_PROTOCOL, PromptRequested) == 2);
static_assert(offsetof(CMOS_FAIL_PROTOCOL, Prompt) == 8);
static_assert(offsetof(CMOS_FAIL_PROTOCOL, Notify) == 32);

struct CMOS_FAIL_CHECK_PROTOCOL {
  // EFI_SUCCESS when the failure prompt may be shown.
  EFI_STATUS(EFIAPI* Check)(CMOS_FAIL_PROTOCOL* failure);
};

// Byte 1 of this 2-byte variable is 1 while a CMOS failure prompt is pending.
constexpr EFI_GUID CMOS_FAIL_FLAG_GUID = {0xC89DC9C7, 0x5105, 0x472C, {0xA7, 0x43, 0xB1, 0x62, 0x1E, 0x14, 0x2B, 0x41}};
constexpr const CHAR16 kCmosFailFlagName[] = u"CMOSfailflag";
