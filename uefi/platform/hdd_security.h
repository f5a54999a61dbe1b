// The platform's hard-disk security component: one interface per security-capable drive, through
// which this driver queries the drive's ATA security state and sends the password commands, and
// the protocols that announce when the drives are ready and when unlocking has ended.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID HDD_SECURITY_INTERFACE_GUID = {
    0xF4F63529, 0x281E, 0x4040, {0xA3, 0x13, 0xC1, 0xD6, 0x76, 0x63, 0x84, 0xBE}};
constexpr EFI_GUID HDD_SECURITY_READY_PROTOCOL_GUID = {
    0xAD77AE29, 0x4C20, 0x4FDD, {0x85, 0x04, 0x81, 0x76, 0x61, 0x9B, 0x67, 0x6A}};
constexpr EFI_GUID HDD_SECURITY_DRIVE_TAG_GUID = {
    0x1FD29BE6, 0x70D0, 0x42A4, {0xA6, 0xE7, 0xE5, 0xD1, 0x0E, 0x6A, 0xC3, 0x76}};
constexpr EFI_GUID HDD_UNLOCK_COMPLETE_PROTOCOL_GUID = {
    0x6DE538E4, 0xE391, 0x4881, {0x80, 0x6C, 0xC8, 0xF9, 0x66, 0xFB, 0xEE, 0x35}};
constexpr EFI_GUID HDD_PASSWORD_PROMPT_START_SIGNAL_GUID = {
    0x8E8D584A, 0x6E32, 0x44BF, {0xB9, 0x6E, 0x1D, 0x27, 0x07, 0xC4, 0xEB, 0x5C}};
constexpr EFI_GUID HDD_PASSWORD_PROMPT_END_SIGNAL_GUID = {
    0xE22AF903, 0xFD6F, 0x4D22, {0xA3, 0x45, 0xF8, 0x49, 0xC6, 0x14, 0xC3, 0x45}};

// The drive's security status word.
namespace HddStatus {
constexpr UINT16 Supported = 0x01;
constexpr UINT16 Enabled = 0x02;
constexpr UINT16 Locked = 0x04;
constexpr UINT16 Frozen = 0x08;
constexpr UINT16 AttemptsExhausted = 0x10;
}  // namespace HddStatus

// The drive's password flags.
namespace HddFlag {
constexpr UINT32 MasterUsable = 1u << 16;
constexpr UINT32 HighSecurity = 1u << 17;
}  // namespace HddFlag

enum HDD_PASSWORD_KIND : UINT16 { HddUserPassword = 0, HddMasterPassword = 1 };

// A password as the drive takes it: the low byte of each upper-cased character, zero-filled.
constexpr UINTN kHddPasswordBytes = 33;
constexpr UINTN kHddModelCharacters = 40;

namespace HddBus {
constexpr UINT32 Ide = 1;
constexpr UINT32 Nvme = 2;
}  // namespace HddBus

// What the device data of an interface starts with.
struct HDD_DEVICE_DATA {
  CHAR16 ModelName[kHddModelCharacters];  // blank-padded, not terminated
};

struct HDD_SECURITY_INTERFACE {
  EFI_STATUS(EFIAPI* GetStatus)(HDD_SECURITY_INTERFACE* This, UINT16* status);
  EFI_STATUS(EFIAPI* SetPassword)
  (HDD_SECURITY_INTERFACE* This, UINT16 which, const UINT8* password, UINTN reserved);
  EFI_STATUS(EFIAPI* Unlock)(HDD_SECURITY_INTERFACE* This, UINT16 which, const UINT8* password);
  EFI_STATUS(EFIAPI* DisablePassword)(HDD_SECURITY_INTERFACE* This, UINT16 which, const UINT8* password);
  EFI_STATUS(EFIAPI* FreezeLock)(HDD_SECURITY_INTERFACE* This);
  void* Reserved;
  EFI_STATUS(EFIAPI* GetFlags)(HDD_SECURITY_INTERFACE* This, UINT32* flags);
  HDD_DEVICE_DATA* DeviceData;
  UINT32 BusType;
  UINT32 Reserved2;
  void* DriveCount;  // this driver points them at its drive count and table
  void* Drives;
};
static_assert(sizeof(HDD_SECURITY_INTERFACE) == 88);
static_assert(offsetof(HDD_SECURITY_INTERFACE, GetFlags) == 48);
static_assert(offsetof(HDD_SECURITY_INTERFACE, BusType) == 64);
static_assert(offsetof(HDD_SECURITY_INTERFACE, DriveCount) == 72);
