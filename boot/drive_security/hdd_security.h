// Drive passwords: the table of drives that support the ATA security feature set, their state
// for setup's drive-security form (the variable IDESecDev), the password questions of that form,
// the unlock prompt of POST, and the freeze before the operating system starts. The commands
// themselves go through the platform's hard-disk security interface, one per drive.
//
// A password typed for a drive lives only as long as the drive needs it: the one that unlocked
// a drive at POST is kept (to clear the password later in setup) until the drives are frozen,
// and is wiped then, when its table is dropped, and when boot services end.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"
#include "uefi/platform/hdd_security.h"

constexpr EFI_GUID HDD_SECURITY_STATE_VARIABLE_GUID = {
    0x3DD0DE67, 0x02D7, 0x4129, {0x91, 0x4A, 0x9F, 0x37, 0x7C, 0xC3, 0x4B, 0x0D}};
constexpr const CHAR16 kHddSecurityStateName[] = u"IDESecDev";
constexpr UINTN kHddNameCharacters = 31;  // with the terminator
constexpr UINTN kHddPasswordCharacters = 32;

struct HDD_DRIVE_RECORD {
  HDD_SECURITY_INTERFACE* Interface;
  EFI_HII_HANDLE Strings;
  EFI_STRING_ID ModelStringId;
  EFI_STRING_ID NameStringId;
  UINT8 Locked;
  UINT8 UnlockedByMaster;
  UINT8 Prompted;
  UINT8 UnlockPassword[kHddPasswordBytes];  // of the last unlock, wiped at freeze
  EFI_HANDLE Handle;
  CHAR16 Name[kHddNameCharacters];
};

// The value of IDESecDev: the selected drive's state for the form's conditions. Each flag is 0
// or 1. The password questions' storage is never filled: drive passwords are not stored.
#pragma pack(push, 1)
struct HDD_SECURITY_STATE {
  UINT16 DriveCount;
  UINT16 Supported;
  UINT16 Enabled;
  UINT16 Locked;
  UINT16 Frozen;
  UINT16 HighSecurity;
  UINT16 MasterUsable;
  UINT16 PromptUser;  // locked, unlocked by master, or not in high security
  UINT16 ShowMaster;  // on boards that offer the master password
  UINT8 Questions[128];
};
#pragma pack(pop)
static_assert(sizeof(HDD_SECURITY_STATE) == 146);
static_assert(offsetof(HDD_SECURITY_STATE, ShowMaster) == 16);
constexpr UINT16 kHddUserPasswordOffset = offsetof(HDD_SECURITY_STATE, Questions);

extern HDD_DRIVE_RECORD* gHddDrives;
extern UINT32 gHddDriveCount;
extern UINT32 gHddSelectedDrive;
extern BOOLEAN gHddSecurityFrozen;

// Notify function of the drives' ready protocol: enumerates, prompts for locked drives,
// connects them and announces that unlocking is complete.
void EFIAPI HddSecurityOnDrivesReady(EFI_EVENT event, void* context);
// Handler of HOOK_POST_PASSWORD: watches for the drives' ready protocol and handles the drives
// already present. Draws nothing over the logo.
UINTN WatchHddSecurityReady();

// (Re)builds the drive table; drives still present keep their records. The number of drives.
UINT32 HddSecurityEnumerate();
HDD_DRIVE_RECORD* HddSecurityGetDrive(UINT32 index);
// Fills the state of drive `index` and makes it the selected drive.
void HddSecurityGetDriveState(HDD_SECURITY_STATE* state, UINT32 index);
// Publishes drive `index` in IDESecDev; its name's string id, 0 when there is no such drive.
EFI_STRING_ID HddSecuritySelectDrive(UINT32 index);
// Refreshes the cached IDESecDev for the selected drive.
void HddSecurityRefreshState();

// For the password questions of the drive-security form. With unlock FALSE: EFI_SUCCESS when
// the question is a password of the selected drive that can be changed. With unlock TRUE the
// text is tried on the drive.
EFI_STATUS HddSecurityVerifyPassword(const UINT8* questionOpcode, const CHAR16* text, BOOLEAN unlock);
// Sets (or, with an empty text, clears) the selected drive's password for a question of
// IDESecDev. EFI_UNSUPPORTED for any other question, which the caller stores itself;
// EFI_ACCESS_DENIED when the drive refused.
EFI_STATUS HddSecuritySetPassword(const SETUP_CONTROL* control, const CHAR16* text);

// The POST prompts for every locked drive not asked yet.
void HddSecurityUnlockAll();
// Freezes every drive's security before an operating system starts, and wipes the passwords.
void HddSecurityFreezeAll();

// The drive form of a typed password: a-z upper-cased, one byte per character, zero-filled.
void HddPasswordBytes(const CHAR16* text, UINT8 (&bytes)[kHddPasswordBytes]);
