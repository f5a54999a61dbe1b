// The cached LegacyDevOrder: disabled devices load as the "Disabled" value, and the BBS priority
// page's choice for one position of a group keeps the group's shape.
#include "core/variables/legacy_order.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/support/pool.h"
#include "core/variables/defaults.h"
#include "core/variables/var_cache.h"
#include "tests/host/core/variables/legacy_bios_fixture.h"
#include "tests/host/core/variables/variable_list_fixture.h"

namespace {

using Words = std::vector<UINT16>;

// A LegacyDevOrder image of groups (device type, entries); a group's length is given only when
// it should lie.
struct GROUP {
  UINT32 Type;
  Words Entries;
  int Length = -1;
};
std::vector<UINT8> Image(std::initializer_list<GROUP> groups) {
  std::vector<UINT8> image;
  for (const GROUP& group : groups) {
    const UINT16 length =
        group.Length < 0 ? static_cast<UINT16>(2 + 2 * group.Entries.size()) : static_cast<UINT16>(group.Length);
    const LEGACY_DEV_ORDER_GROUP header{group.Type, length};
    const auto* bytes = reinterpret_cast<const UINT8*>(&header);
    image.insert(image.end(), bytes, bytes + sizeof(header));
    for (const UINT16 entry : group.Entries) image.insert(image.end(), {UINT8(entry), UINT8(entry >> 8)});
  }
  return image;
}

class LegacyOrder : public ::testing::Test {
 protected:
  void Load(const std::vector<UINT8>& stored) {
    VariableList::Preset(VAR_INDEX_LEGACY_ORDER, stored);
    ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
  }
  // The entries of each group of the cached order.
  static std::vector<Words> CachedGroups() {
    const VAR_CACHE_ENTRY& entry = gVarCache[VAR_INDEX_LEGACY_ORDER];
    std::vector<Words> groups;
    for (const LEGACY_GROUP& group : LegacyDevOrderGroups(Bytes(static_cast<const UINT8*>(entry.Buffer), entry.Size)))
      groups.push_back(group.Entries);
    return groups;
  }
  Platform platform;
  VariableList list;
};

TEST_F(LegacyOrder, DisabledDevicesLoadAsTheDisabledValueUpToTheFirstBadGroup) {
  const UINT16 d = gBootDisabledValue;
  Load(Image({{2, {3, 0xFF05}}, {3, {0x0107, 2}}, {5, {0xFF01}, 0x7FFF}}));
  EXPECT_EQ(CachedGroups(), (std::vector<Words>{{3, d}, {d, 2}}));
  // The group whose length runs past the variable is left as stored.
  const std::vector<UINT8> cached = VariableList::Cached(VAR_INDEX_LEGACY_ORDER);
  EXPECT_EQ(cached[cached.size() - 1], 0xFF);
  EXPECT_EQ(cached[cached.size() - 2], 0x01);
}

// The group edited is the second one, so that the position is found from the group's offset.
TEST_F(LegacyOrder, AChoiceKeepsTheGroupsShape) {
  const UINT16 d = gBootDisabledValue;
  struct CASE {
    Words Before;
    UINTN Position;
    UINT16 Chosen;
    Words After;
  };
  for (const CASE& c : {
           CASE{{4, 6, d, d}, 0, d, {6, d, d, d}},  // disabling moves the later ones up
           CASE{{6, d, d, d}, 1, 4, {6, 4, d, d}},  // a device not in the group takes the first disabled place
           CASE{{6, 9, d, d}, 1, 4, {6, 4, d, d}},
           CASE{{4, 9, d, d}, 0, 9, {9, 4, d, d}},  // a device in the group swaps places
           CASE{{4, 6, d, d}, 1, 6, {4, 6, d, d}},  // the same value changes nothing
       }) {
    VarCacheFree();
    Load(Image({{2, {1}}, {3, c.Before}}));
    const UINTN offset = 8 + sizeof(LEGACY_DEV_ORDER_GROUP) + 2 * c.Position;
    EXPECT_EQ(VarCacheSetValue(VAR_INDEX_LEGACY_ORDER, offset, 2, &c.Chosen), EFI_SUCCESS);
    EXPECT_EQ(CachedGroups(), (std::vector<Words>{{1}, c.After})) << "position " << c.Position << ", " << c.Chosen;
  }
}

TEST_F(LegacyOrder, AnOffsetOutsideEveryGroupStoresNothing) {
  Load(Image({{2, {1, 2}}}));
  const std::vector<UINT8> before = VariableList::Cached(VAR_INDEX_LEGACY_ORDER);
  const UINT16 chosen = 2;
  EXPECT_EQ(VarCacheSetValue(VAR_INDEX_LEGACY_ORDER, 4, 2, &chosen), EFI_INVALID_PARAMETER) << "the group's header";
  EXPECT_EQ(VarCacheSetValue(VAR_INDEX_LEGACY_ORDER, 10, 2, &chosen), EFI_INVALID_PARAMETER) << "past the end";
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_LEGACY_ORDER), before);
}

// Hard disks on USB and on SATA, as the BBS table's handles lead to them.
class DefaultArrange : public LegacyOrder {
 protected:
  void InstallDisks(LegacyBios& bios) {
    for (const auto& [index, subType] : {std::pair<UINT16, UINT8>{1, MessagingSubType::Sata},
                                         {2, MessagingSubType::Sata},
                                         {4, MessagingSubType::Usb}}) {
      auto& path = paths_[index];
      path = {DevicePathType::Messaging, subType, 6, 0, 0, 0, 0x7F, 0xFF, 4, 0};
      EFI_HANDLE handle = nullptr;
      platform.Handles().Install(&handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, path.data());
      bios.SetDevice(index, handle);
    }
  }
  void StoreOrder(const std::vector<UINT8>& image) {
    platform.Variables().Preset(u"LegacyDevOrder", LEGACY_DEV_ORDER_GUID, 7, image);
  }
  // The arranged image, or the text "null".
  static std::vector<UINT8> Arranged(const std::vector<UINT8>& defaults) {
    const PoolPtr<UINT8> result(static_cast<UINT8*>(LegacyDevOrderDefaultArrange(defaults.data(), defaults.size())));
    return result ? std::vector<UINT8>(result.Get(), result.Get() + defaults.size()) : std::vector<UINT8>{};
  }
  std::vector<UINT8> paths_[8];
};

TEST_F(DefaultArrange, EachStoredGroupTakesTheDefaultOfItsKind) {
  const std::vector<UINT8> stored = Image({{3, {5}}, {2, {4}}, {2, {2, 1}}});
  StoreOrder(stored);
  const std::vector<UINT8> defaults = Image({{2, {1, 2}}, {3, {5}}, {2, {4}}});
  EXPECT_EQ(Arranged(defaults), std::vector<UINT8>{}) << "no Legacy BIOS";

  LegacyBios bios(platform.Handles(), 8);
  InstallDisks(bios);
  // The USB disk's group takes the USB default although a SATA one of its type comes first.
  EXPECT_EQ(Arranged(defaults), Image({{3, {5}}, {2, {4}}, {2, {1, 2}}}));
  // Without a USB hard-disk group in the default the groups do not cover the stored order.
  EXPECT_EQ(Arranged(Image({{2, {1, 2}}, {3, {5}}, {1, {4}}})), stored);
  // A default of another size gives none.
  EXPECT_EQ(Arranged(Image({{2, {1, 2}}, {3, {5}}})), std::vector<UINT8>{});
}

}  // namespace
