#include "core/variables/setup_control.h"

#include <gtest/gtest.h>

#include "core/variables/defaults.h"
#include "tests/host/core/variables/variable_list_fixture.h"

namespace {

using Bytes8 = std::vector<UINT8>;

Bytes8 Entry(const VAR_CACHE_ENTRY* array, UINT32 index) {
  const auto* bytes = static_cast<const UINT8*>(array[index].Buffer);
  return bytes ? Bytes8(bytes, bytes + array[index].Size) : Bytes8{};
}

TEST(SetupControl, NewVariablesComeWithTheirStoredValuesAsDefaults) {
  Platform platform;
  VariableList list;
  VariableList::Preset(2, {1});
  ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
  ASSERT_EQ(VarCacheBuildDefaults(), EFI_SUCCESS);
  // The list had 30 variables when the cache was built; a form set brought two more.
  ASSERT_EQ(VarCacheResizeArrays(30), EFI_SUCCESS);
  VariableList::Preset(30, {3, 4});
  VarCacheExtend(nullptr, 30);
  EXPECT_EQ(gVarCacheCount, VariableList::kCount);
  EXPECT_EQ(gVarCacheStdDefaultsCount, VariableList::kCount);
  EXPECT_EQ(VariableList::Cached(30), (Bytes8{3, 4}));
  EXPECT_EQ(Entry(gVarCacheStdDefaults, 30), (Bytes8{3, 4}));
  EXPECT_EQ(Entry(gVarCacheMfgDefaults, 30), (Bytes8{3, 4}));
  EXPECT_EQ(VariableList::Cached(31), Bytes8{});
  EXPECT_EQ(VariableList::Cached(2), (Bytes8{1}));
  const UINT8 value = 9;
  EXPECT_EQ(VarCacheSetValue(31, 0, 1, &value), EFI_SUCCESS);
}

UINTN gNotified = 0;
void EFIAPI CountNotify(EFI_EVENT, void*) { ++gNotified; }

TEST(SetupControl, EntryIsAnnouncedOnce) {
  Platform platform;
  EFI_EVENT event = nullptr;
  ASSERT_EQ(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountNotify, nullptr, &event), EFI_SUCCESS);
  void* registration = nullptr;
  ASSERT_EQ(gBS->RegisterProtocolNotify(&SETUP_ENTER_SIGNAL, event, &registration), EFI_SUCCESS);
  SignalSetupEntry();
  SignalSetupEntry();
  EXPECT_EQ(gNotified, 2u);
  EXPECT_EQ(gSetupEntrySignalled, 1);
}

}  // namespace
