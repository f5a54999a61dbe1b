// The variable cache: every setup variable of the variable list, held in memory for the
// driver's life and addressed by its variable index.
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
  VAR_INDEX_DRIVER_COUNT = 22,
  VAR_INDEX_DRIVER_ORDER = 23,
};

// The current (edited) value of every variable, one entry per variable index.
extern VAR_CACHE_ENTRY* gVarCache;
// The values as last read from their stores, with their count.
extern VAR_CACHE_ENTRY* gVarStoredCopy;
extern UINT32 gVarStoredCopyCount;

// Whether the variable at an index is a UEFI variable (else an HII varstore).
bool VarIsUefiVariable(UINT32 index, const SETUP_VARIABLE& record);

// A new pool buffer with the stored value of a variable, or null and size 0 when it has none.
void* VarStoreRead(UINT32 index, UINTN* size);

// (Re)loads gVarCache (target is its address) from the stores, then fills the entries that are
// still empty from the defaults when they are given.
EFI_STATUS VarCacheLoad(VAR_CACHE_ENTRY** target, const VAR_CACHE_ENTRY* defaults);
void VarCacheFreeStoredCopy();
// Frees every entry of gVarCache and the array.
void VarCacheFree();

// Reads (set false) or writes (set true) width bytes at offset of a variable's entry in array.
// A set grows the entry (zero-filled) to offset + width; a get zero-fills the caller's bytes the
// entry does not have.
EFI_STATUS VarCacheAccess(bool set, VAR_CACHE_ENTRY* array, UINT32 index, UINTN offset, UINTN width, void* buffer);
// width bytes at offset of the current value, or of the standard defaults when fromDefaults is
// set or there is no cache.
EFI_STATUS VarCacheGetValue(UINT32 index, UINTN offset, UINTN width, void* out, bool fromDefaults);
// A new pool copy of the current value: its first *size bytes, or all of it when *size is 0 or
// larger; null and *size 0 when the variable has no current value.
void* VarCacheGetCopy(UINT32 index, UINTN* size);
// Stores width bytes at offset of the current value.
EFI_STATUS VarCacheSetValue(UINT32 index, UINTN offset, UINTN width, const void* value);
// A fresh array of every variable's value as read from its store, into *array.
EFI_STATUS VarCacheBuildFromStored(VAR_CACHE_ENTRY** array);

// The standard and manufacturing defaults, one entry per variable index; null until built.
extern VAR_CACHE_ENTRY* gVarCacheStdDefaults;
extern VAR_CACHE_ENTRY* gVarCacheMfgDefaults;

// Reads one variable again from its store into gVarCache (loading the cache first when there is
// none); an entry whose store gives nothing keeps its value.
void VarCacheReloadVariable(UINT32 index);
