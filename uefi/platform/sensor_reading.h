// The hardware-monitor driver's sensor readings: temperatures in tenths of a degree (member 0),
// voltages in millivolts (member 1) and fan speeds in RPM (member 2), each by sensor id.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID SENSOR_READING_PROTOCOL_GUID = {
    0x4F52A445, 0x7682, 0x45AB, {0xCE, 0xB2, 0x15, 0x2E, 0x0C, 0x2D, 0xB4, 0xE6}};

enum SensorId : UINT32 {
  kSensorCpuTemperature = 2353,
  kSensorBoardTemperature = 2355,
  kSensorCpuFan = 2357,
  kSensorChassisFan = 2359,
  kSensorCoreVoltage = 2361,
  kSensor3V3 = 2363,
  kSensor5V = 2365,
  kSensor12V = 2367,
};

struct SENSOR_READING_PROTOCOL {
  INT32(EFIAPI* ReadTemperature)(UINT32 sensor);
  INT32(EFIAPI* ReadVoltage)(UINT32 sensor);
  INT32(EFIAPI* ReadFanSpeed)(UINT32 sensor);
};
