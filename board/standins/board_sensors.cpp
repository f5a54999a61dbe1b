#include "board/standins/board_sensors.h"

#include <cstring>

#include "board/standins/hardware_monitor.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/platform/cpu_info.h"
#include "uefi/platform/cpu_name.h"
#include "uefi/platform/memory_info.h"
#include "uefi/platform/sensor_reading.h"
#include "uefi/platform/voltage_reading.h"

namespace {

BOARD_SENSORS_OVERRIDE Pinned() {
  BOARD_SENSORS_OVERRIDE pinned = {};
  UINTN size = sizeof(pinned);
  if (gRT->GetVariable(const_cast<CHAR16*>(u"BoardSensors"), const_cast<EFI_GUID*>(&BOARD_SENSORS_VARIABLE_GUID),
                       nullptr, &size, &pinned) != EFI_SUCCESS ||
      size != sizeof(pinned))
    pinned = {};
  return pinned;
}

// Seconds of the day, the clock of the drift.
UINT32 Seconds() {
  EFI_TIME now = {};
  if (gRT->GetTime(&now, nullptr) != EFI_SUCCESS) return 0;
  return now.Hour * 3600u + now.Minute * 60u + now.Second;
}

// A slow triangle wave of the given period and amplitude, with a little jitter, so that a
// reading moves by itself as a real one does.
INT32 Drift(UINT32 period, INT32 amplitude, UINT32 salt) {
  const UINT32 t = Seconds() + salt;
  const UINT32 phase = t % period;
  const UINT32 half = period / 2;
  const INT32 wave = static_cast<INT32>(phase < half ? phase : period - phase);
  const INT32 triangle = (2 * wave - static_cast<INT32>(half)) * amplitude / static_cast<INT32>(half);
  const UINT32 jitter = (t * 2654435761u) >> 29;  // 0-7
  return triangle + static_cast<INT32>(jitter) - 3;
}

template <typename T>
T PinnedOr(T pinned, T drifting) {
  return pinned != 0 ? pinned : drifting;
}

UINT32 Millivolts(UINT32 pinned, UINT32 nominal, UINT32 salt) {
  return PinnedOr(pinned, static_cast<UINT32>(static_cast<INT32>(nominal) + Drift(30, 6, salt)));
}

INT32 EFIAPI ReadTemperature(UINT32 sensor) {
  if (sensor == kSensorCpuTemperature) return BoardCpuTemperatureTenths();
  if (sensor == kSensorBoardTemperature) return BoardTemperatureTenths();
  return 0;
}

INT32 EFIAPI ReadVoltage(UINT32 sensor) {
  const BOARD_SENSORS_OVERRIDE pinned = Pinned();
  switch (sensor) {
    case kSensorCoreVoltage: return static_cast<INT32>(Millivolts(pinned.CoreMillivolts, 1250, 1));
    case kSensor12V: return static_cast<INT32>(Millivolts(pinned.Rail12Millivolts, 12096, 2));
    case kSensor5V: return static_cast<INT32>(Millivolts(pinned.Rail5Millivolts, 5040, 3));
    case kSensor3V3: return static_cast<INT32>(Millivolts(pinned.Rail3V3Millivolts, 3344, 4));
    default: return 0;
  }
}

// The fans turn as the hardware monitor's curves ask at the temperatures they follow.
INT32 EFIAPI ReadFanSpeed(UINT32 sensor) {
  if (sensor == kSensorCpuFan) return static_cast<INT32>(HwmFanSpeed(1, BoardCpuTemperatureTenths() / 10));
  if (sensor == kSensorChassisFan) return static_cast<INT32>(HwmFanSpeed(2, BoardTemperatureTenths() / 10));
  return 0;
}

SENSOR_READING_PROTOCOL gSensors = {ReadTemperature, ReadVoltage, ReadFanSpeed};

// ---- processor -----------------------------------------------------------------------------

CPU_INFO_PROTOCOL gCpuInfo = {3600, 12000, 36000, 3200, 16384};

// The record is read as it stands, so each reading through the sensors refreshes it too.
void RefreshCpuInfo() {
  gCpuInfo.CpuClockMhz = PinnedOr(Pinned().CpuClockMhz, static_cast<UINT32>(3600 + Drift(40, 8, 5)));
  gCpuInfo.RatioThousandths = gCpuInfo.CpuClockMhz * 10;
}

char gCpuName[49] = {};
CPU_NAME_RECORD gCpuNameRecord = {{}, gCpuName};

// The package's own brand string, trimmed; a generic name when it has none.
EFI_STATUS EFIAPI GetName(CPU_NAME_PROTOCOL*, UINT32 package, CPU_NAME_RECORD** record) {
  if (package != 0 || !record) return EFI_INVALID_PARAMETER;
  RefreshCpuInfo();
  constexpr UINT32 kBrandFirst = 0x80000002;
  if (Cpuid(0x80000000).Eax >= kBrandFirst + 2) {
    for (UINT32 i = 0; i < 3; ++i) {
      const CPUID_RESULT r = Cpuid(kBrandFirst + i);
      std::memcpy(gCpuName + 16 * i, &r, 16);
    }
  }
  const char* start = gCpuName;
  while (*start == ' ') ++start;
  if (!*start) {
    constexpr char kGeneric[] = "x86-64 Processor 8-Core";
    std::memcpy(gCpuName, kGeneric, sizeof(kGeneric));
    start = gCpuName;
  }
  gCpuNameRecord.Name = start;
  *record = &gCpuNameRecord;
  return EFI_SUCCESS;
}

CPU_NAME_PROTOCOL gCpuNameService = {GetName};

// ---- memory --------------------------------------------------------------------------------

// Two modules, in the first slot of each channel.
EFI_STATUS EFIAPI GetModule(UINT8 slot, MEMORY_MODULE_INFO* info) {
  if (!info || slot > 3 || slot % 2 != 0) return EFI_NOT_FOUND;
  *info = {};
  constexpr CHAR16 kModule[] = u"DDR4-3200 UDIMM";
  std::memcpy(info->Text, kModule, sizeof(kModule));
  info->SizeMb = 8192;
  info->SpeedMhz = 3200;
  return EFI_SUCCESS;
}

MEMORY_INFO_PROTOCOL gMemoryInfo = {GetModule};

// ---- voltage rails -------------------------------------------------------------------------

template <UINTN Rail>
EFI_STATUS EFIAPI ReadRail(UINT64* millivolts) {
  // The memory rail first, then the regulators' rails: SoC, VDDP, PLL, 1.8 V, standby and others.
  static constexpr UINT32 kNominal[] = {1200, 1100, 950, 1800, 1800, 2500, 900, 1050, 3300};
  static_assert(sizeof(kNominal) / sizeof(kNominal[0]) ==
                sizeof(VOLTAGE_READING_PROTOCOL_GUIDS) / sizeof(VOLTAGE_READING_PROTOCOL_GUIDS[0]));
  if (!millivolts) return EFI_INVALID_PARAMETER;
  const UINT32 pinned = Rail == 0 ? Pinned().MemoryMillivolts : 0;
  *millivolts = Millivolts(pinned, kNominal[Rail], 10 + Rail);
  return EFI_SUCCESS;
}

template <UINTN... Rails>
struct RAIL_SERVICES {
  VOLTAGE_READING_PROTOCOL Services[sizeof...(Rails)] = {{ReadRail<Rails>}...};
};
RAIL_SERVICES<0, 1, 2, 3, 4, 5, 6, 7, 8> gRails;

EFI_STATUS Install(const EFI_GUID& guid, void* interface) {
  EFI_HANDLE handle = nullptr;
  return gBS->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, interface);
}

}  // namespace

INT32 BoardCpuTemperatureTenths() {
  RefreshCpuInfo();
  return PinnedOr(Pinned().CpuTemperatureTenths, 450 + Drift(24, 40, 0));
}

INT32 BoardTemperatureTenths() { return PinnedOr(Pinned().BoardTemperatureTenths, 340 + Drift(60, 15, 7)); }

EFI_STATUS InstallBoardSensors() {
  EFI_STATUS status = Install(SENSOR_READING_PROTOCOL_GUID, &gSensors);
  if (status == EFI_SUCCESS) status = Install(CPU_INFO_PROTOCOL_GUID, &gCpuInfo);
  if (status == EFI_SUCCESS) status = Install(CPU_NAME_PROTOCOL_GUID, &gCpuNameService);
  if (status == EFI_SUCCESS) status = Install(MEMORY_INFO_PROTOCOL_GUID, &gMemoryInfo);
  for (UINTN i = 0; status == EFI_SUCCESS && i < sizeof(gRails.Services) / sizeof(gRails.Services[0]); ++i)
    status = Install(VOLTAGE_READING_PROTOCOL_GUIDS[i], &gRails.Services[i]);
  DebugPrint(DebugLevel::Info, "board: sensors installed (%r)\n", status);
  if (status == EFI_SUCCESS) {
    // A first reading through the services, so the log shows that they answer.
    DebugPrint(DebugLevel::Info, "board: cpu %d.%d C, board %d.%d C, cpu fan %d rpm, chassis fan %d rpm\n",
               ReadTemperature(kSensorCpuTemperature) / 10, ReadTemperature(kSensorCpuTemperature) % 10,
               ReadTemperature(kSensorBoardTemperature) / 10, ReadTemperature(kSensorBoardTemperature) % 10,
               ReadFanSpeed(kSensorCpuFan), ReadFanSpeed(kSensorChassisFan));
  }
  return status;
}
