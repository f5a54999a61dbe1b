// Saving, discarding, loading defaults and applying a form, over forms that the build parsed
// from a published form set: its questions live in a UEFI variable "Config", so what reaches the
// store is what the platform holds afterwards. The user's answers to the boxes are scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/forms/expressions/expr_context.h"
#include "core/post/post_display.h"
#include "core/variables/defaults.h"
#include "core/variables/form_apply.h"
#include "core/variables/password_record.h"
#include "core/variables/save.h"
#include "core/variables/setup_control.h"
#include "core/variables/setup_front_end.h"
#include "tests/host/core/forms/forms_fixture.h"
#include "tests/host/core/forms/tables_context.h"
#include "tests/host/core/variables/nvar_image.h"

namespace {

using Bytes8 = std::vector<UINT8>;

constexpr UINT16 kError = 0x40;
constexpr UINT16 kFirst = 0x100;   // form 1, Config byte 0, default 3
constexpr UINT16 kSecond = 0x101;  // form 2, Config byte 1, default 4; no submit while it is 9
constexpr UINT16 kThird = 0x102;   // form 3, Config byte 2
constexpr UINT8 kYes = 0;
constexpr UINT8 kNo = 1;
constexpr UINT32 kOkBox = 1;
constexpr UINT32 kYesNoBox = 3;

struct BOX {
  std::u16string Message;
  UINT32 Type;
};
std::vector<BOX> gBoxes;
std::vector<UINT8> gAnswers;  // the buttons the user chooses, in turn; Yes once none is left

EFI_STATUS EFIAPI RecordBox(const CHAR16*, const CHAR16* message, UINT32 boxType, UINT8* selection) {
  gBoxes.push_back({message, boxType});
  if (selection) {
    *selection = gAnswers.empty() ? kYes : gAnswers.front();
    if (!gAnswers.empty()) gAnswers.erase(gAnswers.begin());
  }
  return EFI_SUCCESS;
}

std::vector<UINT32> BoxTypes() {
  std::vector<UINT32> types;
  for (const BOX& box : gBoxes) types.push_back(box.Type);
  return types;
}

class ExitActions : public FormsTest {
 protected:
  ExitActions() {
    // Conditions read and write the variable cache, as in the driver.
    context_ = kTablesContext;
    context_.GetValue = [](UINT32 index, UINTN offset, UINTN width, void* value) {
      return VarCacheGetValue(index, offset, width, value, 0);
    };
    context_.SetValue = [](UINT32 index, UINTN offset, UINTN width, const void* value) {
      return VarCacheSetValue(index, offset, width, value);
    };
    gExprContext = &context_;
    display_.PostShowMessageBox = RecordBox;
    Handles().Install(&displayHandle_, &POST_DISPLAY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &display_);
  }
  ~ExitActions() override {
    VarCacheFreeStoredCopy();
    VarCacheFree();
    VarCacheFreeArray(&gVarCacheStdDefaults, &gVarCacheStdDefaultsCount);
    VarCacheFreeArray(&gVarCacheMfgDefaults, &gVarCacheMfgDefaultsCount);
    FreePoolAndClear(&gStoredLanguage);
    gExprContext = nullptr;
  }

  // Forms 1 and 2 link to each other; form 3 stands apart. Setup is entered as the front end
  // enters it: the defaults are built and the cache loaded over them.
  void EnterSetup(const Bytes8& storedConfig) {
    platform_.Variables().Preset(u"Config", kStoreGuid, 7, storedConfig);
    IfrBuilder ifr;
    // Variables 24 and 25 keep their values when defaults are loaded: Config is the third new one.
    ifr.FormSet(kFormSetGuid, 0x10)
        .VarStoreEfi(kStoreGuid, 2, 7, 1, "Spare1")
        .VarStoreEfi(kStoreGuid, 3, 7, 1, "Spare2");
    ifr.VarStoreEfi(kStoreGuid, 1, 7, 4, "Config");
    ifr.Form(1, 0x11).Numeric(kFirst, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 255, true).Default(0, 3).End();
    ifr.Ref(0x200, 2).End();
    ifr.Form(2, 0x12).Numeric(kSecond, 1, 1, EFI_IFR_NUMERIC_SIZE_1, 0, 255, true).Default(0, 4).End();
    ifr.NoSubmitIf(kError).EqIdVal(kSecond, 9).End();
    ifr.Ref(0x201, 1).End();
    ifr.Form(3, 0x13).Numeric(kThird, 1, 2, EFI_IFR_NUMERIC_SIZE_1, 0, 255).End();
    ifr.End();
    handle_ = Publish(ifr, {{kError, u"Not with 9"}});
    ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
    ASSERT_EQ(VarCacheBuildDefaults(), EFI_SUCCESS);
    ASSERT_EQ(VarCacheLoad(&gVarCache, gVarCacheStdDefaults), EFI_SUCCESS);
    config_ = Controls(Form(1))[0]->VariableIndex;
  }

  UINTN Form(UINT16 formId) { return PageOfForm(handle_, formId)->PageNumber; }
  void Edit(UINTN offset, UINT8 value) { ASSERT_EQ(VarCacheSetValue(config_, offset, 1, &value), EFI_SUCCESS); }
  Bytes8 Stored(std::u16string_view name = u"Config", const EFI_GUID& guid = kStoreGuid) {
    const auto variable = platform_.Variables().Find(name, guid);
    return variable ? variable->Data : Bytes8{};
  }
  Bytes8 Cached(UINT32 index) const {
    const auto* bytes = static_cast<const UINT8*>(gVarCache[index].Buffer);
    return bytes ? Bytes8(bytes, bytes + gVarCache[index].Size) : Bytes8{};
  }

  EFI_HII_HANDLE handle_ = nullptr;
  UINT32 config_ = 0;

 private:
  EXPR_CONTEXT context_{};
  POST_DISPLAY_PROTOCOL display_{};
  EFI_HANDLE displayHandle_ = nullptr;
};

// A failing no-submit check and a refused write both keep the user in setup with the edits
// still cached; the user is told in either case, and a save that goes through writes the edits.
TEST_F(ExitActions, SaveIsRefusedByAFailingCheckAndReportsARefusedWrite) {
  EnterSetup({1, 2, 3, 4});
  Edit(0, 7);
  Edit(1, 9);
  EXPECT_FALSE(VarCacheSaveAllConfirmed(nullptr));
  EXPECT_EQ(Stored(), (Bytes8{1, 2, 3, 4})) << "a failing no-submit check writes nothing";
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].Message, u"Not with 9");
  EXPECT_EQ(VarCacheSaveAll(), EFI_ACCESS_DENIED);
  EXPECT_EQ(Stored(), (Bytes8{1, 2, 3, 4}));

  Edit(1, 5);
  gBoxes.clear();
  platform_.Variables().RefuseWrites(u"Config");
  EXPECT_FALSE(VarCacheSaveAllConfirmed(nullptr));
  EXPECT_EQ(BoxTypes(), std::vector<UINT32>{kOkBox}) << "the refused write is reported";
  EXPECT_EQ(Cached(config_), (Bytes8{7, 5, 3, 4}));

  platform_.Variables().AllowWrites(u"Config");
  EXPECT_TRUE(VarCacheSaveAllConfirmed(nullptr));
  EXPECT_EQ(Stored(), (Bytes8{7, 5, 3, 4}));
}

// Save & reset, Exit Without Saving and Load Previous Values do nothing when declined.
TEST_F(ExitActions, PromptsChangeNothingWhenDeclined) {
  EnterSetup({1, 2, 3, 4});
  Edit(0, 7);
  gAnswers = {kNo, kNo, kNo};
  EXPECT_FALSE(SaveChangesWithPrompt());
  EXPECT_EQ(DiscardChangesAndExit(), 0);
  EXPECT_EQ(VarCacheDiscardChanges(1, 0), EFI_ABORTED);
  EXPECT_EQ(BoxTypes(), (std::vector<UINT32>{kYesNoBox, kYesNoBox, kYesNoBox}));
  EXPECT_EQ(Stored(), (Bytes8{1, 2, 3, 4}));
  EXPECT_EQ(Cached(config_), (Bytes8{7, 2, 3, 4}));
  EXPECT_EQ(gChangesSaved, 0);
  EXPECT_EQ(gResetRequired, 0);
}

// Leaving without saving after a save keeps the reset the save asked for; the edits made since
// are dropped.
TEST_F(ExitActions, LeavingAfterASaveKeepsItsResetAndDropsLaterEdits) {
  EnterSetup({1, 2, 3, 4});
  Edit(0, 7);
  ASSERT_TRUE(SaveChangesWithPrompt());
  EXPECT_EQ(Stored(), (Bytes8{7, 2, 3, 4}));
  EXPECT_EQ(gChangesSaved, 1);
  EXPECT_EQ(gResetRequired, 1);

  Edit(2, 8);
  EXPECT_EQ(DiscardChangesAndExit(), 1);
  EXPECT_EQ(Cached(config_), (Bytes8{7, 2, 3, 4}));
  EXPECT_EQ(gResetRequired, 1);
  EXPECT_EQ(gChangesSaved, 0);
}

// The platform's default store overrides a question's IFR default with the newest record of its
// chain; loading defaults takes that, and leaves the language and the password fields alone.
TEST_F(ExitActions, LoadingDefaultsTakesTheDefaultStoreAndLeavesPasswordsAndLanguage) {
  const Bytes8 passwords(81, 0x11);
  platform_.Variables().Preset(u"MRVLumeSetup", SetupDataBlob::kVendorGuid, 3, passwords);
  platform_.Variables().Preset(u"PlatformLang", EFI_GLOBAL_VARIABLE_GUID, 7, {'f', 'r', '-', 'F', 'R', 0});
  platform_.Variables().Preset(kStdDefaultsName, kDefaultsStoreGuid, 7,
                               NvarImage({{u"Config", kStoreGuid, {5}},
                                          {u"Config", kStoreGuid, {6}},
                                          {u"MRVLumeSetup", SetupDataBlob::kVendorGuid, Bytes8(81, 0x22)},
                                          {u"PlatformLang", EFI_GLOBAL_VARIABLE_GUID, {'e', 'n', 0}}}));
  EnterSetup({1, 2, 3, 4});
  Edit(0, 7);
  Edit(1, 8);
  Edit(2, 9);

  VarCacheLoadDefaults(gVarCacheStdDefaults);
  // Byte 0 from the store's newest record, byte 1 the IFR default, byte 2 (no default of its own)
  // as stored when the defaults were built; byte 3 belongs to no question.
  EXPECT_EQ(Cached(config_), (Bytes8{6, 4, 3, 4}));
  EXPECT_EQ(Cached(VAR_INDEX_LANGUAGE), (Bytes8{'f', 'r', '-', 'F', 'R', 0}));
  const Bytes8 record = Cached(VAR_INDEX_PASSWORDS);
  ASSERT_EQ(record.size(), 81u);
  EXPECT_EQ(Bytes8(record.begin(), record.begin() + 80), Bytes8(80, 0x11));
  EXPECT_EQ(gResetRequired, 1);
  EXPECT_EQ(Stored(), (Bytes8{1, 2, 3, 4})) << "loading defaults writes nothing";
}

// A driver's FORM_APPLY writes the questions of the page shown and of the pages it links to,
// each once even though they link to each other, and leaves other edits of the same variable in
// the cache only; FORM_DISCARD puts the stored values back and keeps the callback's value out.
TEST_F(ExitActions, ApplyAndDiscardReachThePageAndItsSubPagesOnly) {
  EnterSetup({1, 2, 3, 4});
  Edit(0, 7);
  Edit(1, 8);
  Edit(2, 9);
  gUiCurrentPage = Form(1);
  EXPECT_EQ(BrowserDispatchActionRequest(EFI_BROWSER_ACTION_REQUEST_FORM_APPLY), EFI_SUCCESS);
  EXPECT_EQ(Stored(), (Bytes8{7, 8, 3, 4}));
  EXPECT_EQ(Cached(config_), (Bytes8{7, 8, 9, 4}));

  Edit(0, 5);
  Edit(1, 6);
  EXPECT_EQ(BrowserDispatchActionRequest(EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD), EFI_SUCCESS);
  EXPECT_TRUE(gFormDiscardRequested);
  EXPECT_EQ(Cached(config_), (Bytes8{7, 8, 9, 4}));

  // The visited pages were forgotten after each request: form 3 alone is applied now.
  gUiCurrentPage = Form(3);
  EXPECT_EQ(BrowserDispatchActionRequest(EFI_BROWSER_ACTION_REQUEST_FORM_APPLY), EFI_SUCCESS);
  EXPECT_EQ(Stored(), (Bytes8{7, 8, 9, 4}));
}

// An older password record is grown to the full record once, from what the cache holds; the
// defaults then follow the stored record.
TEST_F(ExitActions, AShortPasswordRecordIsGrownToTheFullRecord) {
  platform_.Variables().Preset(u"MRVLumeSetup", SetupDataBlob::kVendorGuid, 3, Bytes8(40, 0x11));
  EnterSetup({1, 2, 3, 4});
  VarCacheFreeStoredCopy();
  VarCacheFree();

  ASSERT_EQ(PasswordRecordInitialize(), EFI_SUCCESS);
  Bytes8 expected(81, 0);
  std::fill(expected.begin(), expected.begin() + 40, 0x11);
  EXPECT_EQ(Stored(u"MRVLumeSetup", SetupDataBlob::kVendorGuid), expected);
  const auto* standard = static_cast<const UINT8*>(gVarCacheStdDefaults[VAR_INDEX_PASSWORDS].Buffer);
  ASSERT_EQ(gVarCacheStdDefaults[VAR_INDEX_PASSWORDS].Size, 81u);
  EXPECT_EQ(Bytes8(standard, standard + 81), expected);
  EXPECT_EQ(gVarStoredCopy, nullptr);

  // A full record is left as it is.
  platform_.Variables().Preset(u"MRVLumeSetup", SetupDataBlob::kVendorGuid, 3, Bytes8(81, 0x33));
  ASSERT_EQ(PasswordRecordInitialize(), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"MRVLumeSetup", SetupDataBlob::kVendorGuid), Bytes8(81, 0x33));
}

}  // namespace
