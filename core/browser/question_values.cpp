#include "core/browser/question_values.h"

#include <cstring>

#include "core/browser/browser_context.h"
#include "core/browser/config_access.h"
#include "core/browser/package_notify.h"
#include "core/browser/question_fields.h"
#include "core/browser/questions.h"
#include "core/hii/hii_strings.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "uefi/hii/ifr.h"
#include "uefi/protocol/hii_config_access.h"

namespace {

constexpr UINTN kStorageFlagsAt = 13;
constexpr UINT8 kStorageMask = 0x30;
constexpr UINT8 kStorageVariable = 0x00;
constexpr UINT8 kStorageClock = 0x10;
constexpr UINT8 kStorageWakeup = 0x20;

// The stored layouts: a date is UINT16 year, month, day; a time hour, minute, second.
struct STORED_DATE {
  UINT16 Year;
  UINT8 Month;
  UINT8 Day;
};
static_assert(sizeof(STORED_DATE) == 4);
struct STORED_TIME {
  UINT8 Hour;
  UINT8 Minute;
  UINT8 Second;
};
static_assert(sizeof(STORED_TIME) == 3);

constexpr UINT8 kMaxMonth = 12;
constexpr UINT8 kMaxDay = 31;
constexpr UINT8 kMaxHour = 23;
constexpr UINT8 kMaxMinuteOrSecond = 59;

bool Storage(const UINT8* opcode, UINT8* storage) {
  if (IfrOpcodeLength(opcode) <= kStorageFlagsAt) return false;
  if (opcode[0] != EFI_IFR_DATE_OP && opcode[0] != EFI_IFR_TIME_OP) return false;
  *storage = opcode[kStorageFlagsAt] & kStorageMask;
  return true;
}

// The new field when it is in range; else the old one when that is; else the lowest.
UINT8 Checked(UINT8 value, UINT8 old, UINT8 lowest, UINT8 highest) {
  if (value >= lowest && value <= highest) return value;
  return old >= lowest && old <= highest ? old : lowest;
}

EFI_STATUS ReadStored(const SETUP_CONTROL& control, void* out, UINTN width) {
  return VarCacheGetValue(control.VariableIndex, IfrGetVarOffset(ControlOpcode(control)), width, out, false);
}

EFI_STATUS WriteStored(const SETUP_CONTROL& control, const void* value, UINTN width) {
  return VarCacheSetValue(control.VariableIndex, IfrGetVarOffset(ControlOpcode(control)), width, value);
}

EFI_STATUS SetStoredDate(const SETUP_CONTROL& control, const EFI_TIME& time) {
  STORED_DATE old{};
  ReadStored(control, &old, sizeof(old));
  const STORED_DATE date{time.Year, Checked(time.Month, old.Month, 1, kMaxMonth),
                         Checked(time.Day, old.Day, 1, kMaxDay)};
  return WriteStored(control, &date, sizeof(date));
}

EFI_STATUS SetStoredTime(const SETUP_CONTROL& control, const EFI_TIME& time) {
  STORED_TIME old{};
  ReadStored(control, &old, sizeof(old));
  const STORED_TIME stored{Checked(time.Hour, old.Hour, 0, kMaxHour),
                           Checked(time.Minute, old.Minute, 0, kMaxMinuteOrSecond),
                           Checked(time.Second, old.Second, 0, kMaxMinuteOrSecond)};
  return WriteStored(control, &stored, sizeof(stored));
}

}  // namespace

EFI_STATUS QuestionGetDateTime(const SETUP_CONTROL& control, EFI_TIME* time) {
  const UINT8* opcode = ControlOpcode(control);
  UINT8 storage = 0;
  if (!Storage(opcode, &storage)) return EFI_UNSUPPORTED;
  BOOLEAN enabled = FALSE;
  BOOLEAN pending = FALSE;
  switch (storage) {
    case kStorageClock: return gRT->GetTime(time, nullptr);
    case kStorageWakeup: return gRT->GetWakeupTime(&enabled, &pending, time);
    case kStorageVariable: break;
    default: return EFI_UNSUPPORTED;
  }
  if (opcode[0] == EFI_IFR_DATE_OP) {
    STORED_DATE date{};
    const EFI_STATUS status = ReadStored(control, &date, sizeof(date));
    time->Year = date.Year;
    time->Month = date.Month;
    time->Day = date.Day;
    return status;
  }
  STORED_TIME stored{};
  const EFI_STATUS status = ReadStored(control, &stored, sizeof(stored));
  time->Hour = stored.Hour;
  time->Minute = stored.Minute;
  time->Second = stored.Second;
  return status;
}

EFI_STATUS QuestionSetDateTime(const SETUP_CONTROL& control, const EFI_TIME& time) {
  const UINT8* opcode = ControlOpcode(control);
  UINT8 storage = 0;
  if (!Storage(opcode, &storage)) return EFI_UNSUPPORTED;
  EFI_TIME copy = time;
  switch (storage) {
    case kStorageClock: return gRT->SetTime(&copy);
    case kStorageWakeup: return gRT->SetWakeupTime(TRUE, &copy);
    case kStorageVariable:
      return opcode[0] == EFI_IFR_DATE_OP ? SetStoredDate(control, time) : SetStoredTime(control, time);
    default: return EFI_UNSUPPORTED;
  }
}

EFI_STATUS ConfigAccessNotifyChanged(EFI_HII_HANDLE handle, UINT16 questionId, UINT64 value) {
  EFI_HII_CONFIG_ACCESS_PROTOCOL* access = nullptr;
  EFI_STATUS status = ConfigAccessOf(handle, &access);
  if (EFI_ERROR(status)) return status;
  EFI_IFR_TYPE_VALUE typed{};
  typed.u64 = value;
  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
  {
    FlagScope routing(gInConfigRouting);
    access->Callback(access, EFI_BROWSER_ACTION_CHANGED, questionId, EFI_IFR_TYPE_NUM_SIZE_64, &typed, &request);
  }
  return AppDataFinishUpdate();
}

namespace {

bool ReloadsFromStore(UINT16 type) {
  switch (type) {
    case CTRL_ONE_OF:
    case CTRL_CHECKBOX:
    case CTRL_NUMERIC:
    case CTRL_PASSWORD:
    case CTRL_ORDERED_LIST:
    case CTRL_STRING: return true;
    default: return false;
  }
}

bool KeptOutsideVariables(const SETUP_CONTROL& control) {
  UINT8 storage = 0;
  return Storage(ControlOpcode(control), &storage) && storage != kStorageVariable;
}

}  // namespace

// The stored bytes are read whole, so a store shorter than the question's place leaves the cache
// as it is.
EFI_STATUS QuestionReloadValue(const SETUP_CONTROL* control) {
  if (!control) return EFI_INVALID_PARAMETER;
  if (KeptOutsideVariables(*control)) return EFI_SUCCESS;
  if (!ReloadsFromStore(control->Type)) return EFI_UNSUPPORTED;
  const UINT16 offset = IfrGetVarOffset(ControlOpcode(*control));
  const UINT16 width = QuestionValueWidth(*control);
  if (width == 0) return EFI_SUCCESS;
  UINTN size = 0;
  const PoolPtr<UINT8> stored(static_cast<UINT8*>(VarStoreRead(control->VariableIndex, &size)));
  if (!stored || size < UINTN{offset} + width) return EFI_SUCCESS;
  const PoolPtr<UINT8> cached(static_cast<UINT8*>(PoolAllocZeroed(width)));
  if (!cached) return EFI_OUT_OF_RESOURCES;
  VarCacheAccess(false, gVarCache, control->VariableIndex, offset, width, cached.Get());
  if (std::memcmp(cached.Get(), stored.Get() + offset, width) != 0) {
    return VarCacheAccess(true, gVarCache, control->VariableIndex, offset, width, stored.Get() + offset);
  }
  if (control->Flags & CF_CALLBACK)
    return QuestionInvokeCallback(control, control->QuestionId, QUESTION_CALLBACK_RETRIEVE);
  return EFI_SUCCESS;
}
