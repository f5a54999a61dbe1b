#include "board/standins/secure_drive.h"

#include <cstring>

#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"
#include "uefi/platform/hdd_security.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINT32 kStoredAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr int kAttemptLimit = 5;
constexpr UINT64 kFnvOffset = 0xCBF29CE484222325ull;
constexpr UINT64 kFnvPrime = 0x100000001B3ull;
constexpr char16_t kModel[] = u"Vemo Secure Disk";

// What the drive keeps: digests of its passwords, never the passwords (0: none set).
struct DRIVE_PASSWORDS {
  UINT64 User;
  UINT64 Master;
};
static_assert(sizeof(DRIVE_PASSWORDS) == 16);

#pragma pack(push, 1)
struct DRIVE_PATH {
  PCI_DEVICE_PATH Pci;
  SATA_DEVICE_PATH Sata;
  EFI_DEVICE_PATH_PROTOCOL End;
};
#pragma pack(pop)

struct SecureDrive {
  HDD_SECURITY_INTERFACE Interface;
  HDD_DEVICE_DATA Data;
  DRIVE_PASSWORDS Passwords;
  UINT16 Status;
  int Refusals;
  DRIVE_PATH Path;
};
SecureDrive gDrive;

UINT64 Digest(const UINT8* password) {
  UINT64 hash = kFnvOffset;
  for (UINTN i = 0; i < kHddPasswordBytes; ++i) hash = (hash ^ password[i]) * kFnvPrime;
  return hash;
}

void Store() {
  gRT->SetVariable(kBoardSecureDriveName, &BOARD_SECURE_DRIVE_VARIABLE_GUID, kStoredAttributes,
                   sizeof(gDrive.Passwords), &gDrive.Passwords);
}

const char* KindName(UINT16 which) { return which == HddUserPassword ? "user" : "master"; }
UINT64& DigestOf(UINT16 which) { return which == HddUserPassword ? gDrive.Passwords.User : gDrive.Passwords.Master; }

EFI_STATUS EFIAPI GetStatus(HDD_SECURITY_INTERFACE*, UINT16* status) {
  *status = gDrive.Status;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetPassword(HDD_SECURITY_INTERFACE*, UINT16 which, const UINT8* password, UINTN) {
  if (gDrive.Status & (HddStatus::Frozen | HddStatus::Locked)) return EFI_ACCESS_DENIED;
  DigestOf(which) = Digest(password);
  if (which == HddUserPassword) gDrive.Status |= HddStatus::Enabled;
  Store();
  DebugPrint(DebugLevel::Info, "board: drive %a password set\n", KindName(which));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Unlock(HDD_SECURITY_INTERFACE*, UINT16 which, const UINT8* password) {
  if (gDrive.Status & HddStatus::AttemptsExhausted) return EFI_ACCESS_DENIED;
  if (DigestOf(which) && DigestOf(which) == Digest(password)) {
    gDrive.Status &= ~HddStatus::Locked;
    DebugPrint(DebugLevel::Info, "board: drive unlocked with the %a password\n", KindName(which));
    return EFI_SUCCESS;
  }
  if (++gDrive.Refusals == kAttemptLimit) gDrive.Status |= HddStatus::AttemptsExhausted;
  DebugPrint(DebugLevel::Info, "board: drive refused a %a password\n", KindName(which));
  return EFI_ACCESS_DENIED;
}

EFI_STATUS EFIAPI DisablePassword(HDD_SECURITY_INTERFACE*, UINT16 which, const UINT8* password) {
  if ((gDrive.Status & HddStatus::Frozen) || DigestOf(HddUserPassword) != Digest(password)) return EFI_ACCESS_DENIED;
  gDrive.Passwords.User = 0;
  gDrive.Status &= ~HddStatus::Enabled;
  Store();
  DebugPrint(DebugLevel::Info, "board: drive password cleared\n");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FreezeLock(HDD_SECURITY_INTERFACE*) {
  gDrive.Status |= HddStatus::Frozen;
  DebugPrint(DebugLevel::Info, "board: drive security frozen\n");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetFlags(HDD_SECURITY_INTERFACE*, UINT32* flags) {
  *flags = gDrive.Passwords.Master ? HddFlag::MasterUsable : 0;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallSecureDrive() {
  gDrive.Interface = {GetStatus, SetPassword, Unlock, DisablePassword, FreezeLock, nullptr, GetFlags, &gDrive.Data, 0};
  for (UINTN i = 0; i < kHddModelCharacters; ++i)
    gDrive.Data.ModelName[i] = i < sizeof(kModel) / 2 - 1 ? kModel[i] : u' ';
  gDrive.Path.Pci = {{DevicePathType::Hardware, HardwareSubType::Pci, {sizeof(PCI_DEVICE_PATH), 0}}, 0, 0x11};
  gDrive.Path.Sata = {{DevicePathType::Messaging, MessagingSubType::Sata, {sizeof(SATA_DEVICE_PATH), 0}}, 4, 0xFFFF, 0};
  gDrive.Path.End = {DevicePathType::End, EndSubType::Entire, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}};
  gDrive.Status = HddStatus::Supported;
  UINTN size = sizeof(gDrive.Passwords);
  if (gRT->GetVariable(kBoardSecureDriveName, &BOARD_SECURE_DRIVE_VARIABLE_GUID, nullptr, &size, &gDrive.Passwords) !=
          EFI_SUCCESS ||
      size != sizeof(gDrive.Passwords))
    gDrive.Passwords = {};
  // A drive with a user password comes out of a reset locked.
  if (gDrive.Passwords.User) gDrive.Status |= HddStatus::Enabled | HddStatus::Locked;
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status = gBS->InstallMultipleProtocolInterfaces(
      &handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, &gDrive.Path, &HDD_SECURITY_INTERFACE_GUID, &gDrive.Interface,
      &HDD_SECURITY_READY_PROTOCOL_GUID, nullptr, nullptr);
  DebugPrint(DebugLevel::Info, "board: secure drive %a (%r)\n",
             (gDrive.Status & HddStatus::Locked) ? "locked" : "without a password", status);
  return status;
}
