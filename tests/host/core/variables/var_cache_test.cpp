#include "core/variables/var_cache.h"

#include <gtest/gtest.h>

#include "core/browser/browser_context.h"
#include "core/post/post_status.h"
#include "core/support/pool.h"
#include "core/variables/config_access.h"
#include "tests/host/core/variables/variable_list_fixture.h"

namespace {

using Bytes8 = std::vector<UINT8>;

class VarCacheTest : public ::testing::Test {
 protected:
  void Load() { ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS); }
  Platform platform;
  VariableList list;
};

TEST_F(VarCacheTest, ReadsPadAndWritesGrow) {
  VariableList::Preset(2, {1, 2, 3});
  Load();
  UINT8 out[4] = {9, 9, 9, 9};
  EXPECT_EQ(VarCacheGetValue(2, 1, 4, out, 0), EFI_SUCCESS);
  EXPECT_EQ(Bytes8(out, out + 4), (Bytes8{2, 3, 0, 0}));
  EXPECT_EQ(VarCacheGetValue(2, 8, 2, out, 0), EFI_SUCCESS);
  EXPECT_EQ(Bytes8(out, out + 2), (Bytes8{0, 0}));

  const UINT16 value = 0xBBAA;
  EXPECT_EQ(VarCacheSetValue(2, 5, 2, &value), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Cached(2), (Bytes8{1, 2, 3, 0, 0, 0xAA, 0xBB}));
  // An absent variable is created by its first write.
  EXPECT_EQ(VarCacheSetValue(20, 1, 2, &value), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Cached(20), (Bytes8{0, 0xAA, 0xBB}));
  EXPECT_EQ(VarCacheSetValue(VariableList::kCount, 0, 2, &value), EFI_INVALID_PARAMETER);
  EXPECT_EQ(VarCacheGetValue(2, 0, 0, out, 0), EFI_INVALID_PARAMETER);
}

TEST_F(VarCacheTest, LanguageIsAPositionAndIsWrittenAtOnce) {
  VariableList::Preset(VAR_INDEX_LANGUAGE, {'e', 'n', '-', 'U', 'S', 0});
  Load();
  UINT16 position = 0xFFFF;
  EXPECT_EQ(VarCacheGetValue(VAR_INDEX_LANGUAGE, 0, 2, &position, 0), EFI_SUCCESS);
  EXPECT_EQ(position, 0);

  position = 1;
  EXPECT_EQ(VarCacheSetValue(VAR_INDEX_LANGUAGE, 0, 2, &position), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Stored(VAR_INDEX_LANGUAGE), (Bytes8{'f', 'r', '-', 'F', 'R', 0}));
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_LANGUAGE), (Bytes8{'f', 'r', '-', 'F', 'R', 0}));

  // A position outside the list stores nothing and writes nothing.
  const UINT64 writes = platform.Variables().WriteCount();
  position = 2;
  EXPECT_EQ(VarCacheSetValue(VAR_INDEX_LANGUAGE, 0, 2, &position), EFI_INVALID_PARAMETER);
  EXPECT_EQ(platform.Variables().WriteCount(), writes);
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_LANGUAGE), (Bytes8{'f', 'r', '-', 'F', 'R', 0}));

  // A refused write-through is reported.
  platform.Variables().RefuseWrites(u"PlatformLang");
  position = 0;
  EXPECT_EQ(VarCacheSetValue(VAR_INDEX_LANGUAGE, 0, 2, &position), EFI_WRITE_PROTECTED);
}

TEST_F(VarCacheTest, BookkeepingVariablesChangeQuietly) {
  Load();
  const UINT8 value = 1;
  for (const UINT32 index : {4u, 9u, 15u, 17u, 20u, 22u, 24u, 30u}) {
    gVarCacheChanged = 0;
    EXPECT_EQ(VarCacheSetValue(index, 0, 1, &value), EFI_SUCCESS);
    EXPECT_EQ(gVarCacheChanged, 0) << index;
  }
  for (const UINT32 index : {0u, 2u, 5u, 16u, 21u, 31u}) {
    gVarCacheChanged = 0;
    EXPECT_EQ(VarCacheSetValue(index, 0, 1, &value), EFI_SUCCESS);
    EXPECT_EQ(gVarCacheChanged, 1) << index;
  }
  gVarCacheChanged = 0;
  EXPECT_EQ(VarCacheSetValueSilent(2, 0, 1, &value), EFI_SUCCESS);
  EXPECT_EQ(gVarCacheChanged, 0);
}

TEST_F(VarCacheTest, PasswordRecordHasNoRuntimeAccess) {
  // Stored by an earlier firmware with runtime access.
  VariableList::Preset(VAR_INDEX_PASSWORDS, Bytes8(81, 1), 7);
  Load();
  const Bytes8 record(81, 2);
  EXPECT_EQ(VarStoreWrite(VAR_INDEX_PASSWORDS, record.data(), record.size()), EFI_SUCCESS);
  const auto stored = platform.Variables().Find(VariableList::Name(VAR_INDEX_PASSWORDS), kVendorGuid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Attributes, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS);
  EXPECT_EQ(stored->Data, record);

  EXPECT_EQ(VarStoreWrite(2, record.data(), 3), EFI_SUCCESS);
  EXPECT_EQ(platform.Variables().Find(VariableList::Name(2), kVendorGuid)->Attributes, 7u);
}

TEST_F(VarCacheTest, FailedWriteLeavesTheCacheAndSkippedStoresReload) {
  VariableList::Preset(2, {1});
  Load();
  const UINT8 edited = 5;
  ASSERT_EQ(VarCacheSetValue(2, 0, 1, &edited), EFI_SUCCESS);
  platform.Variables().FailNthWrite(1);
  EXPECT_EQ(VarStoreWrite(2, &edited, 1), EFI_DEVICE_ERROR);
  EXPECT_EQ(VariableList::Cached(2), (Bytes8{5}));
  EXPECT_EQ(VariableList::Stored(2), (Bytes8{1}));

  list.Record(2).StoreFlags |= StoreFlag::NeverWritten;
  EXPECT_EQ(VarStoreWrite(2, &edited, 1), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Stored(2), (Bytes8{1}));
  EXPECT_EQ(VariableList::Cached(2), (Bytes8{1}));
}

TEST_F(VarCacheTest, LoadKeepsEmptyEntriesForDefaultsAndRefreshesTheFirstWord) {
  VariableList::Preset(VAR_INDEX_REFRESHED_WORD, {1, 2, 3});
  VariableList::Preset(2, {7});
  Load();
  // A later boot stage changed the stores; with no cache, the stored copy is reused while the
  // front end runs, all but the first word of the refreshed variable.
  VarCacheFree();
  VariableList::Preset(VAR_INDEX_REFRESHED_WORD, {8, 9, 3});
  VariableList::Preset(2, {6});
  gPostStatus = POST_STATUS_FRONT_END_RUNNING;
  UINT8 fallback[2] = {4, 4};
  std::vector<VAR_CACHE_ENTRY> defaults(VariableList::kCount);
  defaults[0] = {fallback, 2};
  defaults[2] = {fallback, 2};
  ASSERT_EQ(VarCacheLoad(&gVarCache, defaults.data()), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_REFRESHED_WORD), (Bytes8{8, 9, 3}));
  EXPECT_EQ(VariableList::Cached(2), (Bytes8{7}));
  EXPECT_EQ(VariableList::Cached(0), (Bytes8{4, 4}));
  EXPECT_EQ(VariableList::Cached(3), Bytes8{});
  gPostStatus = POST_STATUS_ENTRY;
}

TEST_F(VarCacheTest, DisabledLegacyDevicesLoadAsTheDisabledValueUpToAGroupThatDoesNotFit) {
  gBootDisabledValue = 0xFFFE;
  // Group {type 2, length 6: devices 1, 0x101}, group {type 5, length 4: device 0x102}, then a
  // group whose length runs past the end.
  VariableList::Preset(VAR_INDEX_LEGACY_ORDER,
                       {2, 0, 0, 0, 6, 0, 1, 0, 1, 1, 5, 0, 0, 0, 4, 0, 2, 1, 7, 0, 0, 0, 9, 0, 3, 1});
  Load();
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_LEGACY_ORDER),
            (Bytes8{2, 0, 0, 0, 6, 0, 1, 0, 0xFE, 0xFF, 5, 0, 0, 0, 4, 0, 0xFE, 0xFF, 7, 0, 0, 0, 9, 0, 3, 1}));
}

TEST_F(VarCacheTest, ChoosingInTheBootOrderRebuildsTheWholeList) {
  VariableList::Preset(VAR_INDEX_BOOT_ORDER, {1, 0, 2, 0, 3, 0});
  Load();
  const UINT16 off = gBootDisabledValue;
  EXPECT_EQ(VarCacheSetValue(VAR_INDEX_BOOT_ORDER, 0, 2, &off), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_BOOT_ORDER), (Bytes8{2, 0, 3, 0, 0xFF, 0xFF}));
  const UINT16 three = 3;
  EXPECT_EQ(VarCacheSetValue(VAR_INDEX_BOOT_ORDER, 0, 2, &three), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_BOOT_ORDER), (Bytes8{3, 0, 2, 0, 0xFF, 0xFF}));
  // A position past the list is no choice at all.
  EXPECT_EQ(VarCacheSetValue(VAR_INDEX_BOOT_ORDER, 6, 2, &three), EFI_INVALID_PARAMETER);
  EXPECT_EQ(VarCacheSetValue(VAR_INDEX_DRIVER_ORDER, 0, 2, &three), EFI_INVALID_PARAMETER);
}

TEST_F(VarCacheTest, CopiesAndTheReservedStore) {
  VariableList::Preset(2, {1, 2, 3});
  Load();
  UINTN size = 2;
  PoolPtr<UINT8> copy(static_cast<UINT8*>(VarCacheGetCopy(2, &size)));
  EXPECT_EQ(Bytes8(copy.Get(), copy.Get() + size), (Bytes8{1, 2}));
  size = 10;
  copy.Reset(static_cast<UINT8*>(VarCacheGetCopy(2, &size)));
  EXPECT_EQ(size, 3u);
  size = 0;
  EXPECT_EQ(VarCacheGetCopy(3, &size), nullptr);
  EXPECT_EQ(size, 0u);

  UINT32 index = 0;
  EXPECT_EQ(VarListFindReservedStore(&index), nullptr);
  list.Record(9).VarStoreId = kReservedVarStoreId;
  list.Record(12).VarStoreId = kReservedVarStoreId;
  EXPECT_EQ(VarListFindReservedStore(&index), &list.Record(9));
  EXPECT_EQ(index, 9u);
}

// The setup variable at index 0 is a buffer store of a form set's driver.
class HiiVarStoreTest : public VarCacheTest {
 protected:
  HiiVarStoreTest() : driver(platform) {
    SETUP_VARIABLE& record = list.Record(0);
    record.StoreFlags = 0;
    record.Size = 4;
    record.HiiHandle = reinterpret_cast<UINT64>(driver.Handle());
  }
  HiiStoreDriver driver;
};

TEST_F(HiiVarStoreTest, ReadsThroughConfigStringsToTheStoreSize) {
  for (const auto& [answer, value] : std::vector<std::pair<std::u16string, Bytes8>>{
           {u"&OFFSET=0&WIDTH=4&VALUE=04030201", {1, 2, 3, 4}},
           {u"&OFFSET=0&WIDTH=4&VALUE=0201", {1, 2, 0, 0}},
           {u"&OFFSET=0&WIDTH=4&VALUE=060504030201", {1, 2, 3, 4}},
       }) {
    driver.answer = answer;
    UINTN size = 0;
    const PoolPtr<UINT8> read(static_cast<UINT8*>(VarStoreRead(0, &size)));
    ASSERT_TRUE(read);
    EXPECT_EQ(Bytes8(read.Get(), read.Get() + size), value);
  }
  const std::u16string& request = driver.requests.back();
  EXPECT_EQ(request.substr(0, 37), u"GUID=11111111222233330404040404040404");
  EXPECT_NE(request.find(u"&NAME=0056006100720030&PATH="), std::u16string::npos);
  EXPECT_EQ(request.substr(request.size() - 17), u"&OFFSET=0&WIDTH=4");
  EXPECT_FALSE(gInConfigRouting);

  driver.answer = u"&OFFSET=0&WIDTH=4";  // no VALUE
  UINTN size = 0;
  EXPECT_EQ(VarStoreRead(0, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST_F(HiiVarStoreTest, WritesTheWholeStore) {
  const UINT8 value[4] = {1, 2, 3, 0xAB};
  driver.answer = u"&OFFSET=0&WIDTH=4&VALUE=AB030201";
  EXPECT_EQ(VarStoreWrite(0, value, 4), EFI_SUCCESS);
  ASSERT_EQ(driver.configurations.size(), 1u);
  const std::u16string& configuration = driver.configurations[0];
  EXPECT_EQ(configuration.substr(configuration.size() - 32), u"&OFFSET=0&WIDTH=4&VALUE=AB030201");

  // The network driver's store is never written.
  list.SetName(0, u"UndiNVData");
  list.Record(0).Guid = {0xA31ABB16, 0xC627, 0x475B, {0x98, 0x8E, 0x7E, 0xE0, 0x77, 0x67, 0x40, 0xF3}};
  EXPECT_EQ(VarStoreRoute(list.Record(0), value, 0, 4), EFI_SUCCESS);
  EXPECT_EQ(driver.configurations.size(), 1u);
}

TEST_F(HiiVarStoreTest, NameValueStores) {
  SETUP_VARIABLE& record = list.Record(0);
  record.StoreFlags = StoreFlag::NameValue;
  record.Size = 2;
  list.SetName(0, u"Mode");
  const UINT16 number = 0x1234;
  EXPECT_EQ(VarStoreRoute(record, &number, 0, 2), EFI_SUCCESS);
  EXPECT_EQ(driver.configurations.back().substr(driver.configurations.back().find(u"&Mode=")), u"&Mode=1234&");
  const CHAR16 text[8] = u"AB";
  EXPECT_EQ(VarStoreRoute(record, text, 0, 16), EFI_SUCCESS);
  EXPECT_EQ(driver.configurations.back().substr(driver.configurations.back().find(u"&Mode=")), u"&Mode=00410042&");

  driver.answer = u"&Mode=BEEF";
  UINTN size = 0;
  const PoolPtr<UINT8> read(static_cast<UINT8*>(VarStoreRead(0, &size)));
  ASSERT_TRUE(read);
  EXPECT_EQ(Bytes8(read.Get(), read.Get() + size), (Bytes8{0xEF, 0xBE}));
  EXPECT_EQ(driver.requests.back().substr(driver.requests.back().size() - 5), u"&Mode");
}

TEST(ConfigResults, KeysMustFollowInOrder) {
  EXPECT_EQ(ConfigResultsCheck(u"GUID=1&NAME=2&PATH=3&OFFSET=0&WIDTH=1&VALUE=00", false), EFI_SUCCESS);
  EXPECT_EQ(ConfigResultsCheck(u"GUID=1&NAME=2&PATH=3&Mode=1", true), EFI_SUCCESS);
  EXPECT_EQ(ConfigResultsCheck(u"GUID=1&PATH=3&NAME=2&OFFSET=0&WIDTH=1&VALUE=00", false), EFI_NOT_FOUND);
  EXPECT_EQ(ConfigResultsCheck(u"GUID=1&NAME=2&PATH=3&OFFSET=0&WIDTH=1", false), EFI_NOT_FOUND);
  EXPECT_EQ(ConfigResultsCheck(u"NAME=2&GUID=1&PATH=3", true), EFI_NOT_FOUND);
}

}  // namespace
