#include "gui/pages/board_info/board_info.h"

#include <cstring>

#include "boot/secure_boot/setup_hooks.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "core/variables/defaults.h"
#include "core/variables/variable_by_name.h"
#include "gui/pages/fan_control/fan_settings.h"
#include "runtime/efi_globals.h"
#include "uefi/platform/cpu_info.h"
#include "uefi/platform/cpu_name.h"
#include "uefi/platform/memory_info.h"
#include "uefi/platform/sensor_reading.h"
#include "uefi/platform/voltage_reading.h"

UINT8 gOcSavedByte13 = 0xFF;
UINT8 gOcSavedByte8 = 0xFF;
UINT8 gSavedPerformanceMode = 0xFF;

namespace {

constexpr char kBoardName[] = "Sable T9M-K";
constexpr char kVersionMajor[] = "40";
constexpr char kVersionMinor[] = "23";

// Bytes of the Setup variable read here.
constexpr UINTN kSetupPerformanceMode = 436;
constexpr UINTN kSetupEzModeFlag = 437;
constexpr UINT8 kPerformanceModeCount = 4;
constexpr UINT8 kPerformanceModeCustom = 3;

// The overclocking store and the two bytes that the performance modes set.
constexpr CHAR16 kOcStoreName[] = u"OcmrSettings";
constexpr EFI_GUID kOcStoreGuid = {0xC05FBA7D, 0x7A92, 0x49E0, {0xBC, 0xEE, 0x23, 0x3B, 0x14, 0xDC, 0xA8, 0x03}};
constexpr UINTN kOcByte8 = 8;
constexpr UINTN kOcByte13 = 13;
constexpr UINTN kOcStoreMinimumSize = 14;

constexpr UINTN kCpuNameLineLimit = 38;
constexpr UINT32 kCoreVoltageHigh = 1630;
constexpr INT64 kCpuTemperatureHigh = 85;
constexpr INT64 kBoardTemperatureHigh = 60;
constexpr UINT32 kMemoryVoltageHigh = 2000;
constexpr UINT32 kRpmPerLimitStep = 100;
constexpr UINT32 kTenths = 10;
constexpr UINT32 kThousandths = 1000;

constexpr const CHAR16* kDimmLabels[] = {u"DIMM_A1", u"DIMM_A2", u"DIMM_B1", u"DIMM_B2"};

template <typename T>
T* Locate(const EFI_GUID& guid) {
  void* interface = nullptr;
  return gBS->LocateProtocol(&guid, nullptr, &interface) == EFI_SUCCESS ? static_cast<T*>(interface) : nullptr;
}

// A cached variable counts as absent when it is shorter than what is read of it.
UINT8* Cached(const CHAR16* name, const EFI_GUID& guid, UINTN minimumSize) {
  void* buffer = nullptr;
  UINTN size = 0;
  if (GetVariableByName(name, &guid, &buffer, &size) != EFI_SUCCESS || !buffer || size < minimumSize) return nullptr;
  return static_cast<UINT8*>(buffer);
}
UINT8* CachedSetup(UINTN minimumSize) { return Cached(u"Setup", SETUP_VARIABLE_GUID, minimumSize); }
UINT8* CachedOcStore() { return Cached(kOcStoreName, kOcStoreGuid, kOcStoreMinimumSize); }

UINT64 SignExtended(INT32 reading) { return static_cast<UINT64>(static_cast<INT64>(reading)); }

UINT64 SensorValue(INT32 key) {
  auto* sensors = Locate<SENSOR_READING_PROTOCOL>(SENSOR_READING_PROTOCOL_GUID);
  if (!sensors) return 0;
  switch (key) {
    case kValueCoreVoltage: return SignExtended(sensors->ReadVoltage(kSensorCoreVoltage));
    case kValueCpuTemperature: return SignExtended(sensors->ReadTemperature(kSensorCpuTemperature) / 10);
    case kValueBoardTemperature: return SignExtended(sensors->ReadTemperature(kSensorBoardTemperature) / 10);
    case kValue12V: return SignExtended(sensors->ReadVoltage(kSensor12V));
    case kValue5V: return SignExtended(sensors->ReadVoltage(kSensor5V));
    case kValue3V3: return SignExtended(sensors->ReadVoltage(kSensor3V3));
    case kValueCpuFan: return SignExtended(sensors->ReadFanSpeed(kSensorCpuFan));
    case kValueChassisFan: return SignExtended(sensors->ReadFanSpeed(kSensorChassisFan));
    default: return key > kValueChassisFan && key <= kValueLastFan ? SignExtended(sensors->ReadFanSpeed(0)) : 0;
  }
}

UINT64 CpuInfoValue(INT32 key) {
  const auto* info = Locate<CPU_INFO_PROTOCOL>(CPU_INFO_PROTOCOL_GUID);
  if (!info) return 0;
  switch (key) {
    case kValueCpuClock: return info->CpuClockMhz;
    case kValueApuClock: return info->ApuClockTenthsMhz;
    case kValueCpuRatio: return info->RatioThousandths;
    case kValueMemoryClock: return info->MemoryClockMhz;
    default: return info->MemorySizeMb;
  }
}

UINT64 Value(INT32 key) {
  UINT64 value = 0;
  BoardGetInfoValue(key, &value);
  return value;
}

CHAR16* NewText() { return static_cast<CHAR16*>(PoolAllocZeroed(kBoardTextSize)); }

// Appends to a provider text, cut so that it always ends inside its buffer.
void Append(CHAR16* text, const CHAR16* format, ...) {
  const UINTN used = WideStrLen(text);
  va_list args;
  va_start(args, format);
  WideSPrintV(text + used, kBoardTextSize - used * sizeof(CHAR16), format, args);
  va_end(args);
}

void AppendVolts(CHAR16* text, UINT64 millivolts, bool warn) {
  if (warn) Append(text, kWarningColour);
  const UINT32 mv = static_cast<UINT32>(millivolts);
  Append(text, u"%d.%03d V", static_cast<INT32>(mv / kThousandths), static_cast<INT32>(mv % kThousandths));
}

bool OutsideRange(UINT64 millivolts, UINT32 low, UINT32 high) {
  const UINT32 mv = static_cast<UINT32>(millivolts);
  return mv < low || mv > high;
}

void AppendTemperature(CHAR16* text, UINT64 value, INT64 high) {
  const auto degrees = static_cast<INT32>(value);
  if (degrees >= high) Append(text, kWarningColour);
  Append(text, u"%d\u00B0C", degrees);
}

// "3x", "1.5x", "1.25x", "1.125x", "1.05x": the thousandths without their trailing zeros.
void AppendRatio(CHAR16* text, UINT64 thousandths) {
  const auto value = static_cast<UINT32>(thousandths);
  const UINT32 whole = value / kThousandths;
  UINT32 rest = value % kThousandths;
  if (rest == 0) {
    Append(text, u"%dx", static_cast<INT32>(whole));
    return;
  }
  INT32 digits = 3;
  while (rest % 10 == 0) {
    rest /= 10;
    --digits;
  }
  Append(text, u"%d.%0*dx", static_cast<INT32>(whole), static_cast<UINTN>(digits), static_cast<INT32>(rest));
}

// Long processor names are broken at the last space that leaves the first line short enough.
void AppendCpuName(CHAR16* text) {
  auto* names = Locate<CPU_NAME_PROTOCOL>(CPU_NAME_PROTOCOL_GUID);
  CPU_NAME_RECORD* record = nullptr;
  if (!names || names->GetName(names, 0, &record) != EFI_SUCCESS || !record || !record->Name) {
    Append(text, u" ");
    return;
  }
  Append(text, u"%a", record->Name);
  const UINTN length = WideStrLen(text);
  if (length < kCpuNameLineLimit) return;
  for (UINTN i = kCpuNameLineLimit; i-- > 0;) {
    if (text[i] == u' ') {
      text[i] = u'\n';
      return;
    }
  }
}

void AppendFan(CHAR16* text, UINT64 speed, const UINT8* aerio, INT32 key) {
  const UINTN limitByte =
      key == kTextChassisFan ? AerioLayout::kFanStride + AerioLayout::kLowerLimit : AerioLayout::kLowerLimit;
  const UINT32 limit = (UINT32{aerio[limitByte]} + 1) * kRpmPerLimitStep;
  const auto rpm = static_cast<UINT32>(speed);
  if (rpm == 0) {
    Append(text, u"%sN/A", kLabelColour);
    return;
  }
  if (rpm <= limit && limit != kRpmPerLimitStep) Append(text, kWarningColour);
  Append(text, u"%d RPM", static_cast<INT32>(rpm));
}

// Fills a new text for a key; false for the keys that have none.
bool BuildInfoText(INT32 key, CHAR16* text, const UINT8* aerio, UINT64* raw) {
  switch (key) {
    case kTextBoardLine: Append(text, u"%a    BIOS Ver. %a%a", kBoardName, kVersionMajor, kVersionMinor); break;
    case kTextCpuName: AppendCpuName(text); break;
    case kTextCpuClock: Append(text, u"%d MHz", static_cast<INT32>(Value(kValueCpuClock))); break;
    case kTextApuClock: {
      const auto tenths = static_cast<UINT32>(Value(kValueApuClock));
      Append(text, u"%d.%d MHz", static_cast<INT32>(tenths / kTenths), static_cast<INT32>(tenths % kTenths));
      break;
    }
    case kTextCpuRatio: AppendRatio(text, Value(kValueCpuRatio)); break;
    case kTextCoreVoltage: {
      const UINT64 mv = Value(kValueCoreVoltage);
      AppendVolts(text, mv, static_cast<UINT32>(mv) > kCoreVoltageHigh);
      break;
    }
    case kTextCpuTemperature: AppendTemperature(text, Value(kValueCpuTemperature), kCpuTemperatureHigh); break;
    case kTextBoardTemperature: AppendTemperature(text, Value(kValueBoardTemperature), kBoardTemperatureHigh); break;
    case kTextMemory:
      Append(text, u"%d MB (DDR4 %dMHz)", static_cast<INT32>(Value(kValueMemorySize)),
             static_cast<INT32>(Value(kValueMemoryClock)));
      break;
    case kTextMemoryClock: Append(text, u"%d MHz", static_cast<INT32>(Value(kValueMemoryClock))); break;
    case kTextMemoryVoltage: {
      const UINT64 mv = Value(kValueMemoryVoltage);
      AppendVolts(text, mv, static_cast<UINT32>(mv) > kMemoryVoltageHigh);
      break;
    }
    case kTextUnusedVoltage: AppendVolts(text, 0, false); break;
    case kTextMemorySize: Append(text, u"%d MB", static_cast<INT32>(Value(kValueMemorySize))); break;
    case kText3V3: AppendVolts(text, Value(kValue3V3), OutsideRange(Value(kValue3V3), 2970, 3630)); break;
    case kText5V: AppendVolts(text, Value(kValue5V), OutsideRange(Value(kValue5V), 4500, 5500)); break;
    case kText12V: AppendVolts(text, Value(kValue12V), OutsideRange(Value(kValue12V), 10800, 13200)); break;
    case kTextCpuFan:
    case kTextChassisFan:
    case kTextLastFan: {
      const INT32 valueKey = key == kTextCpuFan       ? kValueCpuFan
                             : key == kTextChassisFan ? kValueChassisFan
                                                      : kValueLastFan;
      const UINT64 speed = Value(valueKey);
      if (raw) *raw = speed;
      AppendFan(text, speed, aerio, key);
      break;
    }
    default: return false;
  }
  return true;
}

}  // namespace

EFI_STATUS BoardGetInfoValue(INT32 key, UINT64* value) {
  switch (key) {
    case kValueCpuClock:
    case kValueApuClock:
    case kValueCpuRatio:
    case kValueMemoryClock:
    case kValueMemorySize: *value = CpuInfoValue(key); break;
    case kValueMemoryVoltage: {
      auto* rail = Locate<VOLTAGE_READING_PROTOCOL>(HWM_READING_PROTOCOL_GUID);
      UINT64 mv = 0;
      *value = rail && rail->ReadMillivolts(&mv) == EFI_SUCCESS ? mv : 0;
      break;
    }
    default: *value = SensorValue(key); break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS BoardGetInfoText(INT32 key, CHAR16** text, UINT64* raw) {
  const UINT8* aerio = Cached(u"Aerio", SETUP_VARIABLE_GUID, AerioLayout::kMinimumSize);
  if (!CachedSetup(1) || !aerio) return EFI_SUCCESS;
  FreePoolAndClear(text);
  PoolPtr<CHAR16> made(NewText());
  if (!made) return EFI_SUCCESS;
  if (BuildInfoText(key, made.Get(), aerio, raw)) *text = made.Release();
  return EFI_SUCCESS;
}

void BoardGetDimmText(UINT8 slot, CHAR16** text) {
  if (*text || slot >= sizeof(kDimmLabels) / sizeof(kDimmLabels[0])) return;
  CHAR16* made = NewText();
  if (!made) return;
  *text = made;
  Append(made, u"%s%s: %s", kLabelColour, kDimmLabels[slot], kValueColour);
  auto* memory = Locate<MEMORY_INFO_PROTOCOL>(MEMORY_INFO_PROTOCOL_GUID);
  if (!memory) return;
  MEMORY_MODULE_INFO module = {};
  if (memory->GetModule(slot, &module) != EFI_SUCCESS) {
    Append(made, u"N/A");
    return;
  }
  module.Text[sizeof(module.Text) / sizeof(CHAR16) - 1] = 0;
  Append(made, u"%s %dMB %dMHz", module.Text, static_cast<INT32>(module.SizeMb), static_cast<INT32>(module.SpeedMhz));
}

EFI_STATUS BoardGetPerformanceMode(UINT8* mode, UINT8* count) {
  const UINT8* setup = CachedSetup(kSetupPerformanceMode + 1);
  if (!setup) return EFI_NOT_FOUND;
  *mode = setup[kSetupPerformanceMode];
  *count = kPerformanceModeCount;
  return EFI_SUCCESS;
}

EFI_STATUS BoardSetPerformanceMode(UINT8 mode) {
  UINT8* setup = CachedSetup(kSetupPerformanceMode + 1);
  if (!setup) return EFI_NOT_FOUND;
  if (setup[kSetupPerformanceMode] == mode) return EFI_SUCCESS;
  setup[kSetupPerformanceMode] = mode;
  BoardApplyPerformanceMode();
  gResetRequired = 1;
  return EFI_SUCCESS;
}

void BoardApplyPerformanceMode() {
  const UINT8* setup = CachedSetup(kSetupPerformanceMode + 1);
  UINT8* store = CachedOcStore();
  if (!setup || !store) return;
  static constexpr UINT8 kModeBytes[3][2] = {{1, 0}, {0, 0}, {0, 1}};  // byte 13, byte 8
  const UINT8 mode = setup[kSetupPerformanceMode];
  if (mode >= 3) return;
  store[kOcByte13] = gOcSavedByte13 = kModeBytes[mode][0];
  store[kOcByte8] = gOcSavedByte8 = kModeBytes[mode][1];
}

void BoardRememberOcSettings() {
  const UINT8* setup = CachedSetup(kSetupPerformanceMode + 1);
  const UINT8* store = CachedOcStore();
  if (setup) gSavedPerformanceMode = setup[kSetupPerformanceMode];
  if (store) {
    gOcSavedByte13 = store[kOcByte13];
    gOcSavedByte8 = store[kOcByte8];
  }
}

// Overclocking bytes changed behind the performance mode's back make the mode a custom one.
void BoardCheckOcSettings() {
  const UINT8* store = CachedOcStore();
  if (!store) return;
  if (gOcSavedByte13 == 0xFF || gOcSavedByte8 == 0xFF) {
    gOcSavedByte13 = store[kOcByte13];
    gOcSavedByte8 = store[kOcByte8];
  }
  if (store[kOcByte13] == gOcSavedByte13 && store[kOcByte8] == gOcSavedByte8) return;
  if (UINT8* setup = CachedSetup(kSetupPerformanceMode + 1)) setup[kSetupPerformanceMode] = kPerformanceModeCustom;
  gSavedPerformanceMode = kPerformanceModeCustom;
}

BOOLEAN BoardSetupByte437IsZero() {
  const UINT8* setup = CachedSetup(kSetupEzModeFlag + 1);
  return setup && setup[kSetupEzModeFlag] == 0;
}

void BoardInfoInit() {
  FanLoadSettings();
  BoardBuildStoragePortList();
  // The first readings wake the processor driver's clock measurements.
  Value(kValueApuClock);
  Value(kValueCpuRatio);
}

namespace {
BOOLEAN NoExtraPage() { return FALSE; }
void NoExtraPageAction(UINT8) {}
}  // namespace

BOARD_INFO_PROVIDERS gBoardInfo = {
    .CpuItemCount = 5,
    .MemoryItemCount = 3,
    .VoltageItemCount = 3,
    .GetInfoValue = BoardGetInfoValue,
    .FanCount = 2,
    .DimmSlotCount = 4,
    .GetDimmText = BoardGetDimmText,
    .GetInfoText = BoardGetInfoText,
    .FanRowCount = 2,
    .GetPerformanceMode = BoardGetPerformanceMode,
    .SetPerformanceMode = BoardSetPerformanceMode,
    .StoragePortCount = 7,
    .GetStorageDeviceText = BoardGetStorageDeviceText,
    .ExtraPageFlag = 0,
    .ExtraPageQuery = NoExtraPage,
    .ExtraPageAction = NoExtraPageAction,
    .FindMonitorItem = BoardFindMonitorItem,
    .GetMonitorItemText = BoardGetMonitorItemText,
};
