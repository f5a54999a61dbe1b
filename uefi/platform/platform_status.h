// The POST status service this driver installs for other drivers, and the platform's peer record
// that it reads.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID PLATFORM_STATUS_PROTOCOL_GUID = {
    0x42544F90, 0xB0C2, 0x42F2, {0x88, 0x4D, 0x27, 0x69, 0xAE, 0x65, 0x99, 0xC5}};

struct PLATFORM_STATUS_PROTOCOL {
  // Runs the POST key check; EFI_SUCCESS when a key asked for setup or a boot flow, else
  // EFI_NOT_READY. Either out-parameter may be null.
  EFI_STATUS(EFIAPI* KeyCheck)(UINT8* enterSetup, UINT32* bootFlow);
  // Stops the periodic POST key check.
  EFI_STATUS(EFIAPI* StopTimer)();
  // The drives' security step right before a boot.
  EFI_STATUS(EFIAPI* DrivePreBoot)();
};
static_assert(sizeof(PLATFORM_STATUS_PROTOCOL) == 24);

// The platform's record of its own POST state, installed by another driver.
constexpr EFI_GUID PLATFORM_STATUS_PEER_PROTOCOL_GUID = {
    0x0302CB4F, 0xAF05, 0x4A16, {0x99, 0xA9, 0x31, 0xAD, 0xCF, 0x87, 0x08, 0x90}};

struct PLATFORM_STATUS_PEER_PROTOCOL {
  UINT8 Active;  // 0: the platform leaves the boot password to this driver
  UINT8 Reserved[68];
  UINT8 AskUserPassword;  // 1: the boot password is asked for all the same
};
static_assert(sizeof(PLATFORM_STATUS_PEER_PROTOCOL) == 70);
static_assert(offsetof(PLATFORM_STATUS_PEER_PROTOCOL, AskUserPassword) == 69);
