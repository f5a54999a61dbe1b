#include "boot/passwords/password_state.h"

#include <gtest/gtest.h>

#include "core/forms/ifr_bytes.h"
#include "tests/host/boot/passwords/password_fixture.h"
#include "uefi/hii/ifr.h"

namespace {

const std::vector<UINT8> kSet = EncodedField(u"Secret");

// Which passwords are installed, from the store or from the cache's copy when it has a whole
// record; a record of the wrong size installs none.
TEST_F(PasswordTest, InstalledPasswordsComeFromAWholeRecord) {
  const struct {
    std::vector<UINT8> Record;
    UINT32 Installed;
  } cases[] = {
      {PasswordRecord({}, {}), 0},
      {PasswordRecord(kSet, {}), InstalledPassword::User},
      {PasswordRecord({}, kSet), InstalledPassword::Administrator},
      {PasswordRecord(kSet, kSet), InstalledPassword::User | InstalledPassword::Administrator},
      {std::vector<UINT8>(80, 0x55), 0},
  };
  for (const auto& c : cases) {
    platform.Variables().Preset(u"MRVLumeSetup", kPasswordVendor, EFI_VARIABLE_BOOTSERVICE_ACCESS, c.Record);
    EXPECT_EQ(GetInstalledPasswords(), c.Installed) << c.Record.size();
  }

  // The cache's copy wins over the store.
  std::vector<UINT8> cached = PasswordRecord({}, kSet);
  VAR_CACHE_ENTRY entries[kVariableCount] = {};
  entries[VAR_INDEX_PASSWORDS] = {cached.data(), cached.size()};
  gVarCache = entries;
  EXPECT_EQ(GetInstalledPasswords(), InstalledPassword::Administrator);
  gVarCache = nullptr;
}

// A password question holds a value when the first character of its stored text is not 0,
// whatever follows it.
TEST_F(PasswordTest, APasswordQuestionHasAValueWhenItsTextBeginsWithACharacter) {
  EFI_IFR_PASSWORD opcode{};
  opcode.Header.OpCode = EFI_IFR_PASSWORD_OP;
  opcode.Header.LengthAndScope = sizeof(opcode);
  opcode.MaxSize = 4;
  SETUP_CONTROL control{};
  IfrBlockAdd(reinterpret_cast<const UINT8*>(&opcode), sizeof(opcode));  // as a form package would hold it
  control.VariableIndex = VAR_INDEX_USER_DEFAULTS;
  control.Opcode = reinterpret_cast<const UINT8*>(&opcode);

  UINT8 stored[8] = {};
  VAR_CACHE_ENTRY entries[kVariableCount] = {};
  entries[VAR_INDEX_USER_DEFAULTS] = {stored, sizeof(stored)};
  gVarCache = entries;
  gVarCacheCount = kVariableCount;
  EXPECT_FALSE(PasswordQuestionHasValue(&control));
  stored[2] = 'x';  // the second character
  EXPECT_FALSE(PasswordQuestionHasValue(&control));
  stored[0] = 'a';

  EXPECT_TRUE(PasswordQuestionHasValue(&control));
  gVarCache = nullptr;
  gVarCacheCount = 0;
  IfrBlockRemove(reinterpret_cast<const UINT8*>(&opcode));
}

}  // namespace
