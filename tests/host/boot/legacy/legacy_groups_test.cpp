#include "boot/legacy/legacy_groups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/support/pool.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINT32 kAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT16 F(UINT16 index) { return kLegacyDisabledFlag | index; }

std::vector<UINT8> Words(std::initializer_list<UINT16> words) {
  std::vector<UINT8> bytes(words.size() * 2);
  std::memcpy(bytes.data(), std::data(words), bytes.size());
  return bytes;
}

struct GROUP {
  UINT32 Type;
  std::vector<UINT16> Entries;
};
std::vector<UINT8> OrderImage(const std::vector<GROUP>& groups) {
  std::vector<UINT8> image;
  for (const GROUP& g : groups) {
    LEGACY_DEV_ORDER_GROUP record{g.Type, static_cast<UINT16>(2 + 2 * g.Entries.size())};
    const auto* r = reinterpret_cast<const UINT8*>(&record);
    image.insert(image.end(), r, r + sizeof(record));
    const auto* e = reinterpret_cast<const UINT8*>(g.Entries.data());
    image.insert(image.end(), e, e + 2 * g.Entries.size());
  }
  return image;
}

// A Legacy BIOS with eight BBS devices; device i has a handle whose path is one PCI node of
// function i, so that DisabledDevs can list it.
class LegacyGroupsTest : public ::testing::Test {
 protected:
  static constexpr UINT16 kDevices = 8;

  LegacyGroupsTest() {
    bios_.GetBbsInfo = GetBbsInfo;
    bios_.LegacyBoot = nullptr;
    self_ = this;
    for (UINT16 i = 0; i < kDevices; ++i) {
      paths_[i].Pci.Header = {DevicePathType::Hardware, HardwareSubType::Pci, {6, 0}};
      paths_[i].Pci.Function = static_cast<UINT8>(i);
      paths_[i].End = {DevicePathType::End, EndSubType::Entire, {4, 0}};
      EFI_HANDLE handle = nullptr;
      platform_.Handles().Install(&handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &paths_[i]);
      table_[i].BootPriority = BbsPriority::Unprioritized;
      table_[i].DeviceType = BbsType::HardDisk;
      table_[i].IBV1 = static_cast<UINT32>(reinterpret_cast<UINTN>(handle));
      table_[i].IBV2 = static_cast<UINT32>(static_cast<UINT64>(reinterpret_cast<UINTN>(handle)) >> 32);
    }
    EFI_HANDLE handle = nullptr;
    platform_.Handles().Install(&handle, &EFI_LEGACY_BIOS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &bios_);
  }
  ~LegacyGroupsTest() override { FreeBootOptions(); }

  static EFI_STATUS EFIAPI GetBbsInfo(EFI_LEGACY_BIOS_PROTOCOL*, UINT16* hddCount, HDD_INFO** hdd, UINT16* count,
                                      BBS_TABLE** table) {
    *hddCount = 0;
    *hdd = nullptr;
    *count = kDevices;
    *table = self_->table_;
    return EFI_SUCCESS;
  }

  // A legacy boot option of a BBS type, added to the option table.
  void AddLegacyOption(UINT16 number, UINT16 type) {
    const UINT8 path[] = {DevicePathType::BiosBootSpec, 1, 8, 0, static_cast<UINT8>(type), 0, 0, 0, DevicePathType::End,
                          EndSubType::Entire,           4, 0};
    auto* grown = static_cast<BOOT_OPTION*>(PoolAllocZeroed((gBootOptionTable.Count + 1) * sizeof(BOOT_OPTION)));
    if (gBootOptionTable.Options)
      std::memcpy(grown, gBootOptionTable.Options, gBootOptionTable.Count * sizeof(BOOT_OPTION));
    FreePool(gBootOptionTable.Options);
    gBootOptionTable.Options = grown;
    BOOT_OPTION& option = grown[gBootOptionTable.Count++];
    option.OptionNumber = number;
    option.Attributes = 1;
    option.FilePath = static_cast<EFI_DEVICE_PATH_PROTOCOL*>(PoolDuplicate(path, sizeof(path)));
  }
  void Store(const CHAR16* name, const EFI_GUID& guid, std::vector<UINT8> data) {
    platform_.Variables().Preset(name, guid, kAttributes, std::move(data));
  }
  void Disable(std::initializer_list<UINT16> devices) {
    std::vector<UINT8> paths;
    for (const UINT16 d : devices) {
      const auto* p = reinterpret_cast<const UINT8*>(&paths_[d]);
      paths.insert(paths.end(), p, p + sizeof(paths_[d]));
    }
    Store(kDisabledDevsName, DISABLED_DEVS_VARIABLE_GUID, paths);
  }
  std::vector<UINT8> Stored(const CHAR16* name, const EFI_GUID& guid) {
    const auto found = platform_.Variables().Find(name, guid);
    return found ? found->Data : std::vector<UINT8>{};
  }

  std::vector<UINT16> Priorities() const {
    std::vector<UINT16> priorities;
    for (const BBS_TABLE& entry : table_) priorities.push_back(UINT16{entry.BootPriority});
    return priorities;
  }

  struct PCI_PATH {
    PCI_DEVICE_PATH Pci;
    EFI_DEVICE_PATH_PROTOCOL End;
  };
  static inline LegacyGroupsTest* self_ = nullptr;
  Platform platform_;
  EFI_LEGACY_BIOS_PROTOCOL bios_{};
  BBS_TABLE table_[kDevices]{};
  PCI_PATH paths_[kDevices]{};
};

TEST_F(LegacyGroupsTest, RebuildKeepsOnlyTheDevicesThatDisabledDevsStillLists) {
  struct CASE {
    const char* What;
    UINT32 Type;
    std::vector<UINT16> Stored;
    std::initializer_list<UINT16> Listed;
    std::vector<UINT16> Rebuilt;
  };
  const CASE cases[] = {
      {"a flagged device no longer listed comes back", BbsType::HardDisk, {3, F(5)}, {}, {3, 5}},
      {"a listed one stays out", BbsType::HardDisk, {3, F(5)}, {5}, {3, F(5)}},
      {"network devices always come back", BbsType::EmbeddedNetwork, {3, F(5)}, {5}, {3, 5}},
      {"each flagged entry goes behind the next enabled one",
       BbsType::HardDisk,
       {F(2), 4, F(7), 6},
       {2, 7},
       {4, 6, F(7), F(2)}},
  };
  for (const CASE& c : cases) {
    FreeBootOptions();
    AddLegacyOption(1, static_cast<UINT16>(c.Type));
    Store(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID, Words({1}));
    Store(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID, OrderImage({{c.Type, c.Stored}}));
    Disable(c.Listed);
    BuildLegacyGroups();
    EXPECT_EQ(Stored(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID), OrderImage({{c.Type, c.Rebuilt}})) << c.What;
    EXPECT_EQ(gBootOptionTable.Options[0].DeviceCount, c.Rebuilt.size()) << c.What;
  }
}

TEST_F(LegacyGroupsTest, RebuildDropsOptionsWithoutAGroupAndCountsTheGroups) {
  AddLegacyOption(1, BbsType::HardDisk);
  AddLegacyOption(2, BbsType::HardDisk);  // a second hard-disk option, but one hard-disk group
  AddLegacyOption(3, BbsType::CdRom);
  Store(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID, Words({2, 9, 1, 3}));
  Store(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID,
        OrderImage({{BbsType::CdRom, {6}}, {BbsType::HardDisk, {1, 0}}}));
  BuildLegacyGroups();
  EXPECT_EQ(Stored(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID), Words({2, 3}));
  EXPECT_EQ(Stored(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID),
            OrderImage({{BbsType::HardDisk, {1, 0}}, {BbsType::CdRom, {6}}}));
  EXPECT_EQ(Stored(u"LegacyDev", LEGACY_DEV_ORDER_VARIABLE_GUID), Words({2}));
  EXPECT_EQ(BootOptionFind(3)->LegacyGroupOffset, 10u);
  EXPECT_EQ(BootOptionFind(2)->Devices[1].BbsIndex, 0u);
}

TEST_F(LegacyGroupsTest, AMalformedStoredOrderIsLeftAlone) {
  AddLegacyOption(1, BbsType::HardDisk);
  Store(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID, Words({1}));
  std::vector<UINT8> image = OrderImage({{BbsType::HardDisk, {1, 2}}});
  image[4] = 40;  // a Length past the end of the variable
  Store(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID, image);
  BuildLegacyGroups();
  EXPECT_EQ(Stored(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID), image);
  EXPECT_EQ(Stored(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID), Words({1}));
}

TEST_F(LegacyGroupsTest, BootPrioritiesFollowTheStoredOrder) {
  AddLegacyOption(1, BbsType::HardDisk);
  AddLegacyOption(2, BbsType::CdRom);
  Store(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID, Words({1, 2}));
  Store(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID,
        OrderImage({{BbsType::HardDisk, {3, 1, F(0)}}, {BbsType::CdRom, {6, 5}}}));
  Disable({0});
  BuildLegacyGroups();
  table_[7].BootPriority = BbsPriority::Ignore;
  const UINT16 rest[] = {1, 2};
  ASSERT_EQ(SetBbsPrioritiesForBoot(*BootOptionFind(1), rest, 2), EFI_SUCCESS);
  EXPECT_EQ(Priorities(), (std::vector<UINT16>{0xFFFC, 1, 0xFFFE, 0, 0xFFFE, 3, 2, 0xFFFF}));

  // One device of the CD group chosen from the boot menu: it first, then the others in order.
  ASSERT_EQ(SetBbsPrioritiesForDevice(*BootOptionFind(2), 1), EFI_SUCCESS);
  EXPECT_EQ(Priorities(), (std::vector<UINT16>{0xFFFC, 2, 0xFFFE, 1, 0xFFFE, 0, 3, 0xFFFF}));
}

TEST_F(LegacyGroupsTest, WithoutALegacyBiosOnlyTheCountIsWritten) {
  platform_.Handles().Uninstall(platform_.Handles().HandlesWith(EFI_LEGACY_BIOS_PROTOCOL_GUID)[0],
                                &EFI_LEGACY_BIOS_PROTOCOL_GUID, &bios_);
  const auto image = OrderImage({{BbsType::HardDisk, {1}}});
  Store(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID, image);
  BuildLegacyGroups();
  EXPECT_EQ(Stored(u"LegacyDev", LEGACY_DEV_ORDER_VARIABLE_GUID), Words({0}));
  EXPECT_EQ(Stored(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID), image);
  EXPECT_EQ(SetBbsPrioritiesForBoot(*(AddLegacyOption(1, 2), BootOptionFind(1)), nullptr, 0), EFI_NOT_FOUND);
}

}  // namespace
