#include "core/variables/password_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/variables/var_cache.h"
#include "tests/host/core/forms/forms_fixture.h"
#include "uefi/runtime_services.h"

namespace {

constexpr UINT32 kRecordAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

class PasswordRecord : public FormsTest {
 protected:
  ~PasswordRecord() override {
    VarCacheFreeArray(&gVarCacheStdDefaults, &gVarCacheStdDefaultsCount);
    VarCacheFreeArray(&gVarCacheMfgDefaults, &gVarCacheMfgDefaultsCount);
    VarCacheFree();
  }
  static void Store(const std::vector<UINT8>& record) {
    ASSERT_EQ(gRT->SetVariable(const_cast<CHAR16*>(u"MRVLumeSetup"), &SetupDataBlob::kVendorGuid, kRecordAttributes,
                               record.size(), const_cast<UINT8*>(record.data())),
              EFI_SUCCESS);
  }
  static std::vector<UINT8> Stored() {
    std::vector<UINT8> record(128);
    UINTN size = record.size();
    EXPECT_EQ(gRT->GetVariable(const_cast<CHAR16*>(u"MRVLumeSetup"), &SetupDataBlob::kVendorGuid, nullptr, &size,
                               record.data()),
              EFI_SUCCESS);
    record.resize(size);
    return record;
  }
};

TEST_F(PasswordRecord, AShortRecordIsWrittenAtFullLengthWithWhatItHeld) {
  std::vector<UINT8> record(20);
  for (UINT8 i = 0; i < record.size(); ++i) record[i] = static_cast<UINT8>(i + 1);
  Store(record);
  ASSERT_EQ(PasswordRecordInitialize(), EFI_SUCCESS);
  std::vector<UINT8> expected(kPasswordRecordSize);
  std::copy(record.begin(), record.end(), expected.begin());
  EXPECT_EQ(Stored(), expected);
  ASSERT_NE(gVarCacheStdDefaults, nullptr);
  const VAR_CACHE_ENTRY& defaults = gVarCacheStdDefaults[VAR_INDEX_PASSWORDS];
  EXPECT_EQ(defaults.Size, kPasswordRecordSize) << "the defaults take the record as now stored";
  EXPECT_EQ(gVarStoredCopy, nullptr);
}

TEST_F(PasswordRecord, AFullRecordIsLeftAsItIs) {
  std::vector<UINT8> record(kPasswordRecordSize + 3, 0x5A);
  Store(record);
  ASSERT_EQ(PasswordRecordInitialize(), EFI_SUCCESS);
  EXPECT_EQ(Stored(), record);
}

}  // namespace
