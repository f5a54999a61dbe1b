#include "boot/options/option_save.h"

#include <gtest/gtest.h>

#include <string>

#include "boot/options/boot_options.h"
#include "core/post/post_display.h"
#include "tests/host/boot/options/boot_options_fixture.h"

namespace {

struct MESSAGE {
  std::u16string Title;
  std::u16string Text;
  UINT32 BoxType;
};
std::vector<MESSAGE> gMessages;

EFI_STATUS EFIAPI RecordMessageBox(const CHAR16* title, const CHAR16* message, UINT32 boxType, UINT8*) {
  gMessages.push_back({title, message, boxType});
  return EFI_SUCCESS;
}

class OptionSave : public BootOptionsTest {
 protected:
  // The POST display protocol that confirms a deletion.
  void InstallPostDisplay() {
    display_.PostShowMessageBox = RecordMessageBox;
    platform_.Handles().Install(&displayHandle_, &POST_DISPLAY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &display_);
  }
  std::vector<UINT16> Cached(UINT32 index) const {
    const VAR_CACHE_ENTRY& entry = gVarCache[index];
    std::vector<UINT16> numbers(entry.Size / sizeof(UINT16));
    if (entry.Size) std::memcpy(numbers.data(), entry.Buffer, entry.Size);
    return numbers;
  }
  bool Exists(std::u16string_view prefix, UINT16 number) { return StoredAttributes(prefix, number) != ~0u; }
  // A reset: the next boot reads everything again from the variables.
  void Reset() {
    FreeBootOptions();
    VarCacheFree();
    gVarCache = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(kVariableCount * sizeof(VAR_CACHE_ENTRY)));
    gVarCacheCount = kVariableCount;
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  }

  POST_DISPLAY_PROTOCOL display_{};
  EFI_HANDLE displayHandle_ = nullptr;
};

TEST_F(OptionSave, TheEditedOrderBecomesActiveFlagsAndAFullOrder) {
  Boot(1, kActive);
  Boot(2, kInactive);
  Boot(3, kActive);
  Boot(4, kInactive | kHidden);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  const UINT16 d = gBootDisabledValue;
  CachedOrder(VAR_INDEX_BOOT_ORDER, {2, d, d, 4});

  ASSERT_EQ(SaveBootOrder(), EFI_SUCCESS);

  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{2, 1, 3, 4}));
  EXPECT_EQ(StoredAttributes(u"Boot", 1), kInactive);
  EXPECT_EQ(StoredAttributes(u"Boot", 2), kActive);
  EXPECT_EQ(StoredAttributes(u"Boot", 3), kInactive);
  // A hidden option keeps its flags whatever the order says.
  EXPECT_EQ(StoredAttributes(u"Boot", 4), kInactive | kHidden);
  EXPECT_EQ(BootOptionFind(2)->Attributes, kActive);
}

TEST_F(OptionSave, AShortCachedOrderStillSavesEveryOption) {
  Boot(1, kActive);
  Boot(2, kActive);
  Boot(3, kActive);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  CachedOrder(VAR_INDEX_BOOT_ORDER, {3});

  ASSERT_EQ(SaveBootOrder(), EFI_SUCCESS);

  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{3, 1, 2}));
  EXPECT_EQ(StoredAttributes(u"Boot", 3), kActive);
  EXPECT_EQ(StoredAttributes(u"Boot", 1), kInactive);
  EXPECT_EQ(StoredAttributes(u"Boot", 2), kInactive);
}

TEST_F(OptionSave, ADisabledDriverTakesItsPlaceInTheOrder) {
  Driver(1, kActive);
  Driver(2, kActive);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  CachedOrder(VAR_INDEX_DRIVER_ORDER, {2, gDriverDisabledValue});

  ASSERT_EQ(SaveDriverOrder(), EFI_SUCCESS);

  EXPECT_EQ(Order(u"DriverOrder"), (std::vector<UINT16>{2, 1}));
  EXPECT_EQ(StoredAttributes(u"Driver", 1), kInactive);
  EXPECT_EQ(StoredAttributes(u"Driver", 2), kActive);
}

TEST_F(OptionSave, AFailedWriteIsReportedAfterTheOthersAreWritten) {
  Boot(1, kActive);
  Boot(2, kActive);
  Boot(3, kActive);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  InstallPostDisplay();
  ASSERT_EQ(DeleteBootOption(3), EFI_SUCCESS);
  CachedOrder(VAR_INDEX_BOOT_ORDER, {2, gBootDisabledValue});
  platform_.Variables().RefuseWrites(u"Boot0001");
  platform_.Variables().RefuseWrites(u"Boot0003");

  EXPECT_EQ(SaveBootOrder(), EFI_WRITE_PROTECTED);

  EXPECT_EQ(StoredAttributes(u"Boot", 2), kActive);
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{2, 1}));
  EXPECT_TRUE(Exists(u"Boot", 3));

  // The deletion that failed is tried again at the next save.
  platform_.Variables().AllowWrites(u"Boot0001");
  platform_.Variables().AllowWrites(u"Boot0003");
  EXPECT_EQ(SaveBootOrder(), EFI_SUCCESS);
  EXPECT_FALSE(Exists(u"Boot", 3));
  EXPECT_EQ(StoredAttributes(u"Boot", 1), kInactive);
}

TEST_F(OptionSave, DisablingOneOptionAndDeletingAnotherHoldAfterAReset) {
  Boot(1, kActive);
  Boot(2, kActive);
  Boot(3, kActive);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  InstallPostDisplay();
  CachedOrder(VAR_INDEX_BOOT_ORDER, {3, gBootDisabledValue, 1});

  ASSERT_EQ(DeleteBootOption(1), EFI_SUCCESS);
  EXPECT_EQ(Cached(VAR_INDEX_BOOT_ORDER), (std::vector<UINT16>{3, gBootDisabledValue}));
  EXPECT_EQ(Cached(VAR_INDEX_BOOT_COUNT), (std::vector<UINT16>{2}));
  EXPECT_EQ(Cached(VAR_INDEX_BOOT_NOW_COUNT), (std::vector<UINT16>{2}));
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(gMessages[0].Title, u"SUCCESS");
  EXPECT_EQ(gMessages[0].Text, u"Boot Option Deleted Successfully");
  ASSERT_EQ(SaveBootOrder(), EFI_SUCCESS);

  Reset();
  EXPECT_EQ(BootOptionFind(1), nullptr);
  EXPECT_FALSE(Exists(u"Boot", 1));
  EXPECT_EQ(BootOptionFind(2)->Attributes, kInactive);
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{3, 2}));
  EXPECT_FALSE(BootListIsEntryDisabled(0, true, true));
  EXPECT_TRUE(BootListIsEntryDisabled(1, true, false));
}

TEST_F(OptionSave, ADeletionThatIsNotSavedIsUndoneByAReset) {
  Boot(1, kActive);
  Boot(2, kActive);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  InstallPostDisplay();
  ASSERT_EQ(DeleteBootOption(2), EFI_SUCCESS);
  EXPECT_EQ(BootOptionFind(2), nullptr);

  Reset();
  ASSERT_EQ(SaveBootOrder(), EFI_SUCCESS);
  EXPECT_NE(BootOptionFind(2), nullptr);
  EXPECT_TRUE(Exists(u"Boot", 2));
}

TEST_F(OptionSave, DeletingTheOnlyOptionLeavesNothing) {
  Boot(1, kActive);
  Driver(5, kActive);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  InstallPostDisplay();

  ASSERT_EQ(DeleteBootOption(1), EFI_SUCCESS);
  ASSERT_EQ(DeleteDriverOption(5), EFI_SUCCESS);

  EXPECT_EQ(gBootOptionTable.Count, 0u);
  EXPECT_EQ(gDriverOptionTable.Count, 0u);
  EXPECT_TRUE(Cached(VAR_INDEX_BOOT_ORDER).empty());
  EXPECT_NE(gVarCache[VAR_INDEX_BOOT_ORDER].Buffer, nullptr);
  EXPECT_TRUE(Cached(VAR_INDEX_DRIVER_ORDER).empty());
  ASSERT_EQ(gMessages.size(), 2u);
  EXPECT_EQ(gMessages[1].Text, u"Driver Deleted Successfully");
  EXPECT_EQ(DeleteDriverOption(5), EFI_NOT_FOUND);
}

TEST_F(OptionSave, ARefusedDeletionChangesNothing) {
  Boot(1, kActive);
  Boot(2, kActive, u"Legacy", LegacyPath());
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  const std::vector<UINT16> order = Cached(VAR_INDEX_BOOT_ORDER);

  EXPECT_EQ(DeleteBootOption(1), EFI_NOT_FOUND);  // no POST display protocol
  InstallPostDisplay();
  EXPECT_EQ(DeleteBootOption(2), EFI_ACCESS_DENIED);
  EXPECT_EQ(DeleteBootOption(9), EFI_NOT_FOUND);
  FreePoolAndClear(&gVarCache[VAR_INDEX_BOOT_ORDER].Buffer);
  EXPECT_EQ(DeleteBootOption(1), EFI_NOT_FOUND);  // no cached order

  EXPECT_EQ(gBootOptionTable.Count, 2u);
  EXPECT_TRUE(gMessages.empty());
  ASSERT_EQ(SaveBootOrder(), EFI_SUCCESS);
  EXPECT_TRUE(Exists(u"Boot", 1));
  EXPECT_EQ(Order(u"BootOrder"), order);
}

}  // namespace

namespace {

// The cache shows an existing option that is switched off as "Disabled", and a save writes it
// back inactive in the place the disabled value held.
TEST_F(OptionSave, AnInactiveOptionLoadsAsDisabledAndSavesBackInactive) {
  Boot(1, kActive);
  Boot(2, kInactive);
  Boot(3, kInactive | kHidden);
  StoredOrder(u"BootOrder", {1, 2, 3});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
  const UINT16 d = gBootDisabledValue;
  EXPECT_EQ(Cached(VAR_INDEX_BOOT_ORDER), (std::vector<UINT16>{1, d, 3})) << "a hidden option stays as it is";

  ASSERT_EQ(SaveBootOrder(), EFI_SUCCESS);
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{1, 2, 3}));
  EXPECT_EQ(StoredAttributes(u"Boot", 2), kInactive);
  EXPECT_EQ(StoredAttributes(u"Boot", 1), kActive);
}

}  // namespace
