// Saving the cached LegacyDevOrder and building it from the platform's default, over legacy
// options whose device lists a test fills in, with and without a Legacy BIOS.
#include <gtest/gtest.h>

#include <vector>

#include "boot/options/boot_options.h"
#include "core/support/pool.h"
#include "core/variables/legacy_order.h"
#include "core/variables/order_save.h"
#include "tests/host/boot/options/boot_options_fixture.h"
#include "tests/host/core/variables/legacy_bios_fixture.h"

namespace {

constexpr EFI_GUID kDisabledDevsGuid = {0xB4909CF3, 0x7B93, 0x4751, {0x9B, 0xD8, 0x5B, 0xA8, 0x22, 0x0B, 0x9B, 0xB2}};

using Words = std::vector<UINT16>;

std::vector<UINT8> Group(UINT32 type, const Words& entries) {
  std::vector<UINT8> image;
  const LEGACY_DEV_ORDER_GROUP header{type, static_cast<UINT16>(2 + 2 * entries.size())};
  AppendBytes(&image, &header, sizeof(header));
  AppendBytes(&image, entries.data(), entries.size() * sizeof(UINT16));
  return image;
}
std::vector<UINT8> Join(std::initializer_list<std::vector<UINT8>> parts) {
  std::vector<UINT8> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// A legacy boot option's path: a BBS node of that device type.
std::vector<UINT8> BbsPath(UINT16 deviceType) {
  std::vector<UINT8> path = LegacyPath();
  std::memcpy(path.data() + 4, &deviceType, sizeof(deviceType));
  return path;
}

class LegacyOrderSave : public BootOptionsTest {
 protected:
  // The devices the legacy group of option 1 stands for, as the group rebuild names them.
  void GiveDevices(UINT16 optionNumber, const Words& bbsIndexes) {
    BOOT_OPTION* option = BootOptionFind(optionNumber);
    ASSERT_NE(option, nullptr);
    option->Devices =
        static_cast<LEGACY_DEVICE_ENTRY*>(PoolAllocZeroed(bbsIndexes.size() * sizeof(LEGACY_DEVICE_ENTRY)));
    option->DeviceCount = static_cast<UINT16>(bbsIndexes.size());
    for (UINTN k = 0; k < bbsIndexes.size(); ++k) option->Devices[k].BbsIndex = bbsIndexes[k];
  }
  VAR_CACHE_ENTRY Entry(const std::vector<UINT8>& bytes) {
    return {PoolDuplicate(bytes.data(), bytes.size()), bytes.size()};
  }
  std::vector<UINT8> Stored(std::u16string_view name, const EFI_GUID& guid) {
    const auto variable = platform_.Variables().Find(name, guid);
    return variable ? variable->Data : std::vector<UINT8>{};
  }
};

// A device left out of the cached group is stored flagged in the first disabled place, and its
// device path goes into DisabledDevs; the cache keeps the disabled value.
TEST_F(LegacyOrderSave, ALeftOutDeviceIsFlaggedAndItsPathListed) {
  Boot(1, kActive, u"Hard disks", BbsPath(2));
  Boot(2, kActive);
  StoredOrder(u"BootOrder", {2, 1});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  GiveDevices(1, {4, 6});
  LegacyBios bios(platform_.Handles(), 8);
  const std::vector<UINT8> path = DevicePathBytes({{DevicePathType::Messaging, MessagingSubType::Sata, 6}});
  EFI_HANDLE disk = nullptr;
  platform_.Handles().Install(&disk, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                              const_cast<UINT8*>(path.data()));
  bios.SetDevice(6, disk);
  platform_.Variables().Preset(u"LegacyDevOrder", LEGACY_DEV_ORDER_GUID, kStoredAttributes, Group(2, {4, 6}));
  const UINT16 d = gBootDisabledValue;
  VAR_CACHE_ENTRY cached = Entry(Group(2, {4, d}));

  ASSERT_EQ(SaveLegacyDevOrder(&cached), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"LegacyDevOrder", LEGACY_DEV_ORDER_GUID), Group(2, {4, 0xFF06}));
  EXPECT_EQ(Stored(u"DisabledDevs", kDisabledDevsGuid), path);
  EXPECT_EQ(std::vector<UINT8>(static_cast<UINT8*>(cached.Buffer), static_cast<UINT8*>(cached.Buffer) + cached.Size),
            Group(2, {4, d}));
  FreePool(cached.Buffer);
}

// Before the groups are rebuilt from a Legacy BIOS nothing names the devices: a disabled place
// keeps the disabled device that the stored order has there, and DisabledDevs lists nothing.
TEST_F(LegacyOrderSave, WithoutALegacyBiosTheStoredDisabledDevicesStay) {
  Boot(1, kActive, u"Hard disks", BbsPath(2));
  Boot(3, kActive, u"CD", BbsPath(3));
  StoredOrder(u"BootOrder", {1, 3});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  const std::vector<UINT8> stored = Join({Group(2, {3, 0xFF05}), Group(3, {7})});
  platform_.Variables().Preset(u"LegacyDevOrder", LEGACY_DEV_ORDER_GUID, kStoredAttributes, stored);
  platform_.Variables().Preset(u"DisabledDevs", kDisabledDevsGuid, 3, {1, 2, 3});
  const UINT16 d = gBootDisabledValue;
  // The cache shows the disk group's disabled device as the disabled value.
  VAR_CACHE_ENTRY cached = Entry(Join({Group(2, {3, d}), Group(3, {7})}));

  ASSERT_EQ(SaveLegacyDevOrder(&cached), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"LegacyDevOrder", LEGACY_DEV_ORDER_GUID), stored);
  EXPECT_FALSE(platform_.Variables().Find(u"DisabledDevs", kDisabledDevsGuid)) << "no disabled device is known";
  EXPECT_EQ(BootOptionFind(3)->LegacyGroupOffset, 10u);
  FreePool(cached.Buffer);
}

// The default image gives each legacy option of BootOrder the first group of its type; a
// default that has none for any of them changes nothing.
TEST_F(LegacyOrderSave, DefaultsTakeTheFirstGroupOfEachOptionsType) {
  Boot(1, kActive, u"Hard disks", BbsPath(2));
  Boot(3, kActive, u"CD", BbsPath(3));
  StoredOrder(u"BootOrder", {3, 1});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  const std::vector<UINT8> defaults = Join({Group(2, {5, 4}), Group(3, {9}), Group(2, {1})});
  VAR_CACHE_ENTRY cached = Entry(Join({Group(2, {4, 5}), Group(3, {9})}));
  const VAR_CACHE_ENTRY image = Entry(defaults);

  ASSERT_EQ(LoadDefaultLegacyDevOrder(&cached, image), EFI_SUCCESS);
  EXPECT_EQ(std::vector<UINT8>(static_cast<UINT8*>(cached.Buffer), static_cast<UINT8*>(cached.Buffer) + cached.Size),
            Join({Group(3, {9}), Group(2, {5, 4})}));
  EXPECT_EQ(BootOptionFind(1)->LegacyGroupOffset, 8u);

  const VAR_CACHE_ENTRY floppies = Entry(Group(1, {2}));
  const void* before = cached.Buffer;
  EXPECT_EQ(LoadDefaultLegacyDevOrder(&cached, floppies), EFI_NOT_FOUND);
  EXPECT_EQ(cached.Buffer, before);
  FreePool(cached.Buffer);
  FreePool(image.Buffer);
  FreePool(floppies.Buffer);
}

}  // namespace
