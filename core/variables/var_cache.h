// The variable cache: every setup variable of the variable list, held in memory for the
// driver's life and addressed by its variable index. It answers reads and writes of a few bytes
// of a variable, turns the language variable into a position in the language list and back,
// and reads and writes whole variables from and to their stores (a UEFI variable, or an HII
// varstore reached through configuration strings).
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

// One variable's bytes: a pool buffer and its size. No buffer or size 0 is an empty entry.
struct VAR_CACHE_ENTRY {
  void* Buffer;
  UINT64 Size;
};
static_assert(sizeof(VAR_CACHE_ENTRY) == 16);

// The positions of the variable list that the setup core relies on.
enum SETUP_VARIABLE_INDEX : UINT32 {
  VAR_INDEX_SETUP = 0,
  VAR_INDEX_LANGUAGE = 1,
  VAR_INDEX_BOOT_TIMEOUT = 2,
  VAR_INDEX_USER_DEFAULTS = 3,
  VAR_INDEX_LEGACY_GROUPS = 4,
  VAR_INDEX_PASSWORDS = 5,
  VAR_INDEX_HDD_SECURITY = 6,
  VAR_INDEX_BOOT_ORDER = 7,
  VAR_INDEX_LEGACY_ORDER = 8,
  VAR_INDEX_BOOT_COUNT = 11,
  VAR_INDEX_BOOT_NOW_COUNT = 12,
  VAR_INDEX_SELECTED_BOOT_OPTION = 15,
  VAR_INDEX_REFRESHED_WORD = 18,  // its first 16-bit word is read afresh at every load
  VAR_INDEX_DRIVER_COUNT = 22,
  VAR_INDEX_DRIVER_ORDER = 23,
};

// The store that holds a reset request made at save time.
constexpr UINT32 kReservedVarStoreId = 0xF017;

// Arrays of entries, one per variable index, each with its own count; each owns its buffers.
// The current (edited) value of every variable.
extern VAR_CACHE_ENTRY* gVarCache;
extern UINT32 gVarCacheCount;
// The values as last read from their stores: the source of gVarCache.
extern VAR_CACHE_ENTRY* gVarStoredCopy;
extern UINT32 gVarStoredCopyCount;
// The standard and manufacturing defaults of every variable.
extern VAR_CACHE_ENTRY* gVarCacheStdDefaults;
extern UINT32 gVarCacheStdDefaultsCount;
extern VAR_CACHE_ENTRY* gVarCacheMfgDefaults;
extern UINT32 gVarCacheMfgDefaultsCount;
// gVarCache as the graphical front end found it when it started: the old values it reviews.
extern VAR_CACHE_ENTRY* gVarCacheAtEntry;
extern UINT32 gVarCacheAtEntryCount;
// The option numbers that stand for "Disabled" in cached BootOrder, DriverOrder and
// LegacyDevOrder lists; the boot options layer owns them and sets them when it loads the
// options.
extern UINT16 gBootDisabledValue;
extern UINT16 gDriverDisabledValue;
// Set whenever a setup variable changes through VarCacheSetValue; its readers clear it.
extern UINT8 gVarCacheChanged;

// Whether the variable at an index is a UEFI variable (else an HII varstore).
bool VarIsUefiVariable(UINT32 index, const SETUP_VARIABLE& record);
// The attributes a UEFI variable of the list is written with. The password record gets no
// runtime access, so that no operating system can read it.
UINT32 VarStoreAttributes(UINT32 index, const SETUP_VARIABLE& record);

// A new pool buffer with the stored value of a variable, or null and size 0 when it has none.
void* VarStoreRead(UINT32 index, UINTN* size);
// Writes a whole variable to its store (a never-written one is skipped) and then reloads its
// cache entry from there. A failed write is returned and leaves the cache as it was.
EFI_STATUS VarStoreWrite(UINT32 index, const void* buffer, UINTN size);
// The write alone: the cache entry keeps the edits the buffer does not carry.
EFI_STATUS VarStorePut(UINT32 index, const void* buffer, UINTN size);

// (Re)loads gVarCache (target is its address) from the stores, then fills the entries that are
// still empty from defaults (optional; one of the arrays above, or one entry per variable).
EFI_STATUS VarCacheLoad(VAR_CACHE_ENTRY** target, const VAR_CACHE_ENTRY* defaults);
void VarCacheFreeStoredCopy();
// Frees every entry of gVarCache and the array.
void VarCacheFree();
// Frees the buffers of an array of count entries, the array, and clears both.
void VarCacheFreeArray(VAR_CACHE_ENTRY** array, UINT32* count);

// Reads or writes width bytes at offset of entry index of an array. An index beyond the array's
// own count (for arrays other than the ones above, beyond the variable list) is refused. An
// empty entry is first filled from its store; a write past the end grows the entry; a read
// past it gives zeros for the missing bytes.
EFI_STATUS VarCacheAccess(bool set, VAR_CACHE_ENTRY* array, UINT32 index, UINTN offset, UINTN width, void* buffer);
// A new array of the stored value of every variable of the list.
EFI_STATUS VarCacheBuildFromStored(VAR_CACHE_ENTRY** array);
// Resizes gVarCache and both default arrays (those that exist) to count entries when the
// variable list changed: new entries are empty, dropped ones freed.
EFI_STATUS VarCacheResizeArrays(UINT32 count);
// From the standard defaults when fromDefaults' low byte is set. The language variable answers
// its position in the language list as a 16-bit word.
EFI_STATUS VarCacheGetValue(UINT32 index, UINTN offset, UINTN width, void* out, UINTN fromDefaults);
// Stores a value into gVarCache. The language variable takes a position in the language list
// and is written through at once; BootOrder and DriverOrder take the option chosen for the
// position at offset and keep their shape. A value that cannot be converted stores nothing and is
// EFI_INVALID_PARAMETER. Announces the change unless the variable is one of the quiet ones.
EFI_STATUS VarCacheSetValue(UINT32 index, UINTN offset, UINTN width, const void* value);
// The conversion and the store only.
EFI_STATUS VarCacheSetValueSilent(UINT32 index, UINTN offset, UINTN width, const void* value);

// The value a control edits turned into the bytes the variable holds: a position in the language
// list into that language's code; the option chosen for one position of BootOrder, DriverOrder
// or a LegacyDevOrder group into the whole new order. Such a value comes back in *converted (a
// pool buffer, the variable's whole value, at *offset 0 and *width bytes); *converted is null
// for the variables stored as they are edited. A value that cannot be converted is an error.
EFI_STATUS VarCacheConvertValue(UINT32 index, UINTN* offset, UINTN* width, const void* value, void** converted);
// The whole cached BootOrder (DriverOrder) with newValue chosen for the position at *offset,
// the list keeping its shape; *offset becomes 0 and *size the list's size.
EFI_STATUS BootOrderSetEntry(UINT16 newValue, UINTN* offset, UINTN* size, void** buffer);
EFI_STATUS DriverOrderSetEntry(UINT16 newValue, UINTN* offset, UINTN* size, void** buffer);
// Turns a cached BootOrder, DriverOrder or LegacyDevOrder just read from its store into the form
// the controls edit: each option or device switched off becomes the list's "Disabled" value.
void VarCacheConvertLoaded(UINT32 index);

// A new pool copy of the cached value: *size bytes, or the whole entry when *size is 0 or
// larger. Null and *size = 0 when the entry is empty.
void* VarCacheGetCopy(UINT32 index, UINTN* size);
// The cached value when there is one, else the stored one. name and guid are not used.
void* VarCacheGetOrRead(UINT32 index, const CHAR16* name, const EFI_GUID* guid, UINTN* size);
// Replaces the cache entry by the stored value, when there is one.
void VarCacheReloadVariable(UINT32 index);
// The first variable of the reserved store, with its index; null when the list has none.
const SETUP_VARIABLE* VarListFindReservedStore(UINT32* index);
