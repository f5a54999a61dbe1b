// The expansion card's driver, as built for the board, met by the setup core: its package list is
// the one the build compiles from board/forms2, its Config Access protocol answers for its stores
// and its callbacks round values and replace or remove its forms.
#include "board/driver2/card_forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/browser/config_access.h"
#include "core/browser/form_browser.h"
#include "core/browser/package_notify.h"
#include "core/forms/conditions.h"
#include "core/variables/save.h"
#include "tests/host/core/forms/forms_fixture.h"

namespace {

// Question finds a control by this id, so it must match the one in the card's package list.
constexpr UINT16 kLaneModeQuestion = 0x2003;

// Builds the setup core around the card's forms. The forms are installed before AppDataBuild runs
// and the cache is loaded after it, so each test starts with the card's page and its stored
// values.
class CardForms : public FormsTest {
 protected:
  // The board's own setup data, so that the card's stores take the variable indexes they take on
  // the board.
  CardForms() {
    // The setup data already in use is dropped before the board's is read from the firmware file
    // that setupData_ holds.
    SetupDataFree();
    setupData_ = std::make_unique<FirmwareFileWithSections>(
        platform_, std::initializer_list<std::vector<UINT8>>{ReadFile(VEMO_BOARD_SETUP_DATA)});
    EXPECT_EQ(SetupDataRead(platform_.ImageHandle()), EFI_SUCCESS);
    EXPECT_EQ(SetupDataResolveTables(), EFI_SUCCESS);
    // A null handle makes the install create a new one. The browser is there before the card's
    // driver, which reads values through it in its callbacks.
    EFI_HANDLE browser = nullptr;
    Handles().Install(&browser, &EFI_FORM_BROWSER2_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gFormBrowser2);
    list_ = ReadFile(VEMO_CARD_PACKAGE_LIST);
    EXPECT_EQ(CardFormsInstall(reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list_.data())), EFI_SUCCESS);
    EXPECT_EQ(AppDataBuild(), EFI_SUCCESS);
    EXPECT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
  }
  // This body runs before the members and the base fixture are destroyed, so the cache goes while
  // the platform still exists.
  ~CardForms() override {
    VarCacheFreeStoredCopy();
    VarCacheFree();
  }

  // Starts from the current HII handle on each call, so it also works after the forms were
  // replaced. A control kept from before a replacement must be looked up again. Null means that
  // form 1 or the question is not there.
  static const SETUP_CONTROL* Question(UINT16 questionId) {
    const SETUP_PAGE* page = PageOfForm(gCardHiiHandle, 1);
    if (!page) return nullptr;
    for (const SETUP_CONTROL* control : Controls(page->PageNumber)) {
      if (control->QuestionId == questionId) return control;
    }
    return nullptr;
  }
  // What a presentation does when the user edits a question.
  static EFI_STATUS Edit(UINT16 questionId, UINTN offset, UINTN width, UINT64 value) {
    // Edits go to the cache only; VarCacheSaveAll carries them to the driver. The cache takes the
    // first width bytes of the value, so a width of 2 and a value of 12 store 0C 00.
    const SETUP_CONTROL* control = Question(questionId);
    if (!control) return EFI_NOT_FOUND;
    // Has to come before the cache is written, as the cache then holds the new value.
    QuestionSaveOldValue(control);
    // An ACTION has no value to store; its driver only hears of it.
    const EFI_STATUS status = width ? VarCacheSetValue(control->VariableIndex, offset, width, &value) : EFI_SUCCESS;
    // A value that could not be stored is never announced to the driver.
    if (EFI_ERROR(status)) return status;
    return QuestionInvokeCallback(control, questionId, QUESTION_CALLBACK_CHANGED);
  }
  // Copies the driver's live configuration, so that a later comparison covers every byte of it and
  // not just the edited field.
  static std::vector<UINT8> CardBytes() {
    const auto* bytes = reinterpret_cast<const UINT8*>(&gCardConfig);
    return {bytes, bytes + sizeof(gCardConfig)};
  }

  static std::vector<UINT8> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<UINT8> bytes(std::istreambuf_iterator<char>(file), {});
    // ASSERT can't be used in a function that returns a value. A missing file reads as empty, and
    // the failure then names its path.
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
  }

  std::unique_ptr<FirmwareFileWithSections> setupData_;
  std::vector<UINT8> list_;
};

TEST_F(CardForms, ItsCheckboxHidesOneRowAndGreysAnotherAndASaveWritesOnlyTheEditedByte) {
  ASSERT_NE(Question(kCardLinkWidthQuestion), nullptr) << "the card's form set was parsed";
  EXPECT_EQ(ControlGetCondition(Question(kCardLinkWidthQuestion)), CONDITION_SUPPRESSED);
  EXPECT_EQ(ControlGetCondition(Question(kLaneModeQuestion)), CONDITION_GRAYED_OUT);

  const std::vector<UINT8> before = CardBytes();
  ASSERT_EQ(Edit(kCardExtraFeaturesQuestion, offsetof(CARD_CONFIG, ExtraFeatures), 1, 1), EFI_SUCCESS);
  EXPECT_EQ(ControlGetCondition(Question(kCardLinkWidthQuestion)), CONDITION_NONE);
  EXPECT_EQ(ControlGetCondition(Question(kLaneModeQuestion)), CONDITION_NONE);
  EXPECT_EQ(CardBytes(), before) << "nothing reaches the driver before the save";

  ASSERT_EQ(VarCacheSaveAll(), EFI_SUCCESS);
  std::vector<UINT8> expected = before;
  expected[offsetof(CARD_CONFIG, ExtraFeatures)] = 1;
  EXPECT_EQ(CardBytes(), expected);
}

// Follows one width through the layers: the driver starts at 4, the edit puts 12 in the cache, the
// CHANGED callback answers with 8, which replaces the 12, and the save writes 8. The first edit
// ticks the checkbox, without which the width row is suppressed.
TEST_F(CardForms, TheWidthTheDriverSubstitutesAtItsOffsetIsTheOneSaved) {
  ASSERT_EQ(Edit(kCardExtraFeaturesQuestion, offsetof(CARD_CONFIG, ExtraFeatures), 1, 1), EFI_SUCCESS);
  const SETUP_CONTROL* width = Question(kCardLinkWidthQuestion);
  ASSERT_NE(width, nullptr);
  ASSERT_EQ(Edit(kCardLinkWidthQuestion, offsetof(CARD_CONFIG, LinkWidth), 2, 12), EFI_SUCCESS);
  EXPECT_EQ(gCardWidthSeenByBrowser, 4) << "while deciding, the driver reads the old value through the browser";
  UINT16 cached = 0;
  ASSERT_EQ(VarCacheGetValue(width->VariableIndex, offsetof(CARD_CONFIG, LinkWidth), 2, &cached, 0), EFI_SUCCESS);
  EXPECT_EQ(cached, 8) << "12 lanes are negotiated as 8";

  ASSERT_EQ(VarCacheSaveAll(), EFI_SUCCESS);
  EXPECT_EQ(gCardConfig.LinkWidth, 8);
  EXPECT_EQ(gCardConfig.ExtraFeatures, 1);
}

TEST_F(CardForms, ItsCallbackReplacesTheOpenFormFiftyTimesThenRemovesIt) {
  const UINT16 page = PageOfForm(gCardHiiHandle, 1)->PageNumber;
  const UINTN pages = PageCount();
  const UINT64 count = gDynamicPageCount;
  const UINT64 mark = platform_.Memory().Mark();
  // The baseline is taken after the second round, so that blocks allocated once and then kept
  // don't count. A single block lost per round would still show as 48 more at the end.
  size_t liveAfterSecond = 0;
  for (UINTN round = 1; round <= 50; ++round) {
    ASSERT_EQ(Edit(kCardReplaceFormsQuestion, 0, 0, 0), EFI_SUCCESS) << "round " << round;
    // Edit only runs the driver's callback. The pages are checked after this call, once the
    // package change has been applied to them.
    PackageNotifyApply();
    ASSERT_EQ(gCardFormsReplaced, round);
    ASSERT_EQ(PageCount(), pages) << "round " << round;
    ASSERT_NE(PageOfForm(gCardHiiHandle, 1), nullptr) << "round " << round;
    ASSERT_EQ(PageOfForm(gCardHiiHandle, 1)->PageNumber, page) << "round " << round;
    // The page's records point into the package now in force: reading through them is sound
    // (the sanitizer watches every byte) and finds the question again.
    const SETUP_CONTROL* action = Question(kCardReplaceFormsQuestion);
    ASSERT_NE(action, nullptr);
    UINT16 id = 0;
    // The id lies inside packed opcode bytes and may be unaligned, hence the copy. It follows the
    // 2-byte opcode header and the 4-byte prompt and help ids, at offset 6.
    std::memcpy(&id, action->Opcode + sizeof(EFI_IFR_OP_HEADER) + offsetof(EFI_IFR_QUESTION_HEADER, QuestionId),
                sizeof(id));
    ASSERT_EQ(id, kCardReplaceFormsQuestion);
    // The results don't matter here: evaluating each condition makes the core read the expressions
    // of the new package.
    for (const SETUP_CONTROL* control : Controls(page)) ControlGetCondition(control);
    if (round == 2) liveAfterSecond = platform_.Memory().LiveBlocks(mark).size();
  }
  EXPECT_EQ(platform_.Memory().LiveBlocks(mark).size(), liveAfterSecond) << platform_.Memory().DescribeLive(mark);
  // A replaced form takes the place of the old one, so the count stays level; the removal below
  // lowers it by one.
  EXPECT_EQ(gDynamicPageCount, count);

  ASSERT_EQ(Edit(kCardRemoveFormsQuestion, 0, 0, 0), EFI_SUCCESS);
  PackageNotifyApply();
  EXPECT_EQ(gCardHiiHandle, nullptr);
  EXPECT_EQ(gDynamicPageCount, count - 1);
}

}  // namespace
