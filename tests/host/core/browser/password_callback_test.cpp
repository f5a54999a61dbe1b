#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/browser/config_access.h"
#include "core/browser/question_fields.h"
#include "core/hii/language_list.h"
#include "core/support/pool.h"
#include "core/variables/password_copy.h"
#include "tests/host/core/forms/forms_fixture.h"

namespace {

constexpr UINT16 kPasswordId = 0x51;
constexpr UINT16 kMaxCharacters = 8;

// What the form set's driver saw of the text.
std::u16string gSeen;
EFI_STRING_ID gSeenId = 0;
EFI_HII_HANDLE gFormSet = nullptr;

EFI_STATUS EFIAPI HearPassword(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action, EFI_QUESTION_ID,
                               UINT8 type, EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST*) {
  if (action != EFI_BROWSER_ACTION_CHANGING || type != EFI_IFR_TYPE_STRING) return EFI_SUCCESS;
  gSeenId = value->string;
  PoolPtr<CHAR16> text(HiiLoadString(gFormSet, value->string, nullptr));
  gSeen = text ? text.Get() : u"(none)";
  return EFI_SUCCESS;
}

class PasswordCallback : public FormsTest {
 protected:
  PasswordCallback() {
    language_ = {const_cast<char*>("en-US"), const_cast<CHAR16*>(u"en-US"), const_cast<CHAR16*>(u"English"), 0};
    gLanguageList = &language_;
    gLanguageCount = 1;
  }
  ~PasswordCallback() override {
    gLanguageList = nullptr;
    gLanguageCount = 0;
  }
  // A PASSWORD of at most kMaxCharacters characters at offset 2 of the form set's store.
  static IfrBuilder PasswordForm() {
    return OneForm([](IfrBuilder& ifr) {
      IfrBuilder::Bytes body = {1, 0, 2, 0, kPasswordId, 0,
                                1, 0, 2, 0, 0x04};         // prompt, help, id, store, offset, callback
      body.insert(body.end(), {1, 0, kMaxCharacters, 0});  // MinSize, MaxSize
      ifr.Raw(EFI_IFR_PASSWORD_OP, body);
    });
  }
  LANGUAGE_ENTRY language_{};
};

TEST_F(PasswordCallback, TheTypedTextReachesTheDriverAndLeavesNoStringBehind) {
  const EFI_HII_HANDLE handle = Publish(PasswordForm(), {{1, u"Password"}});
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
  const SETUP_CONTROL* control = Controls(PageOfForm(handle, 1)->PageNumber).at(0);
  ASSERT_EQ(ControlType(*control), CTRL_PASSWORD);
  const UINT8 stored[20] = {};
  ASSERT_EQ(VarCacheSetValue(control->VariableIndex, 0, sizeof(stored), stored), EFI_SUCCESS);

  // The driver of the form set hears of the change.
  EFI_HANDLE driverHandle = nullptr;
  ASSERT_EQ(gHiiDatabase->GetPackageListHandle(gHiiDatabase, handle, &driverHandle), EFI_SUCCESS);
  gFormSet = handle;
  static EFI_HII_CONFIG_ACCESS_PROTOCOL access{};
  access.Callback = HearPassword;
  ASSERT_EQ(
      gBS->InstallProtocolInterface(&driverHandle, &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &access),
      EFI_SUCCESS);

  // Typed text longer than the question takes: only its first kMaxCharacters characters count.
  QuestionSaveOldString(control, u"opensesame");
  ASSERT_EQ(QuestionInvokeCallback(control, kPasswordId, QUESTION_CALLBACK_CHANGED), EFI_SUCCESS);
  EXPECT_EQ(gSeen, u"opensesa");
  EXPECT_EQ(platform_.Hii().String(handle, gSeenId, "en-US").value_or(u"(none)"), u"") << "the text is cleared";
  CHAR16 kept[kMaxCharacters + 1] = {};
  ASSERT_EQ(VarCacheGetValue(control->VariableIndex, 2, kMaxCharacters * sizeof(CHAR16), kept, false), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(kept), u"opensesa") << "what the driver left is stored";
}

}  // namespace

namespace {

// A PASSWORD of the password record (the setup data's "MRVLumeSetup") is stored encoded when the
// user typed it, and left as it is when the driver only hands the stored value back.
class RecordPassword : public PasswordCallback {
 protected:
  static IfrBuilder RecordForm() {
    IfrBuilder ifr;
    ifr.FormSet(kFormSetGuid, 0x10).VarStore(SetupDataBlob::kVendorGuid, 1, 81, "MRVLumeSetup").Form(1, 0x11);
    IfrBuilder::Bytes body = {1, 0, 2, 0, kPasswordId, 0, 1, 0, 2, 0, 0x04};
    body.insert(body.end(), {1, 0, kMaxCharacters, 0});
    ifr.Raw(EFI_IFR_PASSWORD_OP, body).End().End();
    return ifr;
  }
  static EFI_STATUS EFIAPI Accept(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION, EFI_QUESTION_ID, UINT8,
                                  EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*) {
    return EFI_SUCCESS;
  }
  std::vector<UINT8> Stored(const SETUP_CONTROL* control) {
    std::vector<UINT8> bytes(kMaxCharacters * sizeof(CHAR16));
    EXPECT_EQ(VarCacheGetValue(control->VariableIndex, 2, bytes.size(), bytes.data(), false), EFI_SUCCESS);
    return bytes;
  }
};

TEST_F(RecordPassword, OnlyTypedTextIsEncoded) {
  const EFI_HII_HANDLE handle = Publish(RecordForm(), {{1, u"Password"}});
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
  const SETUP_CONTROL* control = Controls(PageOfForm(handle, 1)->PageNumber).at(0);
  ASSERT_TRUE(ControlIsPasswordStore(*control));
  EFI_HANDLE driverHandle = nullptr;
  ASSERT_EQ(gHiiDatabase->GetPackageListHandle(gHiiDatabase, handle, &driverHandle), EFI_SUCCESS);
  static EFI_HII_CONFIG_ACCESS_PROTOCOL access{};
  access.Callback = Accept;
  ASSERT_EQ(
      gBS->InstallProtocolInterface(&driverHandle, &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &access),
      EFI_SUCCESS);

  QuestionSaveOldString(control, u"abc");
  ASSERT_EQ(QuestionInvokeCallback(control, kPasswordId, QUESTION_CALLBACK_CHANGED), EFI_SUCCESS);
  CHAR16 typed[kMaxCharacters] = {u'a', u'b', u'c'};
  CHAR16* encoded = EncodePasswordCopy(typed, sizeof(typed));
  ASSERT_NE(encoded, nullptr);
  const std::vector<UINT8> expected(reinterpret_cast<UINT8*>(encoded),
                                    reinterpret_cast<UINT8*>(encoded) + sizeof(typed));
  FreePool(encoded);
  EXPECT_EQ(Stored(control), expected) << "the typed text to its terminator, encoded";

  ASSERT_EQ(QuestionInvokeCallback(control, kPasswordId, QUESTION_CALLBACK_RETRIEVE), EFI_SUCCESS);
  EXPECT_EQ(Stored(control), expected) << "a stored password is not encoded again";
  ASSERT_EQ(QuestionInvokeCallback(control, kPasswordId, QUESTION_CALLBACK_FORM_CLOSE), EFI_SUCCESS);
  EXPECT_EQ(Stored(control), expected);
}

}  // namespace
