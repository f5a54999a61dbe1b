#include "boot/options/key_options.h"

#include <gtest/gtest.h>

#include "board/standins/key_code_input.h"
#include "boot/post/post_hooks.h"
#include "core/hooks/hook_defaults.h"
#include "core/post/boot_flow.h"
#include "core/startup/platform_services.h"
#include "runtime/efi_globals.h"
#include "tests/host/boot/options/boot_options_fixture.h"
#include "uefi/protocol/simple_text_input.h"

namespace {

constexpr UINT16 kF5 = 0x0F;

class KeyOptions : public BootOptionsTest {
 protected:
  UINT32 BootCrc(UINT16 number) {
    const auto boot = platform_.Variables().Find(OptionName(u"Boot", number), EFI_GLOBAL_VARIABLE_GUID);
    UINT32 crc = 0;
    if (boot) gBS->CalculateCrc32(boot->Data.data(), boot->Data.size(), &crc);
    return crc;
  }
  static std::vector<UINT8> KeyBytes(UINT32 keyData, UINT32 crc, UINT16 bootOption,
                                     std::initializer_list<EFI_INPUT_KEY> keys) {
    std::vector<UINT8> bytes;
    AppendBytes(&bytes, &keyData, sizeof(keyData));
    AppendBytes(&bytes, &crc, sizeof(crc));
    AppendBytes(&bytes, &bootOption, sizeof(bootOption));
    for (const EFI_INPUT_KEY& key : keys) AppendBytes(&bytes, &key, sizeof(key));
    return bytes;
  }
  void Key(UINT16 number, std::vector<UINT8> bytes, const EFI_GUID& vendor = EFI_GLOBAL_VARIABLE_GUID) {
    platform_.Variables().Preset(OptionName(u"Key", number), vendor, kStoredAttributes, std::move(bytes));
  }
};

constexpr UINT32 Keys(UINT32 count) { return count << BootKeyData::InputKeyCountShift; }

// What the POST key watcher makes of a press of Ctrl+a.
UINT32 BootFlowAfterCtrlA() {
  gBootFlow = BootFlow::None;
  gPostChosenKeyOption = kNoKeyOption;
  Platform::Current().Keyboard().Press(0, u'a', EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED);
  PollPostHotKeys(nullptr, 0);
  return gBootFlow;
}

TEST_F(KeyOptions, ACtrlKeyBootsItsOptionUntilTheOptionChanges) {
  ASSERT_EQ(InstallKeyCodeInput(), EFI_SUCCESS);
  Boot(1, kActive, u"Disk");
  Key(0, KeyBytes(Keys(1) | BootKeyData::ControlPressed, BootCrc(1), 1, {{0, u'a'}}));

  LoadKeyOptions();
  EXPECT_EQ(BootFlowAfterCtrlA(), BootFlow::KeyOptionBoot);
  EXPECT_EQ(gPostChosenKeyOption, 1);
  ASSERT_EQ(gKeyOptionCount, 1u);
  EXPECT_EQ(gKeyOptionTable[0].ScanCode, 0);
  EXPECT_EQ(gKeyOptionTable[0].UnicodeChar, u'a');
  EXPECT_EQ(gKeyOptionTable[0].ShiftState,
            EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED);
  EXPECT_EQ(gKeyOptionTable[0].BootOption, 1);

  Boot(1, kActive, u"Disk, rewritten");
  LoadKeyOptions();
  EXPECT_EQ(gKeyOptionCount, 0u);
  EXPECT_EQ(BootFlowAfterCtrlA(), BootFlow::None);
  EXPECT_EQ(gPostChosenKeyOption, kNoKeyOption);
}

TEST_F(KeyOptions, TakesOnlyWellFormedKeysOfExistingOptions) {
  Boot(1, kActive);
  const UINT32 crc = BootCrc(1);
  const UINT32 allModifiers = BootKeyData::ShiftPressed | BootKeyData::AltPressed | BootKeyData::LogoPressed |
                              BootKeyData::MenuPressed | BootKeyData::SysReqPressed;
  Key(1, KeyBytes(Keys(2) | allModifiers, crc, 1, {{kF5, 0}, {0, u'b'}}));
  Key(2, KeyBytes(Keys(2), crc, 1, {{kF5, 0}}));                // announces a key it lacks
  Key(3, KeyBytes(Keys(1), crc, 1, {{kF5, 0}, {0, u'c'}}));     // carries one more than it announces
  Key(4, KeyBytes(Keys(1), crc, 2, {{kF5, 0}}));                // names a missing Boot0002
  Key(5, KeyBytes(Keys(1), 0, 1, {{kF5, 0}}));                  // a CRC of 0
  Key(6, KeyBytes(Keys(1), crc, 1, {{kF5, 0}}), kOtherVendor);  // not a global variable
  Key(7, {1, 2, 3});

  LoadKeyOptions();

  ASSERT_EQ(gKeyOptionCount, 1u);
  EXPECT_EQ(gKeyOptionTable[0].ScanCode, kF5);
  EXPECT_EQ(gKeyOptionTable[0].UnicodeChar, u'b');
  EXPECT_EQ(gKeyOptionTable[0].ShiftState, EFI_SHIFT_STATE_VALID | 0x3F3u);
}

TEST_F(KeyOptions, AdvertisesKeyOptionSupportKeepingTheOtherBits) {
  const struct {
    bool stored;
    UINT32 value;
    UINT32 attributes;
    UINT32 expected;
  } cases[] = {{false, 0, 0, 1}, {true, 0x30, kStoredAttributes, 0x31}};
  for (const auto& c : cases) {
    platform_.Variables().Erase(u"BootOptionSupport", EFI_GLOBAL_VARIABLE_GUID);
    if (c.stored)
      platform_.Variables().PresetValue(u"BootOptionSupport", EFI_GLOBAL_VARIABLE_GUID, c.attributes, c.value);
    LoadKeyOptions();
    const auto support = platform_.Variables().Find(u"BootOptionSupport", EFI_GLOBAL_VARIABLE_GUID);
    ASSERT_TRUE(support);
    ASSERT_EQ(support->Data.size(), 4u);
    UINT32 value = 0;
    std::memcpy(&value, support->Data.data(), 4);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(support->Attributes,
              c.stored ? c.attributes : EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS);
  }
}

TEST_F(KeyOptions, ManyKeysGrowTheTableAndEachCountsOnce) {
  Boot(1, kActive);
  const UINT32 crc = BootCrc(1);
  for (UINT16 i = 0; i < 25; ++i) Key(i, KeyBytes(Keys(1), crc, 1, {{0, static_cast<CHAR16>(u'a' + i)}}));
  LoadKeyOptions();
  LoadKeyOptions();
  ASSERT_EQ(gKeyOptionCount, 25u);
  for (UINT16 i = 0; i < 25; ++i) EXPECT_EQ(gKeyOptionTable[i].UnicodeChar, u'a' + i);
}

}  // namespace
