// Live values next to the setup pages' memory-timing and voltage questions: the memory
// controller's timing registers of each channel, read as the page is drawn, and the voltage
// regulators' readings.
#include <cstring>

#include "boot/platform_hooks/platform_hooks.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "gui/pages/board_info/board_info.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/platform/voltage_reading.h"

UINT8 gDramChannelAPresent = 0;
UINT8 gDramChannelBPresent = 0;

namespace {

enum PlatformVariant : UINT8 { kVariantDct = 1, kVariantUmc = 2, kVariantUmcSwapped = 3 };

// The memory controller's configuration space in the memory-mapped PCI window.
constexpr UINT64 kDctWindow = 0xF8000000;
constexpr UINT64 kDctChannelSelect = 0xF80C110C;
constexpr UINT32 kDctChannelBits = 0x7;
constexpr UINT32 kDctChannelOne = 0x1;
constexpr UINT64 kDctPresence[] = {0xF80C2040, 0xF80C2048};
constexpr UINT64 kDctPhyIndex = 0xF80C2098;
constexpr UINT64 kDctPhyData = 0xF80C209C;
constexpr UINT32 kDctPhyReady = 1u << 31;
// The phy answers within microseconds; a controller that never does is not waited for.
constexpr UINT32 kDctPhyPolls = 10000;

// The system-management index/data pair of the newer controllers, and their channel blocks.
constexpr UINT64 kSmnIndex = 0xF80000B8;
constexpr UINT64 kSmnData = 0xF80000BC;
constexpr UINT32 kUmcBlocks[] = {0x50000, 0x150000};
constexpr UINT32 kUmcPresenceOffset = 0x200;
constexpr UINT32 kUmcPresenceBits = 0x7F;

constexpr UINT32 kWholeRegister = 0xFFFFFFFF;  // shift: a register that holds both channels

struct DRAM_TIMING_ROW {
  UINT16 QuestionId;
  UINT16 Reserved;
  UINT32 Register;
  UINT32 Mask;
  UINT32 Shift;
};

// Timings of the first controller generation, by offset in its configuration space.
constexpr UINT16 kQuestionCommandRate = 0x7EB;
constexpr UINT16 kQuestionRefreshBoth = 0x7C9;
constexpr UINT16 kQuestionTurnaroundBoth = 0x867;
constexpr DRAM_TIMING_ROW kDctTimings[] = {
    {0x7BD, 0, 0xC2200, 31, 0},
    {0x7BF, 0, 0xC2200, 63, 8},
    {0x7C1, 0, 0xC2200, 31, 16},
    {0x7C3, 0, 0xC2200, 63, 24},
    {0x7C5, 0, 0xC2204, 31, 0},
    {0x7C7, 0, 0xC2204, 31, 8},
    {kQuestionRefreshBoth, 0, 0xC22A0, 0x7FF, kWholeRegister},
    {kQuestionCommandRate, 0, 0xC2094, 1, 20},
    {kQuestionTurnaroundBoth, 0, 0xC2228, 255, kWholeRegister},
};

// Drive strengths of the first generation, read through the phy's index/data pair.
constexpr DRAM_TIMING_ROW kDctImpedances[] = {
    {0x7ED, 0, 0x3041, 63, 0},   {0x7EE, 0, 0x209041, 63, 0}, {0x7EF, 0, 0x4041, 63, 0},  {0x7F0, 0, 0x102041, 63, 0},
    {0x7F1, 0, 0x10041, 127, 0}, {0x7F2, 0, 0x18041, 127, 0}, {0x7F3, 0, 0x1B04D, 15, 0},
};

// Timings of the newer generations, by offset in a channel's block.
constexpr DRAM_TIMING_ROW kUmcTimings[] = {
    {0x7BD, 0, 0x204, 63, 0},     {0x7BF, 0, 0x204, 63, 8}, {0x7C1, 0, 0x204, 63, 16},
    {0x7C3, 0, 0x204, 127, 24},   {0x7C5, 0, 0x208, 63, 0}, {0x7C7, 0, 0x208, 63, 8},
    {0x7C9, 0, 0x260, 0xFFFF, 0}, {0x7EB, 0, 0x200, 1, 10}, {0x867, 0, 0x254, 63, 0},
};

struct VOLTAGE_ITEM_RECORD {
  UINT16 QuestionId;
  UINT8 Rail;  // index into VOLTAGE_READING_PROTOCOL_GUIDS
};
constexpr VOLTAGE_ITEM_RECORD kVoltageItems[] = {
    {0x716, 1}, {0x730, 2}, {0x779, 0}, {0x77C, 3}, {0x77F, 4},
    {0x782, 5}, {0x782, 5}, {0x786, 6}, {0x78E, 7}, {0x790, 8},
};

template <typename Row, UINTN N>
const Row* FindRow(const Row (&rows)[N], UINT16 questionId) {
  for (const Row& row : rows)
    if (row.QuestionId == questionId) return &row;
  return nullptr;
}

UINT8 PlatformVariantNow() {
  UINT8 variant = 0;
  UINT8 flag = 0;
  return ReadPlatformStatusByte(&variant, &flag) == EFI_SUCCESS ? variant : 0;
}

void SelectDctChannel(UINT32 channel) {
  const UINT32 value = MmioRead32(kDctChannelSelect) & ~kDctChannelBits;
  MmioWrite32(kDctChannelSelect, channel ? value | kDctChannelOne : value);
}

bool DctChannelPresent(UINT32 channel) {
  SelectDctChannel(channel);
  return MmioRead32(kDctPresence[0]) != 0 || MmioRead32(kDctPresence[1]) != 0;
}

UINT32 SmnRead(UINT32 index) {
  MmioWrite32(kSmnIndex, index);
  return MmioRead32(kSmnData);
}

UINT8 ChannelPresent(UINT8 kind) { return kind == kMonitorChannelA ? gDramChannelAPresent : gDramChannelBPresent; }

// Variant 2 keeps channel A in the upper block; variant 3 in the lower.
UINT32 UmcBlock(UINT8 variant, UINT8 kind) {
  const bool upper = (variant == kVariantUmc) == (kind == kMonitorChannelA);
  return kUmcBlocks[upper ? 1 : 0];
}

// The value of a first-generation timing; false when the id is not one of its timings.
bool ReadDctTiming(UINT16 questionId, UINT8 kind, UINT32* value) {
  const DRAM_TIMING_ROW* row = FindRow(kDctTimings, questionId);
  if (!row) return false;
  *value = 0;
  if (ChannelPresent(kind)) {
    SelectDctChannel(kind);
    UINT32 shift = row->Shift;
    if (questionId == kQuestionRefreshBoth) shift = kind ? 16 : 0;
    if (questionId == kQuestionTurnaroundBoth) shift = kind ? 8 : 0;
    *value = (MmioRead32(kDctWindow + row->Register) >> shift) & row->Mask;
  }
  if (questionId == kQuestionCommandRate) *value += 1;
  return true;
}

bool WaitForPhy() {
  for (UINT32 poll = 0; poll < kDctPhyPolls; ++poll) {
    if (MmioRead32(kDctPhyIndex) & kDctPhyReady) return true;
    CpuPause();
  }
  return false;
}

struct IMPEDANCE_TEXT {
  UINT32 Value;
  const CHAR16* Text;
};
constexpr IMPEDANCE_TEXT kDriveStrengths[] = {{0, u"    0"},  {1, u"  120"},  {3, u"   60"}, {7, u"   40"},
                                              {15, u"   30"}, {31, u"   24"}, {63, u"   20"}};
constexpr IMPEDANCE_TEXT kTerminations[] = {{0, u"    0"},   {1, u"  480"},   {4, u"  240"},   {5, u"  160"},
                                            {12, u"  120"},  {13, u"   96"},  {15, u"   80"},  {21, u"   68"},
                                            {48, u"   60"},  {49, u" 53.3"},  {52, u"   48"},  {53, u" 43.6"},
                                            {112, u"   40"}, {113, u" 36.9"}, {116, u" 34.3"}, {117, u"   32"},
                                            {124, u"   30"}, {125, u" 28.2"}, {127, u" 26.7"}};

template <UINTN N>
const CHAR16* ImpedanceText(const IMPEDANCE_TEXT (&table)[N], UINT32 value) {
  for (const IMPEDANCE_TEXT& entry : table)
    if (entry.Value == value) return entry.Text;
  return u"    0";
}

void WriteDctImpedanceText(UINT16 questionId, UINT8 kind, CHAR16* text) {
  const DRAM_TIMING_ROW* row = FindRow(kDctImpedances, questionId);
  if (!row) {
    WideSPrint(text, kBoardTextSize, u"xxxxx");
    return;
  }
  UINT32 value = 0;
  if (ChannelPresent(kind)) {
    SelectDctChannel(kind);
    MmioWrite32(kDctPhyIndex, row->Register);
    if (WaitForPhy()) value = (MmioRead32(kDctPhyData) >> row->Shift) & row->Mask;
  }
  constexpr UINT16 kFirstTermination = 0x7F1;
  WideSPrint(
      text, kBoardTextSize, u"%s",
      questionId < kFirstTermination ? ImpedanceText(kDriveStrengths, value) : ImpedanceText(kTerminations, value));
}

void WriteTimingText(UINT16 questionId, UINT8 kind, CHAR16* text) {
  const UINT8 variant = PlatformVariantNow();
  UINT32 value = 0;
  if (variant == kVariantDct) {
    if (!ReadDctTiming(questionId, kind, &value)) {
      WriteDctImpedanceText(questionId, kind, text);
      return;
    }
    if (!ChannelPresent(kind)) return;
  } else if (variant == kVariantUmc || variant == kVariantUmcSwapped) {
    const DRAM_TIMING_ROW* row = FindRow(kUmcTimings, questionId);
    if (!row || !ChannelPresent(kind)) return;
    value = (SmnRead(row->Register + UmcBlock(variant, kind)) >> row->Shift) & row->Mask;
  } else {
    return;
  }
  WideSPrint(text, kBoardTextSize, u"%5d", static_cast<INT32>(value));
}

void WriteVoltageText(UINT16 questionId, CHAR16* text) {
  const VOLTAGE_ITEM_RECORD* record = FindRow(kVoltageItems, questionId);
  void* interface = nullptr;
  UINT64 mv = 0;
  if (record && gBS->LocateProtocol(&VOLTAGE_READING_PROTOCOL_GUIDS[record->Rail], nullptr, &interface) == EFI_SUCCESS)
    static_cast<VOLTAGE_READING_PROTOCOL*>(interface)->ReadMillivolts(&mv);
  const auto volts = static_cast<INT32>(mv / 1000);
  const auto rest = static_cast<INT32>(mv % 1000);
  if (mv == 0)
    WideSPrint(text, kBoardTextSize, u"0.000V");
  else if (rest < 10)
    WideSPrint(text, kBoardTextSize, u"%d.00%1dV", volts, rest);
  else if (rest < 100)
    WideSPrint(text, kBoardTextSize, u"%d.0%2dV", volts, rest);
  else
    WideSPrint(text, kBoardTextSize, u"%d.%3dV", volts, rest);
}

}  // namespace

BOOLEAN BoardFindMonitorItem(UINT16 questionId, UINT8* kind) {
  const UINT8 variant = PlatformVariantNow();
  bool found = false;
  if (variant == kVariantDct) {
    gDramChannelAPresent = DctChannelPresent(0);
    gDramChannelBPresent = DctChannelPresent(1);
    found = FindRow(kDctTimings, questionId) || FindRow(kDctImpedances, questionId);
  } else if (variant == kVariantUmc || variant == kVariantUmcSwapped) {
    const bool lower = (SmnRead(kUmcBlocks[0] + kUmcPresenceOffset) & kUmcPresenceBits) != 0;
    const bool upper = (SmnRead(kUmcBlocks[1] + kUmcPresenceOffset) & kUmcPresenceBits) != 0;
    gDramChannelBPresent = variant == kVariantUmc ? lower : upper;
    gDramChannelAPresent = variant == kVariantUmc ? upper : lower;
    found = FindRow(kUmcTimings, questionId) != nullptr;
  }
  if (found) {
    *kind = kMonitorChannelB;
    return TRUE;
  }
  if (FindRow(kVoltageItems, questionId)) {
    *kind = kMonitorVoltage;
    return TRUE;
  }
  return FALSE;
}

void BoardGetMonitorItemText(UINT16 questionId, UINT8 kind, CHAR16** text) {
  FreePoolAndClear(text);
  CHAR16* made = static_cast<CHAR16*>(PoolAllocZeroed(kBoardTextSize));
  if (!made) return;
  *text = made;
  if (kind == kMonitorChannelA || kind == kMonitorChannelB)
    WriteTimingText(questionId, kind, made);
  else if (kind == kMonitorZero)
    WideSPrint(made, kBoardTextSize, u"%3d", 0);
  else if (kind == kMonitorVoltage)
    WriteVoltageText(questionId, made);
}
