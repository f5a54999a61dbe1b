// Board facts for the dashboard, the Advanced Mode panels, the fan page and the live
// memory-timing values: numbers read from the platform's protocols, the memory controller's
// registers and the setup variables, and display texts made of them.
//
// Every text a provider makes is a new pool buffer of kBoardTextSize bytes that belongs to the
// caller. Texts may carry the colour escapes below in front of a part.
#pragma once

#include "uefi/base.h"

constexpr UINTN kBoardTextSize = 162;  // 81 UTF-16 characters
constexpr UINTN kBoardTextChars = kBoardTextSize / sizeof(CHAR16);
constexpr const CHAR16 kLabelColour[] = u"\x1b[;37;m";
constexpr const CHAR16 kValueColour[] = u"\x1b[;45;m";
constexpr const CHAR16 kWarningColour[] = u"\x1b[;42;m";

// Keys of BoardGetInfoValue.
enum BoardValueKey : INT32 {
  kValueCpuClock = 0,
  kValueApuClock = 1,  // tenths of a MHz
  kValueCpuRatio = 2,  // thousandths
  kValueCoreVoltage = 3,
  kValueCpuTemperature = 4,
  kValueBoardTemperature = 5,
  kValueMemoryClock = 7,
  kValueMemoryVoltage = 8,
  kValueMemorySize = 10,
  kValue12V = 11,
  kValue5V = 12,
  kValue3V3 = 13,
  kValueCpuFan = 14,
  kValueChassisFan = 15,
  kValueLastFan = 19,
};

// Keys of BoardGetInfoText.
enum BoardTextKey : INT32 {
  kTextBoardLine = 0,
  kTextCpuName = 1,
  kTextCpuClock = 2,
  kTextApuClock = 3,
  kTextCpuRatio = 4,
  kTextCoreVoltage = 5,
  kTextCpuTemperature = 6,
  kTextBoardTemperature = 7,
  kTextMemory = 8,
  kTextMemoryClock = 9,
  kTextMemoryVoltage = 10,
  kTextUnusedVoltage = 11,
  kTextMemorySize = 12,
  kText3V3 = 13,
  kText5V = 14,
  kText12V = 15,
  kTextCpuFan = 16,
  kTextChassisFan = 17,
  kTextLastFan = 21,
};

// Kinds of a live monitor item.
enum MonitorItemKind : UINT8 {
  kMonitorChannelA = 0,
  kMonitorChannelB = 1,  // BoardFindMonitorItem's answer for a timing: one item per channel
  kMonitorZero = 4,
  kMonitorVoltage = 255,
};

struct BOARD_INFO_PROVIDERS {
  UINT64 CpuItemCount;
  UINT64 MemoryItemCount;
  UINT64 VoltageItemCount;
  EFI_STATUS (*GetInfoValue)(INT32 key, UINT64* value);
  UINT64 FanCount;  // the fan settings loader sets it again
  UINT64 DimmSlotCount;
  void (*GetDimmText)(UINT8 slot, CHAR16** text);
  EFI_STATUS (*GetInfoText)(INT32 key, CHAR16** text, UINT64* raw);
  UINT64 FanRowCount;
  EFI_STATUS (*GetPerformanceMode)(UINT8* mode, UINT8* count);
  EFI_STATUS (*SetPerformanceMode)(UINT8 mode);
  UINT64 StoragePortCount;
  EFI_STATUS (*GetStorageDeviceText)(UINT8 index, UINT64* text);
  UINT64 ExtraPageFlag;  // the dashboard asks the query only when this is set
  BOOLEAN (*ExtraPageQuery)();
  void (*ExtraPageAction)(UINT8);
  BOOLEAN (*FindMonitorItem)(UINT16 questionId, UINT8* kind);
  void (*GetMonitorItemText)(UINT16 questionId, UINT8 kind, CHAR16** text);
};

extern BOARD_INFO_PROVIDERS gBoardInfo;

EFI_STATUS BoardGetInfoValue(INT32 key, UINT64* value);
// Frees *text and stores a new one; leaves it as it was when Setup or Aerio cannot be read.
// raw is written for the fan keys only.
EFI_STATUS BoardGetInfoText(INT32 key, CHAR16** text, UINT64* raw);
// Does nothing when *text is already set.
void BoardGetDimmText(UINT8 slot, CHAR16** text);
// The address of the port's display text (no copy); EFI_INVALID_PARAMETER past the last port.
EFI_STATUS BoardGetStorageDeviceText(UINT8 index, UINT64* text);
EFI_STATUS BoardGetPerformanceMode(UINT8* mode, UINT8* count);
EFI_STATUS BoardSetPerformanceMode(UINT8 mode);
BOOLEAN BoardFindMonitorItem(UINT16 questionId, UINT8* kind);
void BoardGetMonitorItemText(UINT16 questionId, UINT8 kind, CHAR16** text);

void BoardInfoInit();
void BoardBuildStoragePortList();
void BoardCheckOcSettings();
void BoardRememberOcSettings();
void BoardApplyPerformanceMode();
BOOLEAN BoardSetupByte437IsZero();

// Remembered overclocking state: 0xFF until first set.
extern UINT8 gOcSavedByte13;
extern UINT8 gOcSavedByte8;
extern UINT8 gSavedPerformanceMode;
