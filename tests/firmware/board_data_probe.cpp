// A program that stands in for the launcher: it has the board's volume dispatched, reads the
// board's processor, memory and sensor services through the front end's board-data providers,
// programs a chassis fan curve into the board's hardware monitor through the fan programming,
// and saves what it saw in a variable.
#include "board/launcher/board_volume.h"
#include "core/support/wide_string.h"
#include "gui/pages/board_info/board_info.h"
#include "gui/pages/fan_control/fan_programming.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "uefi/platform/sensor_reading.h"
#include "uefi/runtime_services.h"

namespace {

constexpr EFI_GUID kProbeVariableGuid = {0x2B8E4C61, 0x73A9, 0x4D15, {0x8F, 0x02, 0x6C, 0x3D, 0xA1, 0x57, 0xE9, 0x44}};
constexpr UINTN kDriftWaitMicroseconds = 6 * 1000 * 1000;

struct BOARD_DATA_FIGURES {
  UINT8 SensorsFound;
  UINT8 DoorFound;
  UINT8 DimmShown;  // the first slot's text names a module
  UINT8 Reserved;
  UINT32 CpuClockMhz;
  UINT32 MemorySizeMb;
  UINT32 CpuTemperature;
  UINT32 Rail12Millivolts;
  INT32 BoardTenthsFirst;
  INT32 BoardTenthsLater;
  UINT32 ChassisFanOnCurve;  // RPM at the board temperature on the programmed curve
  UINT32 ChassisFanFull;     // RPM after full speed was programmed
  UINT8 Registers[4];        // 0:69, 0:6A, 0:6C and 2:21 read back through the door
};
static_assert(sizeof(BOARD_DATA_FIGURES) == 40);

UINT32 Value(INT32 key) {
  UINT64 value = 0;
  BoardGetInfoValue(key, &value);
  return static_cast<UINT32>(value);
}

UINT8 ReadBack(UINT8 bank, UINT8 reg) {
  UINT8 value = 0;
  gHwmRegisterAccess->ReadRegister(bank, reg, &value);
  return value;
}

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  ConnectAllControllers();
  UINT64 volumeSize = 0;
  DispatchBoardVolume(&volumeSize);

  BOARD_DATA_FIGURES figures{};
  SENSOR_READING_PROTOCOL* sensors = nullptr;
  figures.SensorsFound =
      !EFI_ERROR(gBS->LocateProtocol(&SENSOR_READING_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&sensors)));
  figures.DoorFound = !EFI_ERROR(
      gBS->LocateProtocol(&HWM_REGISTER_ACCESS_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&gHwmRegisterAccess)));
  figures.CpuClockMhz = Value(kValueCpuClock);
  figures.MemorySizeMb = Value(kValueMemorySize);
  figures.CpuTemperature = Value(kValueCpuTemperature);
  figures.Rail12Millivolts = Value(kValue12V);

  CHAR16* dimm = nullptr;
  BoardGetDimmText(0, &dimm);
  figures.DimmShown = dimm && WideStrFind(dimm, u"MHz") != nullptr;
  DebugPrint(DebugLevel::Info, "board data probe: %s\n", dimm);

  // The emulated processor is none of the board's, so every port stays empty; the scan must
  // still walk the platform's disks without harm.
  BoardBuildStoragePortList();
  UINT64 port = 0;
  BoardGetStorageDeviceText(0, &port);
  DebugPrint(DebugLevel::Info, "board data probe: %s\n", reinterpret_cast<const CHAR16*>(port));

  if (sensors) {
    figures.BoardTenthsFirst = sensors->ReadTemperature(kSensorBoardTemperature);
    gBS->Stall(kDriftWaitMicroseconds);
    figures.BoardTenthsLater = sensors->ReadTemperature(kSensorBoardTemperature);
  }
  if (gHwmRegisterAccess) {
    FanProgramThreePointCurve(kFanBlockChassis, 20, 50, 75, 102, 153);
    figures.ChassisFanOnCurve = Value(kValueChassisFan);
    figures.Registers[0] = ReadBack(0, 0x69);
    figures.Registers[1] = ReadBack(0, 0x6A);
    figures.Registers[2] = ReadBack(0, 0x6C);
    figures.Registers[3] = ReadBack(2, 0x21);
    FanProgramFullSpeed(kFanBlockChassis);
    figures.ChassisFanFull = Value(kValueChassisFan);
  }
  DebugPrint(DebugLevel::Info, "board data probe: cpu %d MHz %d C, chassis fan %d then %d rpm\n", figures.CpuClockMhz,
             figures.CpuTemperature, figures.ChassisFanOnCurve, figures.ChassisFanFull);
  gRT->SetVariable(const_cast<CHAR16*>(u"BoardDataProbe"), const_cast<EFI_GUID*>(&kProbeVariableGuid),
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(figures), &figures);
  return EFI_SUCCESS;
}
