/*
 * Checks the board information texts against services whose readings each test sets. The service
 * functions read the globals gRead and gCpu when they are called, so a test changes a value and
 * then asks for the text again. The tests also cover the performance mode and the overclocking
 * bytes tied to it, the memory timings read from simulated registers, and the storage ports
 * described from identify data. A test calls InstallServices itself when it wants the services;
 * without that call it sees the fallback texts.
 */
#include "gui/pages/board_info/board_info.h"

#include <gtest/gtest.h>

#include <string>

#include "board/standins/platform_peers.h"
#include "core/variables/defaults.h"
#include "gui/pages/board_info/storage_ports.h"
#include "tests/host/gui/pages/fan_fixture.h"
#include "uefi/platform/cpu_info.h"
#include "uefi/platform/cpu_name.h"
#include "uefi/platform/memory_info.h"
#include "uefi/platform/sensor_reading.h"
#include "uefi/platform/voltage_reading.h"

namespace {

// Readings of the platform's services, as each case sets them.
struct Readings {
  // Temperatures are in tenths of a degree and voltages in millivolts. Assigning {} brings back
  // these defaults, and they lie within limits, so a case shows a warning only for the value it
  // changes.
  INT32 CpuTenths = 450, BoardTenths = 300, CoreMv = 1250, Rail12 = 12000, Rail5 = 5000, Rail3V3 = 3300;
  INT32 CpuFan = 1500, ChassisFan = 900;
  UINT64 MemoryMv = 1200;
  const char* Name = "Test Processor";
} gRead;

INT32 EFIAPI Temperature(UINT32 id) { return id == kSensorCpuTemperature ? gRead.CpuTenths : gRead.BoardTenths; }
// An id that is none of the first three gets the 3.3 V reading, so a request for a wrong sensor
// shows up as a wrong value and not as an error.
INT32 EFIAPI Voltage(UINT32 id) {
  return id == kSensorCoreVoltage ? gRead.CoreMv
         : id == kSensor12V       ? gRead.Rail12
         : id == kSensor5V        ? gRead.Rail5
                                  : gRead.Rail3V3;
}
INT32 EFIAPI Fan(UINT32 id) {
  return id == kSensorCpuFan ? gRead.CpuFan : id == kSensorChassisFan ? gRead.ChassisFan : 0;
}
SENSOR_READING_PROTOCOL gSensors = {Temperature, Voltage, Fan};
// The units differ by field: 3600 is shown as "3600 MHz" but 12005 as "1200.5 MHz". The last two
// appear together as "16384 MB (DDR4 3200MHz)".
CPU_INFO_PROTOCOL gCpu = {3600, 12005, 36000, 3200, 16384};
CPU_NAME_RECORD gNameRecord = {};
// Hands out the one global record and fills in the name at each call, so a test can change
// gRead.Name after the service is installed.
EFI_STATUS EFIAPI Name(CPU_NAME_PROTOCOL*, UINT32, CPU_NAME_RECORD** record) {
  gNameRecord.Name = gRead.Name;
  *record = &gNameRecord;
  return EFI_SUCCESS;
}
CPU_NAME_PROTOCOL gName = {Name};
// Only slot 0 holds a module. The record is cleared first because copy adds no terminator after
// the 11 characters of the name.
EFI_STATUS EFIAPI Memory(UINT8 slot, MEMORY_MODULE_INFO* info) {
  if (slot != 0) return EFI_NOT_FOUND;
  *info = {};
  std::u16string(u"DDR4 Module").copy(info->Text, 11);
  info->SizeMb = 8192;
  info->SpeedMhz = 3200;
  return EFI_SUCCESS;
}
MEMORY_INFO_PROTOCOL gMemory = {Memory};
EFI_STATUS EFIAPI MemoryRail(UINT64* mv) {
  *mv = gRead.MemoryMv;
  return EFI_SUCCESS;
}
VOLTAGE_READING_PROTOCOL gMemoryRail = {MemoryRail};

class BoardInfo : public FanFixture {
 protected:
  // Kept out of the set-up on purpose of the fallback test, which needs the services to be absent.
  // Each one gets a new handle of its own.
  void InstallServices() {
    Install(SENSOR_READING_PROTOCOL_GUID, &gSensors);
    Install(CPU_INFO_PROTOCOL_GUID, &gCpu);
    Install(CPU_NAME_PROTOCOL_GUID, &gName);
    Install(MEMORY_INFO_PROTOCOL_GUID, &gMemory);
    Install(HWM_READING_PROTOCOL_GUID, &gMemoryRail);
  }
  static void Install(const EFI_GUID& guid, void* interface) {
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(gBS->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, interface), EFI_SUCCESS);
  }
  // Starts from a null text, so "<null>" means that the key wrote nothing. The text belongs to the
  // caller and is freed here after the copy.
  static std::u16string Text(INT32 key, UINT64* raw = nullptr) {
    CHAR16* text = nullptr;
    BoardGetInfoText(key, &text, raw);
    std::u16string result = text ? std::u16string(text) : u"<null>";
    FreePool(text);
    return result;
  }
};

const std::u16string kWarn = u"\x1b[;42;m";

// The limits are tested on both sides: 1630 mV is still normal and 1631 warns, 84.9 degrees is cut
// to 84 and 85.0 warns, 3.3 V is normal from 2970 to 3630. A ratio drops its trailing zeros but
// keeps inner ones: 3250 gives 3.25 and 1050 gives 1.05.
TEST_F(BoardInfo, TextsFormatTheReadingsAndFlagValuesOutOfRange) {
  InstallServices();
  struct Case {
    INT32 Key;
    void (*Set)();
    std::u16string Expected;
  } const cases[] = {
      {kTextBoardLine, [] {}, u"Sable T9M-K    BIOS Ver. 4023"},
      {kTextCpuClock, [] {}, u"3600 MHz"},
      {kTextApuClock, [] {}, u"1200.5 MHz"},
      {kTextCpuRatio, [] { gCpu.RatioThousandths = 3000; }, u"3x"},
      {kTextCpuRatio, [] { gCpu.RatioThousandths = 3250; }, u"3.25x"},
      {kTextCpuRatio, [] { gCpu.RatioThousandths = 1125; }, u"1.125x"},
      {kTextCpuRatio, [] { gCpu.RatioThousandths = 1050; }, u"1.05x"},
      {kTextCoreVoltage, [] { gRead.CoreMv = 1630; }, u"1.630 V"},
      {kTextCoreVoltage, [] { gRead.CoreMv = 1631; }, kWarn + u"1.631 V"},
      {kTextCpuTemperature, [] { gRead.CpuTenths = 849; }, u"84\u00B0C"},
      {kTextCpuTemperature, [] { gRead.CpuTenths = 850; }, kWarn + u"85\u00B0C"},
      {kTextBoardTemperature, [] { gRead.BoardTenths = -55; }, u"-5\u00B0C"},
      {kTextBoardTemperature, [] { gRead.BoardTenths = 600; }, kWarn + u"60\u00B0C"},
      {kTextMemory, [] {}, u"16384 MB (DDR4 3200MHz)"},
      {kTextMemoryVoltage, [] { gRead.MemoryMv = 2001; }, kWarn + u"2.001 V"},
      {kTextUnusedVoltage, [] {}, u"0.000 V"},
      {kText3V3, [] { gRead.Rail3V3 = 2969; }, kWarn + u"2.969 V"},
      {kText3V3, [] { gRead.Rail3V3 = 2970; }, u"2.970 V"},
      {kText3V3, [] { gRead.Rail3V3 = 3630; }, u"3.630 V"},
      {kText3V3, [] { gRead.Rail3V3 = 3631; }, kWarn + u"3.631 V"},
      {kText3V3, [] { gRead.Rail3V3 = -1; }, kWarn + u"4294967.295 V"},  // unsigned: far out of range
      {kText12V, [] { gRead.Rail12 = 13201; }, kWarn + u"13.201 V"},
      {kText5V, [] { gRead.Rail5 = 4500; }, u"4.500 V"},
      {18, [] {}, u"<null>"},
      {22, [] {}, u"<null>"},
  };
  for (const Case& c : cases) {
    // Both sources go back to their defaults before each case, because Set changes one value and
    // the next case must not inherit it.
    gRead = {};
    gCpu = {3600, 12005, 36000, 3200, 16384};
    c.Set();
    EXPECT_EQ(Text(c.Key), c.Expected) << "key " << c.Key;
  }
}

// The limit is (byte + 1) * 100 RPM: byte 5 gives 600, so 600 warns and 601 does not, and byte 9
// gives 1000. Byte 0 gives 100 and is the exception, as 50 RPM passes without a warning.
TEST_F(BoardInfo, FanTextsWarnAtOrBelowTheLowerLimit) {
  InstallServices();
  struct Case {
    INT32 Key;
    UINT8 LimitByte;
    INT32 Rpm;
    std::u16string Expected;
  } const cases[] = {
      {kTextCpuFan, 0, 50, u"50 RPM"},  // a limit of 100 RPM never warns
      {kTextCpuFan, 5, 600, kWarn + u"600 RPM"}, {kTextCpuFan, 5, 601, u"601 RPM"},
      {kTextCpuFan, 5, 0, u"\x1b[;37;mN/A"},     {kTextChassisFan, 9, 1000, kWarn + u"1000 RPM"},
  };
  for (const Case& c : cases) {
    Aerio()[c.Key == kTextCpuFan ? 4 : 22] = c.LimitByte;
    gRead.CpuFan = gRead.ChassisFan = c.Rpm;
    UINT64 raw = 0;
    EXPECT_EQ(Text(c.Key, &raw), c.Expected);
    // The raw number is handed out next to the text, and it is 0 where the text says "N/A".
    EXPECT_EQ(raw, static_cast<UINT64>(c.Rpm));
  }
}

TEST_F(BoardInfo, WithoutTheirSourcesTextsStayOrFallBack) {
  // No services: values are 0 and the name is a space.
  EXPECT_EQ(Text(kTextCpuName), u" ");
  EXPECT_EQ(Text(kTextCpuClock), u"0 MHz");
  EXPECT_EQ(Text(kTextCpuFan), u"\x1b[;37;mN/A");
  CHAR16* dimm = nullptr;
  BoardGetDimmText(1, &dimm);
  // Without the memory service the label stands alone. "N/A" appears when the service is there and
  // reports an empty slot, as DimmTextsNameTheModuleOrSayNone shows.
  EXPECT_EQ(std::u16string(dimm), u"\x1b[;37;mDIMM_A2: \x1b[;45;m");
  FreePool(dimm);

  // Without Aerio the caller's text is left as it was.
  Cache(kAerio, std::vector<UINT8>(10, 0));
  auto* kept = static_cast<CHAR16*>(PoolDuplicate(u"old", 8));
  CHAR16* text = kept;
  BoardGetInfoText(kTextCpuClock, &text, nullptr);
  EXPECT_EQ(text, kept);
  FreePool(kept);
}

TEST_F(BoardInfo, LongProcessorNamesBreakAtTheLastSpaceOfTheFirstLine) {
  InstallServices();
  gRead.Name = "Forty Eight Character Processor Name Example 8C";  // 47 characters
  // The space after 44 characters is too far along for the first line, so the one before it, after
  // 36 characters, is replaced by the line break.
  EXPECT_EQ(Text(kTextCpuName), u"Forty Eight Character Processor Name\nExample 8C");
  gRead.Name = "Short Name";
  EXPECT_EQ(Text(kTextCpuName), u"Short Name");
}

TEST_F(BoardInfo, DimmTextsNameTheModuleOrSayNone) {
  InstallServices();
  CHAR16* first = nullptr;
  CHAR16* second = nullptr;
  BoardGetDimmText(0, &first);
  BoardGetDimmText(1, &second);
  EXPECT_EQ(std::u16string(first), u"\x1b[;37;mDIMM_A1: \x1b[;45;mDDR4 Module 8192MB 3200MHz");
  EXPECT_EQ(std::u16string(second), u"\x1b[;37;mDIMM_A2: \x1b[;45;mN/A");
  // Asking again with a text already in place gives back the same buffer, so a single FreePool
  // releases it.
  CHAR16* kept = first;
  BoardGetDimmText(0, &first);
  EXPECT_EQ(first, kept);
  FreePool(first);
  FreePool(second);
}

TEST_F(BoardInfo, PerformanceModeChangesOnlyWhenItDiffers) {
  SetupBytes()[436] = 1;
  gResetRequired = 0;
  // Byte 436 of Setup holds the mode and already is 1, so nothing changes and no reset is asked
  // for. Setting 2 does change it.
  EXPECT_EQ(BoardSetPerformanceMode(1), EFI_SUCCESS);
  EXPECT_EQ(gResetRequired, 0);
  EXPECT_EQ(BoardSetPerformanceMode(2), EFI_SUCCESS);
  EXPECT_EQ(gResetRequired, 1);
  UINT8 mode = 0, count = 0;
  EXPECT_EQ(BoardGetPerformanceMode(&mode, &count), EFI_SUCCESS);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(count, 4);
  Cache(kSetup, std::vector<UINT8>(100, 0));  // too short to hold the mode
  EXPECT_EQ(BoardGetPerformanceMode(&mode, &count), EFI_NOT_FOUND);
}

TEST_F(BoardInfo, PerformanceModesSetTheOverclockingBytesAndNoticeChangesBehindThem) {
  struct Case {
    UINT8 Mode, Byte13, Byte8;
  } const cases[] = {{0, 1, 0}, {1, 0, 0}, {2, 0, 1}};
  // Starts from a mode that is none of the three cases, so each call is a real change and writes
  // the overclocking bytes.
  SetupBytes()[436] = 3;
  for (const Case& c : cases) {
    ASSERT_EQ(BoardSetPerformanceMode(c.Mode), EFI_SUCCESS);
    EXPECT_EQ(OcStore()[13], c.Byte13);
    EXPECT_EQ(OcStore()[8], c.Byte8);
    EXPECT_EQ(gOcSavedByte13, c.Byte13);
    EXPECT_EQ(gOcSavedByte8, c.Byte8);
  }
  // The bytes still match the saved copies, so this check leaves mode 2 alone. Once byte 8 differs
  // from its copy, the next check turns the mode into 3.
  BoardCheckOcSettings();
  EXPECT_EQ(SetupBytes()[436], 2);
  OcStore()[8] = 0;  // changed on an overclocking page
  BoardCheckOcSettings();
  EXPECT_EQ(SetupBytes()[436], 3);
  EXPECT_EQ(gSavedPerformanceMode, 3);
}

TEST_F(BoardInfo, TheFirstCheckOnlyRemembers) {
  SetupBytes()[436] = 1;
  // Mode 1 goes with 0 in byte 13, so the store disagrees with the mode from the start. The first
  // check has no saved copy to compare with and just takes one; the mode changes when the byte
  // moves away from that copy.
  OcStore()[13] = 1;
  BoardCheckOcSettings();
  EXPECT_EQ(SetupBytes()[436], 1);
  EXPECT_EQ(gOcSavedByte13, 1);
  OcStore()[13] = 0;
  BoardCheckOcSettings();
  EXPECT_EQ(SetupBytes()[436], 3);
}

TEST_F(BoardInfo, VoltageItemsReadTheirRail) {
  InstallServices();
  UINT8 kind = 0;
  ASSERT_TRUE(BoardFindMonitorItem(0x779, &kind));
  EXPECT_EQ(kind, kMonitorVoltage);
  EXPECT_FALSE(BoardFindMonitorItem(0x123, &kind));
  struct Case {
    UINT64 Mv;
    std::u16string Text;
  } const cases[] = {{0, u"0.000V"}, {1005, u"1.005V"}, {1050, u"1.050V"}, {1350, u"1.350V"}};
  // The millivolts are padded to three digits, so 1005 gives "1.005V" and not "1.5V". These texts
  // have no space before the unit, unlike those of BoardGetInfoText.
  for (const Case& c : cases) {
    gRead.MemoryMv = c.Mv;
    CHAR16* text = nullptr;
    BoardGetMonitorItemText(0x779, kMonitorVoltage, &text);
    EXPECT_EQ(std::u16string(text), c.Text);
    FreePool(text);
  }
  CHAR16* text = nullptr;
  BoardGetMonitorItemText(0x716, kMonitorVoltage, &text);  // that rail's service is missing
  EXPECT_EQ(std::u16string(text), u"0.000V");
  FreePool(text);
}

// The memory controller of the first generation, with both channels populated.
class DctTimings : public BoardInfo {
 protected:
  DctTimings() {
    InstallRegisterAccess();  // the board's platform status: the first generation
    auto& hw = platform_.Hardware();
    hw.SetMmio32(0xF80C2040, 1);
    // One register holds several timings: the lowest byte 0x11 is the 17 and the highest byte 0x16
    // the 22 expected below. In the next register 0x0118 is 280 and 0x0230 is 560.
    hw.SetMmio32(0xF8000000 + 0xC2200, 0x16001211);
    hw.SetMmio32(0xF8000000 + 0xC22A0, 0x02300118);
  }
  // Takes the kind from the test and does not look it up, so one id can be read for either
  // channel. The text must not be null, since the string is built from it unchecked.
  static std::u16string Item(UINT16 id, UINT8 kind) {
    CHAR16* text = nullptr;
    BoardGetMonitorItemText(id, kind, &text);
    std::u16string result(text);
    FreePool(text);
    return result;
  }
};

TEST_F(DctTimings, TimingsAreReadPerChannel) {
  UINT8 kind = 0;
  ASSERT_TRUE(BoardFindMonitorItem(0x7BD, &kind));
  EXPECT_EQ(kind, kMonitorChannelB);
  EXPECT_EQ(Item(0x7BD, kMonitorChannelA), u"   17");
  EXPECT_EQ(Item(0x7C3, kMonitorChannelA), u"   22");
  // The refresh register holds both channels: the low half for A, the high half for B.
  EXPECT_EQ(Item(0x7C9, kMonitorChannelA), u"  280");
  EXPECT_EQ(Item(0x7C9, kMonitorChannelB), u"  560");
  EXPECT_EQ(Item(0x7EB, kMonitorChannelA), u"    1");
  EXPECT_EQ(Item(0x7BD, 2), u"");
  EXPECT_EQ(Item(0x7BD, kMonitorZero), u"  0");
}

TEST_F(DctTimings, APhyThatNeverAnswersIsNotWaitedFor) {
  UINT8 kind = 0;
  ASSERT_TRUE(BoardFindMonitorItem(0x7ED, &kind));
  // Nothing sets the ready bit: the read gives up and shows no value.
  EXPECT_EQ(Item(0x7ED, kMonitorChannelA), u"    0");
  auto& hw = platform_.Hardware();
  // Plays the part of the hardware: writing an index to this register makes it read back with bit
  // 31 set, the ready bit that the read waits for. The value is then taken from 0xF80C209C.
  hw.OnMmioWrite(0xF80C2098,
                 [&hw](UINT64 index) { hw.SetMmio32(0xF80C2098, static_cast<UINT32>(index) | 0x80000000); });
  hw.SetMmio32(0xF80C209C, 31);
  EXPECT_EQ(Item(0x7ED, kMonitorChannelA), u"   24");
  hw.SetMmio32(0xF80C209C, 49);
  EXPECT_EQ(Item(0x7F1, kMonitorChannelA), u" 53.3");
}

TEST(StoragePorts, CapacityFromTheIdentifyData) {
  UINT16 identify[kIdentifyWords] = {};
  // Word 61 is the high half, so the count is 0x01000000. Setting bit 10 of word 83 below switches
  // to the 48-bit count in words 100 and up, and the old one is ignored.
  identify[60] = 0x0000, identify[61] = 0x0100;  // 28-bit: 16 Mi sectors of 512 bytes
  EXPECT_EQ(IdentifyCapacityBytes(identify), 0x1000000ull * 512);
  identify[83] = 1u << 10;
  identify[100] = 0x6000, identify[101] = 0x3A38;  // 48-bit count
  EXPECT_EQ(IdentifyCapacityBytes(identify), 0x3A386000ull * 512);
  // Word 106 counts when bit 14 is set and bit 15 clear, and bit 12 then says that word 117 gives
  // the sector size: 2048 words are 4096 bytes. With 0xD000 the size falls back to 512 although
  // word 117 is still filled in.
  identify[106] = 0x5000, identify[117] = 2048;  // 4K sectors: 2048 words each
  EXPECT_EQ(IdentifyCapacityBytes(identify), 0x3A386000ull * 4096);
  identify[106] = 0xD000;  // bit 15 set: the word is not valid
  EXPECT_EQ(IdentifyCapacityBytes(identify), 0x3A386000ull * 512);
}

TEST_F(BoardInfo, StoragePortsStartEmptyAndTakeTheirDrivesText) {
  BoardBuildStoragePortList();
  UINT64 address = 0;
  ASSERT_EQ(BoardGetStorageDeviceText(6, &address), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(reinterpret_cast<const CHAR16*>(address)), u"\x1b[;37;mM.2: \x1b[;45;mN/A");
  // Port 6 is the last one, so 7 is the first index to be refused.
  EXPECT_EQ(BoardGetStorageDeviceText(7, &address), EFI_INVALID_PARAMETER);

  UINT16 identify[kIdentifyWords] = {};
  // The model's words hold their first character in the high byte; spaces pad it.
  for (UINTN i = 0; i < 20; ++i) identify[27 + i] = 0x2020;
  identify[27] = 'D' << 8 | 'i', identify[28] = 's' << 8 | 'k';
  // The count is 0x0EE7A000 = 250060800 sectors, times 512 bytes. The text divides by 1000 three
  // times and not by 1024, which gives 128.0GB.
  identify[60] = 0xA000, identify[61] = 0x0EE7;  // 128031129600 bytes
  StoragePortDescribe(1, identify);
  BoardGetStorageDeviceText(1, &address);
  EXPECT_EQ(std::u16string(reinterpret_cast<const CHAR16*>(address)), u"\x1b[;37;mSATA6G_2: \x1b[;45;mDisk (128.0GB)");
  // Bit 15 of word 0 marks an ATAPI device. Its text ends in "ATAPI" in place of a size, even
  // though the sector count is still there.
  identify[0] = 0x8000;
  StoragePortDescribe(0, identify);
  BoardGetStorageDeviceText(0, &address);
  EXPECT_EQ(std::u16string(reinterpret_cast<const CHAR16*>(address)), u"\x1b[;37;mSATA6G_1: \x1b[;45;mDisk ATAPI");
  StoragePortDescribe(9, identify);  // past the list: skipped
}

}  // namespace
