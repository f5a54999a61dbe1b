#include "boot/options/option_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot/options/boot_options.h"
#include "core/browser/special_controls.h"
#include "core/forms/conditions.h"
#include "core/hii/language_list.h"
#include "core/startup/driver_entry.h"
#include "core/variables/defaults.h"
#include "tests/host/core/forms/forms_fixture.h"
#include "uefi/load_option.h"

namespace {

constexpr UINT16 kListQuestion = 0x40;
constexpr UINT16 kPrompt = 0x31;
constexpr UINT16 kHelp = 0x32;

struct SHOWN_OPTION {
  std::u16string Text;
  UINT16 Value;
  UINT8 Flags;
  bool operator==(const SHOWN_OPTION&) const = default;
};

class OptionLists : public FormsTest {
 protected:
  OptionLists() {
    languages_[0] = {const_cast<char*>("en-US"), const_cast<CHAR16*>(u"en-US"), const_cast<CHAR16*>(u"English"), 0};
    languages_[1] = {const_cast<char*>("fr-FR"), const_cast<CHAR16*>(u"fr-FR"), const_cast<CHAR16*>(u"Francais"), 0};
    gLanguageList = languages_;
    gLanguageCount = 1;
    // The driver's own strings, which give the "Disabled" option its text.
    gSetupHiiHandle = Publish(OneForm([](IfrBuilder&) {}, kOtherFormSetGuid), {{kDisabledStringId, u"Disabled"}});
    handle_ = Publish(
        OneForm([](IfrBuilder& ifr) {
          // ONE_OF: prompt, help, QuestionId, store 1 at offset 4, 16-bit values.
          ifr.Raw(EFI_IFR_ONE_OF_OP,
                  {kPrompt, 0, kHelp, 0, kListQuestion, 0, 1, 0, 4, 0, 0, EFI_IFR_NUMERIC_SIZE_2, 0, 0, 0, 0, 0, 0},
                  true);
          ifr.Option(1, 0, 0, EFI_IFR_TYPE_NUM_SIZE_16).End();
        }),
        {{kPrompt, u"Boot Option"}, {kHelp, u"Which option boots first."}, {0x11, u"Boot"}});
    EXPECT_EQ(AppDataBuild(), EFI_SUCCESS);
  }
  ~OptionLists() override {
    OptionStringIdsFree();
    gBootOptionTable = {};
    gCurrentLegacyGroup = nullptr;
    gLanguageList = nullptr;
    gLanguageCount = 0;
    gSetupHiiHandle = nullptr;
  }

  SETUP_CONTROL* Question() const {
    for (const SETUP_CONTROL* control : Controls(PageOfForm(handle_, 1)->PageNumber)) {
      if (control->QuestionId == kListQuestion) return const_cast<SETUP_CONTROL*>(control);
    }
    return nullptr;
  }
  // The options the question's IFR now holds, up to the END of its scope.
  static std::vector<SHOWN_OPTION> Shown(const SETUP_CONTROL* question) {
    std::vector<SHOWN_OPTION> shown;
    const UINT8* at = question->Opcode + (question->Opcode[1] & 0x7F);
    for (; at[0] == EFI_IFR_ONE_OF_OPTION_OP; at += at[1] & 0x7F) {
      UINT16 text = 0;
      UINT16 value = 0;
      std::memcpy(&text, at + 2, sizeof(text));
      std::memcpy(&value, at + 6, sizeof(value));
      const EFI_HII_HANDLE handle = reinterpret_cast<EFI_HII_HANDLE>(question->HiiHandle);
      const PoolPtr<CHAR16> name(HiiLoadString(handle, text, nullptr));
      shown.push_back({name ? name.Get() : u"(none)", value, at[4]});
    }
    EXPECT_EQ(at[0], EFI_IFR_END_OP) << "the options end the question's scope";
    return shown;
  }
  static std::vector<EFI_STRING_ID> TextIds(const SETUP_CONTROL* question) {
    std::vector<EFI_STRING_ID> ids;
    for (const UINT8* at = question->Opcode + (question->Opcode[1] & 0x7F); at[0] == EFI_IFR_ONE_OF_OPTION_OP;
         at += at[1] & 0x7F) {
      ids.push_back(static_cast<EFI_STRING_ID>(at[2] | at[3] << 8));
    }
    return ids;
  }
  void SetBootOptions(std::vector<BOOT_OPTION> options) {
    options_ = std::move(options);
    gBootOptionTable = {options_.size(), options_.data()};
  }

  EFI_HII_HANDLE handle_ = nullptr;
  LANGUAGE_ENTRY languages_[2] = {};
  std::vector<BOOT_OPTION> options_;
};

BOOT_OPTION Option(UINT16 number, const CHAR16* name, UINT32 attributes = LOAD_OPTION_ACTIVE) {
  BOOT_OPTION option{};
  option.OptionNumber = number;
  option.Attributes = attributes;
  option.Description = const_cast<CHAR16*>(name);
  return option;
}

TEST_F(OptionLists, BootOptionsSkipHiddenOnesAndMarkTheDefaultByTablePosition) {
  SetBootOptions({Option(1, u"Disk"), Option(2, u"Shell", LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN), Option(3, u"Net")});
  gBootDisabledValue = 0xFFFF;
  ASSERT_EQ(FillBootOptionOptions(Question(), 2), EFI_SUCCESS);
  EXPECT_EQ(Shown(Question()), (std::vector<SHOWN_OPTION>{
                                   {u"Disk", 1, kListOptionFlags},
                                   {u"Net", 3, kListDefaultOptionFlags},
                                   {u"Disabled", 0xFFFF, kListOptionFlags},
                               }));
  EXPECT_EQ(Question()->HelpId, kHelp);
  EXPECT_EQ(ControlGetCondition(Question()), CONDITION_NONE);
}

TEST_F(OptionLists, FillingAgainKeepsEachNameItsStringAndFollowsARename) {
  SetBootOptions({Option(1, u"Disk"), Option(3, u"Net")});
  ASSERT_EQ(FillBootOptionOptions(Question(), 0), EFI_SUCCESS);
  const std::vector<EFI_STRING_ID> first = TextIds(Question());
  gVarCacheChanged = 0;
  options_[1].Description = const_cast<CHAR16*>(u"Network");
  ASSERT_EQ(FillBootOptionOptions(Question(), 0), EFI_SUCCESS);
  const std::vector<EFI_STRING_ID> second = TextIds(Question());
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(second[1], first[1]) << "a renamed option keeps its string";
  EXPECT_EQ(Shown(Question())[1].Text, u"Network");
  // For another form set the name is a new string each time: the cache is for the form set last filled.
  EXPECT_NE(BootOptionStringId(gSetupHiiHandle, 0), BootOptionStringId(gSetupHiiHandle, 0));
  EXPECT_EQ(BootOptionStringId(handle_, 1), first[1]);
}

TEST_F(OptionLists, ALegacyGroupListsItsDevicesAndMovesTheStorageToItsEntries) {
  LEGACY_DEVICE_ENTRY devices[3] = {{5, u"SATA 0"}, {7, u"SATA 1"}, {9, u"USB Stick"}};
  BOOT_OPTION group = Option(0x10, u"Hard Disks");
  group.LegacyGroupOffset = 0x20;
  group.DeviceCount = 3;
  group.Devices = devices;
  gBootDisabledValue = 0xFF00;
  EXPECT_EQ(FillLegacyDeviceOptions(Question(), 0), EFI_NOT_READY) << "no group is being edited";
  gCurrentLegacyGroup = &group;
  ASSERT_EQ(FillLegacyDeviceOptions(Question(), 1), EFI_SUCCESS);
  EXPECT_EQ(Shown(Question()), (std::vector<SHOWN_OPTION>{
                                   {u"SATA 0", 5, kListOptionFlags},
                                   {u"SATA 1", 7, kListDefaultOptionFlags},
                                   {u"USB Stick", 9, kListOptionFlags},
                                   {u"Disabled", 0xFF00, kListOptionFlags},
                               }));
  UINT16 offset = 0;
  std::memcpy(&offset, Question()->Opcode + 10, sizeof(offset));
  EXPECT_EQ(offset, 4 + 0x20 + 6);
}

TEST_F(OptionLists, LanguagesTakeEveryStringOfTheQuestionFromTheDriversOwnPackage) {
  gLanguageCount = 2;
  SETUP_CONTROL* question = Question();
  ASSERT_EQ(FillLanguageOptions(question), EFI_SUCCESS);
  EXPECT_EQ(question->HiiHandle, kCoreStringsHandle);
  EXPECT_EQ(Shown(question), (std::vector<SHOWN_OPTION>{
                                 {u"English", 0, kListOptionFlags},
                                 {u"Francais", 1, kListOptionFlags},
                             }));
  EXPECT_NE(languages_[0].NameStringId, 0) << "each language keeps the id of its name";
  UINT16 prompt = 0;
  std::memcpy(&prompt, question->Opcode + 2, sizeof(prompt));
  const PoolPtr<CHAR16> promptText(HiiLoadString(kOwnStrings, prompt, nullptr));
  const PoolPtr<CHAR16> helpText(HiiLoadString(kOwnStrings, question->HelpId, nullptr));
  ASSERT_TRUE(promptText && helpText);
  EXPECT_EQ(std::u16string(promptText.Get()), u"Boot Option");
  EXPECT_EQ(std::u16string(helpText.Get()), u"Which option boots first.");
}

}  // namespace
