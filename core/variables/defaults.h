// The default images of every setup variable (standard and manufacturing) and the exit actions
// on the variable cache: discarding changes, and saving and restoring the user's own defaults.
#pragma once

#include "core/forms/records.h"
#include "core/variables/var_cache.h"
#include "uefi/base.h"

// The variable stores that hold the platform's defaults as NVAR store images.
constexpr EFI_GUID kDefaultsStoreGuid = {0x4599D26F, 0x1A11, 0x49B8, {0xB9, 0x1F, 0x85, 0x87, 0x45, 0xCF, 0xF8, 0x24}};
constexpr CHAR16 kStdDefaultsName[] = u"StdDefaults";
constexpr CHAR16 kMfgDefaultsName[] = u"MfgDefaults";
constexpr EFI_GUID kDefaultBootOrderGuid = {
    0x45CF35F6, 0x0D6E, 0x4D04, {0x85, 0x6A, 0x03, 0x70, 0xA5, 0xB1, 0x6F, 0x53}};
constexpr EFI_GUID kDefaultDriverOrderGuid = {
    0xDE788BED, 0xB6E2, 0x4290, {0xBD, 0xC8, 0x2A, 0xBB, 0x65, 0xD6, 0x21, 0x78}};
constexpr EFI_GUID SETUP_LOAD_DEFAULTS_SIGNAL = {
    0x855FBEB3, 0x0535, 0x4A69, {0x9B, 0x6C, 0x2A, 0x90, 0xE5, 0x73, 0x97, 0x07}};
constexpr EFI_GUID SETUP_DISCARD_SIGNAL = {
    0xAD138458, 0xC1BF, 0x4D2A, {0xA8, 0x06, 0x6D, 0xFD, 0xA0, 0x04, 0x02, 0x4F}};

// The two password fields at the start of the password record, which no default replaces.
constexpr UINTN kPasswordFieldsBytes = 80;

// The user defaults image (variable 3): a UINT32 record count, then the records.
#pragma pack(push, 1)
struct USER_DEFAULTS_RECORD {
  UINT32 VariableIndex;
  UINT16 DataSize;
  EFI_GUID Guid;
  CHAR16 Name[kVariableNameCharacters];
  // DataSize bytes of data follow.
};
#pragma pack(pop)
static_assert(sizeof(USER_DEFAULTS_RECORD) == 102);
static_assert(offsetof(USER_DEFAULTS_RECORD, Guid) == 6);
static_assert(offsetof(USER_DEFAULTS_RECORD, Name) == 22);

// The language variable as stored when the defaults were built or the changes last saved;
// discarding changes writes it back.
extern void* gStoredLanguage;
extern UINTN gStoredLanguageSize;
extern UINT8 gResetRequired;
extern UINT8 gChangesSaved;
// The legacy group whose device order the BBS priority page shows: an entry of the boot layer's
// option table, or null.
struct BOOT_OPTION;
extern BOOT_OPTION* gCurrentLegacyGroup;

// Builds both default arrays from the stores, overlaid with the platform's default stores; the
// password fields keep their stored values. The boot, driver and legacy orders take the
// platform's default orders.
EFI_STATUS VarCacheBuildDefaults();
// Stores the manufacturing and standard defaults of the page's controls into the two default
// arrays; a variable the list gained (index at or past previousCount) takes the standard default
// into gVarCache too, where its store gave no value.
EFI_STATUS PageCopyControlDefaults(const SETUP_PAGE* page, UINT32 previousCount);
// Copies the defaults of every question into the cache. The language, the user defaults, the
// drive security state, the password fields and the boot bookkeeping keep their values.
void VarCacheLoadDefaults(const VAR_CACHE_ENTRY* defaults);
// Takes the stored language again, after a save.
void StoredLanguageRefresh();
// Re-reads every variable from storage, puts the stored language back and announces it.
EFI_STATUS VarCacheDiscardChanges(UINTN ask, UINTN unused);
// Stores the cached value of every variable but the bookkeeping ones as variable 3.
EFI_STATUS VarCacheSaveUserDefaults();
// Copies the records of the user defaults into the cache where a variable of the same name,
// GUID and size is found; reading stops at the first record that does not fit the image.
void VarCacheRestoreUserDefaults();
