#include "core/variables/defaults.h"

#include <gtest/gtest.h>

#include "core/variables/nvar_store.h"
#include "core/variables/save.h"
#include "tests/host/core/variables/nvar_image.h"
#include "tests/host/core/variables/variable_list_fixture.h"

namespace {

using Bytes8 = std::vector<UINT8>;

// A default store of variables of the list's vendor.
Bytes8 DefaultStore(const std::vector<std::pair<std::u16string, Bytes8>>& variables) {
  std::vector<NVAR_TEST_VARIABLE> records;
  for (const auto& [name, data] : variables) records.push_back({name, kVendorGuid, data});
  return NvarImage(records);
}

class DefaultsTest : public ::testing::Test {
 protected:
  void Load() { ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS); }
  static Bytes8 Entry(const VAR_CACHE_ENTRY* array, UINT32 index) {
    const auto* bytes = static_cast<const UINT8*>(array[index].Buffer);
    return bytes ? Bytes8(bytes, bytes + array[index].Size) : Bytes8{};
  }
  Platform platform;
  VariableList list;
};

TEST_F(DefaultsTest, DefaultStoresOverlayTheStoredValuesButNotThePasswords) {
  VariableList::Preset(2, {1, 1, 1, 1});
  Bytes8 passwords(81, 0x11);
  VariableList::Preset(VAR_INDEX_PASSWORDS, passwords, 3);
  VariableList::Preset(VAR_INDEX_BOOT_ORDER, {1, 0, 2, 0});
  platform.Variables().Preset(u"DefaultBootOrder", kDefaultBootOrderGuid, 7, {2, 0, 1, 0});
  Bytes8 otherPasswords(81, 0x22);
  platform.Variables().Preset(kStdDefaultsName, kDefaultsStoreGuid, 7,
                              DefaultStore({{u"Var2", {5, 5}}, {u"Var2", {6, 6, 6}}, {u"Var5", otherPasswords}}));
  platform.Variables().Preset(kMfgDefaultsName, kDefaultsStoreGuid, 7, DefaultStore({{u"Var2", {9, 9, 9, 9, 9}}}));

  ASSERT_EQ(VarCacheBuildDefaults(), EFI_SUCCESS);
  // The chain's newest record wins, laid over the start of the stored value.
  EXPECT_EQ(Entry(gVarCacheStdDefaults, 2), (Bytes8{6, 6, 6, 1}));
  // A longer value replaces the entry.
  EXPECT_EQ(Entry(gVarCacheMfgDefaults, 2), (Bytes8{9, 9, 9, 9, 9}));
  // The password fields stay as stored; the display-mode byte after them takes the default.
  Bytes8 expected(80, 0x11);
  expected.push_back(0x22);
  EXPECT_EQ(Entry(gVarCacheStdDefaults, VAR_INDEX_PASSWORDS), expected);
  EXPECT_EQ(Entry(gVarCacheMfgDefaults, VAR_INDEX_PASSWORDS), passwords);
  EXPECT_EQ(Entry(gVarCacheStdDefaults, VAR_INDEX_BOOT_ORDER), (Bytes8{2, 0, 1, 0}));
  EXPECT_EQ(Entry(gVarCacheMfgDefaults, VAR_INDEX_BOOT_ORDER), Bytes8{});
}

TEST_F(DefaultsTest, DiscardPutsBackTheLanguageOfTheLastSave) {
  VariableList::Preset(VAR_INDEX_LANGUAGE, {'e', 'n', '-', 'U', 'S', 0});
  Load();
  ASSERT_EQ(VarCacheBuildDefaults(), EFI_SUCCESS);
  const UINT16 french = 1;
  ASSERT_EQ(VarCacheSetValue(VAR_INDEX_LANGUAGE, 0, 2, &french), EFI_SUCCESS);
  gResetRequired = 1;
  EXPECT_EQ(VarCacheDiscardChanges(0, 0), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Stored(VAR_INDEX_LANGUAGE), (Bytes8{'e', 'n', '-', 'U', 'S', 0}));
  EXPECT_EQ(gResetRequired, 0);

  ASSERT_EQ(VarCacheSetValue(VAR_INDEX_LANGUAGE, 0, 2, &french), EFI_SUCCESS);
  ASSERT_EQ(VarCacheSaveAll(), EFI_SUCCESS);
  gChangesSaved = gResetRequired = 1;
  EXPECT_EQ(VarCacheDiscardChanges(0, 0), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Stored(VAR_INDEX_LANGUAGE), (Bytes8{'f', 'r', '-', 'F', 'R', 0}));
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_LANGUAGE), (Bytes8{'f', 'r', '-', 'F', 'R', 0}));
  EXPECT_EQ(gResetRequired, 1);
}

TEST_F(DefaultsTest, UserDefaultsComeBackWhereNameGuidAndSizeStillAgree) {
  VariableList::Preset(2, {1, 2});
  VariableList::Preset(16, {3});
  VariableList::Preset(VAR_INDEX_BOOT_ORDER, {1, 0});
  Load();
  ASSERT_EQ(VarCacheSaveUserDefaults(), EFI_SUCCESS);
  const Bytes8 image = VariableList::Stored(VAR_INDEX_USER_DEFAULTS);
  UINT32 records = 0;
  std::memcpy(&records, image.data(), 4);
  EXPECT_EQ(records, VariableList::kCount - 6);  // the orders and the bookkeeping variables are left out

  const UINT8 edited[2] = {7, 7};
  VarCacheSetValue(2, 0, 2, edited);
  VarCacheSetValue(16, 0, 2, edited);  // now two bytes: its record no longer fits
  VarCacheSetValue(VAR_INDEX_BOOT_ORDER, 0, 2, edited);
  VarCacheRestoreUserDefaults();
  EXPECT_EQ(VariableList::Cached(2), (Bytes8{1, 2}));
  EXPECT_EQ(VariableList::Cached(16), (Bytes8{7, 7}));
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_BOOT_ORDER), (Bytes8{7, 7}));
  EXPECT_EQ(gResetRequired, 1);
}

TEST_F(DefaultsTest, UserDefaultsStopAtTheFirstRecordThatDoesNotFit) {
  VariableList::Preset(2, {1, 2});
  VariableList::Preset(16, {3});
  Load();
  ASSERT_EQ(VarCacheSaveUserDefaults(), EFI_SUCCESS);
  Bytes8 image = VariableList::Stored(VAR_INDEX_USER_DEFAULTS);
  // The count claims more records than the image holds: it ends inside the record after
  // variable 2's (records of variables 0 and 1, empty, come first).
  image[0] = 200;
  image.resize(4 + 2 * sizeof(USER_DEFAULTS_RECORD) + sizeof(USER_DEFAULTS_RECORD) + 2 + 50);
  const UINT8 edited[2] = {7, 7};
  VarCacheSetValue(2, 0, 2, edited);
  VarCacheSetValue(16, 0, 1, edited);
  VariableList::Preset(VAR_INDEX_USER_DEFAULTS, image);
  VarCacheReloadVariable(VAR_INDEX_USER_DEFAULTS);
  VarCacheRestoreUserDefaults();
  EXPECT_EQ(VariableList::Cached(2), (Bytes8{1, 2}));
  EXPECT_EQ(VariableList::Cached(16), (Bytes8{7}));
}

TEST_F(DefaultsTest, SaveWritesTheRestAndReportsAFailedChange) {
  VariableList::Preset(2, {1});
  VariableList::Preset(16, {1});
  VariableList::Preset(20, {1});
  list.Record(9).VarStoreId = kReservedVarStoreId;
  Load();
  const UINT8 edited = 5;
  VarCacheSetValue(2, 0, 1, &edited);
  VarCacheSetValue(16, 0, 1, &edited);
  gResetRequired = 1;
  platform.Variables().RefuseWrites(u"Var2");
  platform.Variables().RefuseWrites(u"Var20");  // unchanged: its failure does not count
  EXPECT_EQ(VarCacheSaveAll(), EFI_WRITE_PROTECTED);
  EXPECT_EQ(VariableList::Stored(2), (Bytes8{1}));
  EXPECT_EQ(VariableList::Cached(2), (Bytes8{5}));
  EXPECT_EQ(VariableList::Stored(16), (Bytes8{5}));
  EXPECT_EQ(VariableList::Stored(9), (Bytes8{1, 0}));

  platform.Variables().AllowWrites(u"Var2");
  EXPECT_EQ(VarCacheSaveAll(), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Stored(2), (Bytes8{5}));
}

}  // namespace
