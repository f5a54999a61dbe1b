#include "boot/options/boot_options.h"

#include <gtest/gtest.h>

#include <string>

#include "boot/options/key_options.h"
#include "core/post/boot_flow.h"
#include "core/support/device_path.h"
#include "runtime/efi_globals.h"
#include "tests/host/boot/options/boot_options_fixture.h"
#include "uefi/protocol/block_io.h"

namespace {

constexpr EFI_GUID kBootManagerVendor = {0xB4909CF3, 0x7B93, 0x4751, {0x9B, 0xD8, 0x5B, 0xA8, 0x22, 0x0B, 0x9B, 0xB2}};
constexpr EFI_GUID kBootNowCountVendor = {0x052E6EB0, 0xF240, 0x42C5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xC6, 0xB4}};

std::u16string Text(const CHAR16* text) { return text ? std::u16string(text) : u"(null)"; }

std::vector<UINT16> TableNumbers(const BOOT_OPTION_TABLE& table) {
  std::vector<UINT16> numbers;
  for (UINTN i = 0; i < table.Count; ++i) numbers.push_back(table.Options[i].OptionNumber);
  return numbers;
}

UINT16 StoredWord(Platform& platform, std::u16string_view name, const EFI_GUID& guid) {
  const auto variable = platform.Variables().Find(name, guid);
  UINT16 value = 0xDEAD;
  if (variable && variable->Data.size() == sizeof(value)) std::memcpy(&value, variable->Data.data(), sizeof(value));
  return value;
}

using BootOptionTable = BootOptionsTest;

TEST_F(BootOptionTable, ReadsEachWellFormedOptionOnce) {
  const std::vector<UINT8> optional = {0xA1, 0xB2, 0xC3};
  Option(u"Boot", 1, LoadOptionBytes(kActive, u"Disk", FilePath(), optional));
  Option(u"BOOT", 2, LoadOptionBytes(kInactive, u"Upper case", FilePath()));
  Boot(3, kActive, u"Also under another vendor");
  platform_.Variables().Preset(u"Boot0003", kOtherVendor, kStoredAttributes,
                               LoadOptionBytes(kActive, u"Not ours", FilePath()));
  platform_.Variables().Preset(u"Boot0004", kOtherVendor, kStoredAttributes,
                               LoadOptionBytes(kActive, u"Not ours either", FilePath()));
  Driver(0x00A0, kActive);
  // Malformed: a path that overruns the variable, a description without its terminator, a
  // path without an end node, a bad name and an end node longer than its 4 bytes.
  std::vector<UINT8> overrun = LoadOptionBytes(kActive, u"Overrun", FilePath());
  overrun[4] = 0x40;
  Option(u"Boot", 5, overrun);
  std::vector<UINT8> unterminated = {1, 0, 0, 0, 4, 0, 'A', 0, 'B', 0};
  Option(u"Boot", 6, unterminated);
  Option(u"Boot", 7, LoadOptionBytes(kActive, u"No end", {0x04, 0x04, 4, 0}));
  Option(u"Bootx", 8, LoadOptionBytes(kActive, u"Bad name", FilePath()));
  Option(u"Boot", 9, LoadOptionBytes(kActive, u"Long end node", {0x7F, 0xFF, 8, 0, 0, 0, 0, 0}));

  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(TableNumbers(gBootOptionTable), (std::vector<UINT16>{1, 2, 3}));
  EXPECT_EQ(TableNumbers(gDriverOptionTable), (std::vector<UINT16>{0x00A0}));
  const BOOT_OPTION* first = BootOptionFind(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Attributes, kActive);
  EXPECT_EQ(Text(first->Description), u"Disk");
  EXPECT_EQ(DevicePathSize(first->FilePath), FilePath().size());
  ASSERT_EQ(first->OptionalDataSize, optional.size());
  EXPECT_EQ(std::memcmp(first->OptionalData, optional.data(), optional.size()), 0);
  EXPECT_EQ(BootOptionFind(2)->OptionalData, nullptr);
  EXPECT_EQ(Text(BootOptionFind(3)->Description), u"Also under another vendor");
  EXPECT_EQ(BootOptionFind(9), nullptr);
  EXPECT_EQ(BootOptionFind(8), nullptr);
  EXPECT_EQ(DriverOptionFind(1), nullptr);
}

TEST_F(BootOptionTable, DisabledValueIsTheHighestUnusedNumber) {
  const struct {
    std::vector<UINT16> options;
    UINT16 disabled;
  } cases[] = {{{}, 0xFFFF}, {{1, 2}, 0xFFFF}, {{0xFFFF, 0xFFFE}, 0xFFFD}, {{0xFFFE, 0xFFFF, 0xFFFC}, 0xFFFD}};
  for (const auto& c : cases) {
    for (const UINT16 number : c.options) Boot(number, kActive);
    for (const UINT16 number : c.options) Driver(number, kActive);
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    EXPECT_EQ(gBootDisabledValue, c.disabled) << c.options.size();
    EXPECT_EQ(gDriverDisabledValue, c.disabled) << c.options.size();
    for (const UINT16 number : c.options) {
      platform_.Variables().Erase(OptionName(u"Boot", number), EFI_GLOBAL_VARIABLE_GUID);
      platform_.Variables().Erase(OptionName(u"Driver", number), EFI_GLOBAL_VARIABLE_GUID);
    }
  }
}

TEST_F(BootOptionTable, RepairsTheOrdersAgainstTheOptionsThatExist) {
  Boot(1, kActive);
  Boot(3, kInactive);
  Boot(5, kActive);
  Boot(7, kActive | kHidden);
  Boot(8, kActive);
  StoredOrder(u"BootOrder", {3, 1, 9, 1, 8});
  Driver(2, kInactive);
  Driver(4, kActive);

  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);

  // Kept from the stored order: 1 and 8; then the other active ones, then the inactive one,
  // and the hidden option sunk to the end.
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{1, 8, 5, 3, 7}));
  EXPECT_EQ(Order(u"DriverOrder"), (std::vector<UINT16>{4, 2}));
  EXPECT_EQ(StoredWord(platform_, u"BootManager", kBootManagerVendor), 5);
  EXPECT_EQ(StoredWord(platform_, u"BootNowCount", kBootNowCountVendor), 5);
  // The cache follows what was written.
  ASSERT_EQ(gVarCache[VAR_INDEX_BOOT_ORDER].Size, 10u);
  EXPECT_EQ(std::memcmp(gVarCache[VAR_INDEX_BOOT_ORDER].Buffer, OrderBytes({1, 8, 5, 3, 7}).data(), 10), 0);
  EXPECT_EQ(gVarCache[VAR_INDEX_DRIVER_ORDER].Size, 4u);
}

TEST_F(BootOptionTable, BootFlowSevenReadsOnlyTheFirstBootOrderOption) {
  Boot(1, kActive);
  Boot(2, kActive);
  StoredOrder(u"BootOrder", {2, 1, 7});
  CachedOrder(VAR_INDEX_BOOT_ORDER, {2, 1, 7});
  platform_.Variables().PresetValue(u"BootFlow", BOOT_FLOW_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                    BootFlow::EndAfterFirstBoot);
  const UINT64 writes = platform_.Variables().WriteCount();

  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(TableNumbers(gBootOptionTable), (std::vector<UINT16>{2}));
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{2, 1, 7}));
  EXPECT_EQ(platform_.Variables().WriteCount(), writes);

  // Before the variable cache is loaded, the stored BootOrder names the option.
  FreePoolAndClear(&gVarCache[VAR_INDEX_BOOT_ORDER].Buffer);
  StoredOrder(u"BootOrder", {1, 2});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(TableNumbers(gBootOptionTable), (std::vector<UINT16>{1}));
}

// A store that names the same variable for ever, or fails, still lets loading end.
const PLATFORM_VARIABLE* gEndlessName = nullptr;
EFI_STATUS EFIAPI EndlessNames(UINTN* size, CHAR16* name, EFI_GUID* guid) {
  const UINTN bytes = (gEndlessName->Name.size() + 1) * sizeof(CHAR16);
  if (*size < bytes) {
    *size = bytes;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(name, gEndlessName->Name.c_str(), bytes);
  *size = bytes;
  *guid = gEndlessName->Guid;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI FailingNames(UINTN*, CHAR16*, EFI_GUID*) { return EFI_DEVICE_ERROR; }

TEST_F(BootOptionTable, EnumerationEndsOnAnyErrorAndAfterABound) {
  Boot(1, kActive);
  const auto stored = platform_.Variables().Find(u"Boot0001", EFI_GLOBAL_VARIABLE_GUID);
  gEndlessName = &*stored;
  for (const auto names : {&EndlessNames, &FailingNames}) {
    platform_.RuntimeServices()->GetNextVariableName = names;
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    EXPECT_EQ(gBootOptionTable.Count, names == &EndlessNames ? 1u : 0u);
  }
}

TEST_F(BootOptionTable, BootListEntriesNameAndBootTheSameOption) {
  Boot(1, kActive, u"One");
  Boot(2, kActive | kHidden, u"Two");
  Boot(3, kInactive, u"Three");
  Boot(4, kActive, u"Four");
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  const UINT16 d = gBootDisabledValue;
  EXPECT_EQ(BootListCount(), 4);

  const struct {
    const char* name;
    std::vector<UINT16> cached;  // empty: no cached BootOrder
    bool inBootOrder;
    std::vector<UINT16> walk;  // the option of each entry
  } cases[] = {
      {"table order", {4, 1}, false, {1, 2, 3, 4}},
      {"cached order, then what it leaves out", {4, 1, d, 3}, true, {4, 1, 2, 3}},
      {"short cached order", {3}, true, {3, 1, 2, 4}},
      {"unknown numbers and repeats", {9, 4, 4, 0xFFF0, 1}, true, {4, 1, 2, 3}},
      {"empty cached order", {d}, true, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    FreePool(gVarCache[VAR_INDEX_BOOT_ORDER].Buffer);
    gVarCache[VAR_INDEX_BOOT_ORDER] = {PoolDuplicate(c.cached.data(), c.cached.size() * 2), c.cached.size() * 2};
    for (UINT16 i = 0; i < c.walk.size(); ++i) {
      const BOOT_LIST_ENTRY entry = BootListGetEntry(i, c.inBootOrder);
      ASSERT_NE(entry.Option, nullptr) << c.name << " " << i;
      EXPECT_EQ(entry.Option->OptionNumber, c.walk[i]) << c.name << " " << i;
      EXPECT_EQ(entry.Device, kNoLegacyDevice);
      const CHAR16* name = BootListGetEntryName(i, c.inBootOrder);
      EXPECT_EQ(Text(name), c.walk[i] == 2 ? u"(null)" : Text(entry.Option->Description)) << c.name << " " << i;
      EXPECT_EQ(BootListIsEntryDisabled(i, c.inBootOrder, false), c.walk[i] == 3) << c.name << " " << i;
    }
    EXPECT_EQ(BootListGetEntry(4, c.inBootOrder).Option, nullptr) << c.name;
    EXPECT_EQ(BootListGetEntryName(4, c.inBootOrder), nullptr) << c.name;
    EXPECT_TRUE(BootListIsEntryDisabled(4, c.inBootOrder, false)) << c.name;
  }

  // In the cached order, an option is disabled when the first (option count) entries miss it.
  CachedOrder(VAR_INDEX_BOOT_ORDER, {4, d, 1, 2, 3});
  EXPECT_FALSE(BootOptionIsDisabled(*BootOptionFind(4), true));
  EXPECT_FALSE(BootOptionIsDisabled(*BootOptionFind(1), true));
  EXPECT_TRUE(BootOptionIsDisabled(*BootOptionFind(3), true));
  FreePoolAndClear(&gVarCache[VAR_INDEX_BOOT_ORDER].Buffer);
  gVarCache[VAR_INDEX_BOOT_ORDER].Size = 0;
  EXPECT_EQ(BootListGetEntry(0, true).Option, nullptr);
  EXPECT_EQ(BootListGetEntryName(0, true), nullptr);
  EXPECT_TRUE(BootListIsEntryDisabled(0, true, false));
  EXPECT_TRUE(BootOptionIsDisabled(*BootOptionFind(4), true));
}

// Block I/O on a handle with a device path, as a storage driver installs it.
struct DISK {
  std::vector<UINT8> path;
  EFI_BLOCK_IO_MEDIA media{};
  EFI_BLOCK_IO_PROTOCOL blockIo{};
  EFI_HANDLE handle = nullptr;
};

void InstallDisk(Platform& platform, DISK* disk, const std::vector<UINT8>& path, bool partition, bool present) {
  disk->path = path;
  disk->media.MediaPresent = present;
  disk->media.LogicalPartition = partition;
  disk->media.BlockSize = 512;
  disk->media.LastBlock = partition ? 1000 : 8000000 - 1;
  disk->blockIo.Media = &disk->media;
  platform.Handles().Install(&disk->handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, disk->path.data());
  platform.Handles().Install(&disk->handle, &EFI_BLOCK_IO_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &disk->blockIo);
}

TEST_F(BootOptionTable, AStorageOptionShowsTheSizeOfItsWholeDisk) {
  using namespace DevicePathType;
  const PATH_NODE pci{Hardware, HardwareSubType::Pci, 2};
  const PATH_NODE usb{Messaging, MessagingSubType::Usb, 2};
  const PATH_NODE partition{Media, MediaSubType::HardDrive, 38};
  const PATH_NODE file{Media, MediaSubType::FilePath, 8};
  DISK stick, stickPartition, absent;
  InstallDisk(platform_, &stick, DevicePathBytes({pci, usb}), false, true);
  InstallDisk(platform_, &stickPartition, DevicePathBytes({pci, usb, partition}), true, true);
  InstallDisk(platform_, &absent, DevicePathBytes({pci, {Messaging, MessagingSubType::Sata, 6}}), false, false);
  Boot(1, kActive, u"USB stick   ", DevicePathBytes({pci, usb, partition, file}));
  Boot(2, kActive, u"Whole stick", DevicePathBytes({pci, usb}));
  Boot(3, kActive, u"Empty drive", DevicePathBytes({pci, {Messaging, MessagingSubType::Sata, 6}}));
  Boot(4, kActive, u"Network ", DevicePathBytes({pci, {Messaging, MessagingSubType::MacAddress, 33}}));
  Driver(5, kActive);

  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(Text(BootOptionFind(1)->Description), u"USB stick (3906MB) ");
  EXPECT_EQ(Text(BootOptionFind(2)->Description), u"Whole stick (3906MB) ");
  EXPECT_EQ(Text(BootOptionFind(3)->Description), u"Empty drive");
  EXPECT_EQ(Text(BootOptionFind(4)->Description), u"Network ");
  EXPECT_EQ(Text(DriverOptionFind(5)->Description), u"Driver");
}

TEST_F(BootOptionTable, HiddenOptionsSinkKeepingTheirOrder) {
  Boot(1, kActive | kHidden);
  Boot(2, kActive);
  Boot(3, kActive | kHidden);
  Boot(4, kActive);
  Boot(5, kActive);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  UINT16 order[] = {1, 3, 2, 9, 4, 5};
  SinkHiddenOptions(order, 6, gBootOptionTable);
  EXPECT_EQ(std::vector<UINT16>(order, order + 6), (std::vector<UINT16>{2, 9, 4, 5, 1, 3}));
}

TEST_F(BootOptionTable, HandsKeyOptionsToTheHotKeyTable) {
  Boot(1, kActive);
  const auto boot = platform_.Variables().Find(u"Boot0001", EFI_GLOBAL_VARIABLE_GUID);
  UINT32 crc = 0;
  gBS->CalculateCrc32(boot->Data.data(), boot->Data.size(), &crc);
  std::vector<UINT8> key;
  const UINT32 keyData = 1u << BootKeyData::InputKeyCountShift;
  const UINT16 bootOption = 1;
  const EFI_INPUT_KEY f5{0x0F, 0};
  AppendBytes(&key, &keyData, 4);
  AppendBytes(&key, &crc, 4);
  AppendBytes(&key, &bootOption, 2);
  AppendBytes(&key, &f5, sizeof(f5));
  platform_.Variables().Preset(u"Key0000", EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes, key);

  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);

  ASSERT_EQ(gKeyOptionCount, 1u);
  EXPECT_EQ(gKeyOptionTable[0].ScanCode, 0x0F);
  EXPECT_EQ(gKeyOptionTable[0].BootOption, 1);
}

TEST_F(BootOptionTable, EachFailedAllocationLeavesWhatWasReadAndNoLeak) {
  for (UINT16 number = 1; number <= 12; ++number) Boot(number, kActive, u"Disk");
  Driver(1, kActive);
  // The allocations of a whole load, counted once.
  UINT64 before = platform_.Memory().AllocationCount();
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  const UINT64 allocations = platform_.Memory().AllocationCount() - before;
  FreeBootOptions();

  bool tableFull = false;
  for (UINT64 nth = 1; nth <= allocations; ++nth) {
    VarCacheFree();
    gVarCache = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(kVariableCount * sizeof(VAR_CACHE_ENTRY)));
    const UINT64 mark = platform_.Memory().Mark();
    platform_.Memory().FailNth(nth);
    const EFI_STATUS status = LoadBootOptions();
    EXPECT_TRUE(status == EFI_SUCCESS || status == EFI_UNSUPPORTED) << nth;
    tableFull |= status == EFI_UNSUPPORTED;
    for (UINTN i = 0; i < gBootOptionTable.Count; ++i) {
      ASSERT_NE(gBootOptionTable.Options[i].Description, nullptr) << nth;
      ASSERT_NE(gBootOptionTable.Options[i].FilePath, nullptr) << nth;
    }
    FreeBootOptions();
    for (const UINT32 index : {VAR_INDEX_BOOT_ORDER, VAR_INDEX_LEGACY_ORDER, VAR_INDEX_DRIVER_ORDER}) {
      FreePoolAndClear(&gVarCache[index].Buffer);
    }
    EXPECT_EQ(platform_.Memory().DescribeLive(mark), "") << nth;
  }
  EXPECT_TRUE(tableFull);  // the growth past ten options was among them
}

}  // namespace
