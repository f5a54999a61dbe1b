// The defaults that the forms give their questions, turned into variable contents: a whole
// defaults array of the variable cache, one default store of one page, or a default that an
// expression computes.
#pragma once

#include "core/forms/records.h"
#include "core/variables/var_cache.h"
#include "uefi/base.h"

// The store flag that asks for manufacturing defaults; any other value asks for standard ones.
constexpr UINT8 kCollectManufacturingDefaults = 0x20;

// A fresh array of the stored values into *array, then the compiled or parsed defaults of every
// question of an HII varstore written over it. UEFI variables keep their stored values.
EFI_STATUS AppDataCollectDefaults(VAR_CACHE_ENTRY** array, UINT8 storeFlag);

// Writes the default store defaultId of the control's page into the current values; the status
// of the last write, EFI_SUCCESS when nothing was written.
EFI_STATUS PageLoadDefaultStore(const SETUP_CONTROL* control, UINT16 defaultId);

// The default that the question's DEFAULT expression computes, into value (room for
// kMaxValueSize bytes); its width, 0 when the question has none or it fails.
UINTN ControlEvalDefaultExpression(const SETUP_CONTROL* control, UINT8* value);
