// A text console with the driver's password strings, a key-code input, and a variable list whose
// password record is the "MRVLumeSetup" variable of the store.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boot/passwords/password_prompt.h"
#include "boot/passwords/password_state.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow.h"
#include "core/setup_data/setup_data.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "uefi/runtime_services.h"

constexpr EFI_GUID kPasswordVendor = {0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};

// A stored password field: the text encoded as setup stores it.
inline std::vector<UINT8> EncodedField(std::u16string_view text) {
  std::vector<UINT8> field(kPasswordFieldSize, 0);
  std::memcpy(field.data(), text.data(), text.size() * sizeof(CHAR16));
  PasswordEncode(field.data(), field.size());
  return field;
}

inline std::vector<UINT8> PasswordRecord(const std::vector<UINT8>& user, const std::vector<UINT8>& admin) {
  std::vector<UINT8> record(sizeof(SETUP_PASSWORD_RECORD), 0);
  if (!user.empty()) std::memcpy(record.data(), user.data(), kPasswordFieldSize);
  if (!admin.empty()) std::memcpy(record.data() + kPasswordFieldSize, admin.data(), kPasswordFieldSize);
  return record;
}

class PasswordTest : public TextScreenTest {
 protected:
  static constexpr UINT32 kVariableCount = 6;
  static constexpr UINT32 kRecordsAt = (sizeof(UINT32) * (1 + kVariableCount) + 7) & ~7u;

  void SetUp() override {
    TextScreenTest::SetUp();
    InstallOwnStrings(platform,
                      {{kEnterPasswordString, u"Enter Password"}, {kInvalidPasswordString, u"Invalid Password"}});
    keys_ = std::make_unique<TestKeyCodeInput>();
    list_.resize((kRecordsAt + sizeof(SETUP_VARIABLE) * kVariableCount) / sizeof(UINT64));
    auto* words = reinterpret_cast<UINT32*>(list_.data());
    words[0] = kVariableCount;
    for (UINT32 i = 0; i < kVariableCount; ++i) words[1 + i] = kRecordsAt + sizeof(SETUP_VARIABLE) * i;
    auto* record = reinterpret_cast<SETUP_VARIABLE*>(reinterpret_cast<UINT8*>(list_.data()) + kRecordsAt +
                                                     sizeof(SETUP_VARIABLE) * VAR_INDEX_PASSWORDS);
    const std::u16string_view name = u"MRVLumeSetup";
    std::memcpy(record->Name, name.data(), name.size() * sizeof(CHAR16));
    record->Guid = kPasswordVendor;
    gVariableList = reinterpret_cast<const OFFSET_LIST*>(list_.data());
    gAccessLevel = kNoAccessLevel;
  }
  void TearDown() override {
    gVariableList = nullptr;
    TextScreenTest::TearDown();
  }

  void StorePasswords(std::u16string_view user, std::u16string_view admin) {
    platform.Variables().Preset(
        u"MRVLumeSetup", kPasswordVendor,
        EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
        PasswordRecord(user.empty() ? std::vector<UINT8>{} : EncodedField(user),
                       admin.empty() ? std::vector<UINT8>{} : EncodedField(admin)));
  }

  // Keys of a typed text, each character a key.
  static std::vector<TEST_KEY> Typed(std::u16string_view text) {
    std::vector<TEST_KEY> keys;
    for (CHAR16 c : text) keys.push_back(c == u'\x1B' ? kEscape : Char(c));
    return keys;
  }

  std::unique_ptr<TestKeyCodeInput> keys_;

 private:
  std::vector<UINT64> list_;
};
