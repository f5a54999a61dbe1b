#include "core/post/boot_flow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "tests/host/boot/options/boot_options_fixture.h"
#include "uefi/platform/cmos_fail.h"
#include "uefi/protocol/loaded_image.h"

namespace {

constexpr UINT64 kSecond = 1000000000;
constexpr UINT16 kNoValue = 0xDEAD;

// What the booted images saw, one line each: "Boot#### options", in the order they ran.
std::string gTrace;
Platform* gPlatform;

UINT16 ReadWord(const CHAR16* name) {
  UINT16 value = kNoValue;
  UINTN size = sizeof(value);
  if (EFI_ERROR(gRT->GetVariable(name, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size, &value))) return kNoValue;
  return value;
}

EFI_STATUS EFIAPI RecordingImage(EFI_HANDLE image, EFI_SYSTEM_TABLE*) {
  void* interface = nullptr;
  gBS->HandleProtocol(image, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &interface);
  const auto* loaded = static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(interface);
  char line[64];
  std::snprintf(line, sizeof(line), "Boot%04X %.*s at %llus\n", ReadWord(u"BootCurrent"),
                static_cast<int>(loaded->LoadOptionsSize), static_cast<const char*>(loaded->LoadOptions),
                static_cast<unsigned long long>(gPlatform->Events().Now() / kSecond));
  gTrace += line;
  return EFI_LOAD_ERROR;  // as a loader that gave up: the flow goes on to the next option
}

std::u16string OptionName(UINT16 number) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string name = u"Boot";
  for (int shift = 12; shift >= 0; shift -= 4) name += kDigits[(number >> shift) & 0xF];
  return name;
}

void EFIAPI PressSetupKey(EFI_EVENT, void*) { gEnterSetupRequest = 1; }

std::vector<UINT8> NamedFilePath(UINT8 name) {
  std::vector<UINT8> path = FilePath();
  path[4] = name;
  return path;
}

// A variable list with the boot timeout and BootOrder, and images registered for file paths.
class BootFlowTest : public ::testing::Test {
 protected:
  static constexpr UINT32 kVariableCount = 24;
  static constexpr UINT32 kRecordsAt = (sizeof(UINT32) * (1 + kVariableCount) + 7) & ~7u;

  BootFlowTest() {
    gPlatform = &platform_;
    list_.resize((kRecordsAt + sizeof(SETUP_VARIABLE) * kVariableCount) / sizeof(UINT64));
    auto* words = reinterpret_cast<UINT32*>(list_.data());
    words[0] = kVariableCount;
    for (UINT32 i = 0; i < kVariableCount; ++i) words[1 + i] = kRecordsAt + sizeof(SETUP_VARIABLE) * i;
    Name(VAR_INDEX_BOOT_TIMEOUT, u"Timeout");
    Name(VAR_INDEX_BOOT_ORDER, u"BootOrder");
    Name(VAR_INDEX_DRIVER_ORDER, u"DriverOrder");
    gVariableList = reinterpret_cast<const OFFSET_LIST*>(list_.data());
    gVarCache = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(kVariableCount * sizeof(VAR_CACHE_ENTRY)));
  }

  // Boot#### with optional data "<name>" whose file loads (the image records itself) unless
  // missing.
  void Boot(UINT16 number, char name, UINT32 attributes = kActive, bool missing = false) {
    const std::vector<UINT8> path = NamedFilePath(static_cast<UINT8>(name));
    if (!missing) {
      platform_.Images().RegisterFile(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path.data()), RecordingImage);
    }
    platform_.Variables().Preset(OptionName(number), EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes,
                                 LoadOptionBytes(attributes, u"Disk", path, {UINT8(name)}));
  }
  void Global(std::u16string_view name, std::vector<UINT8> bytes) {
    platform_.Variables().Preset(name, EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes, std::move(bytes));
  }
  void Timeout(UINT16 seconds) {
    platform_.Variables().PresetValue(u"Timeout", EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes, seconds);
  }

  // Runs the flow until it waits for a key with nothing booted ("No option to boot to."); the
  // first `keys` such waits get a key, the next ends the run. The trace goes to stderr.
  void RunUntilNoOptionLeft(int keys) {
    platform_.Events().SetIdleHandler([this, keys]() mutable {
      gTrace += ShowsNoOptionToBoot() ? "" : "no message\n";
      gTrace += platform_.DebugLog().Contains("setup was asked for") ? "setup\n" : "";
      if (ReadWord(u"BootNext") != kNoValue || ReadWord(u"BootCurrent") != kNoValue) gTrace += "left a variable\n";
      if (keys-- > 0) {
        gTrace += "key\n";
        platform_.Keyboard().Press(0, u' ');
        return true;
      }
      std::fprintf(stderr, "%s", gTrace.c_str());
      std::fflush(stderr);
      _exit(0);
      return false;
    });
    RunBootFlow();
  }

  bool ShowsNoOptionToBoot() {
    for (UINT32 row = 0; row < platform_.TextOut().Rows(); ++row)
      if (platform_.TextOut().RowAscii(row).find("No option to boot to.") != std::string::npos) return true;
    return false;
  }

  Platform platform_;

 private:
  void Name(UINT32 index, std::u16string_view name) {
    auto* record = reinterpret_cast<SETUP_VARIABLE*>(reinterpret_cast<UINT8*>(list_.data()) + kRecordsAt +
                                                     sizeof(SETUP_VARIABLE) * index);
    std::memcpy(record->Name, name.data(), name.size() * sizeof(CHAR16));
    record->Guid = EFI_GLOBAL_VARIABLE_GUID;
  }
  std::vector<UINT64> list_;
};

TEST(BootTimeout, CountsTenthsOfASecondUpToTheLongestTimer) {
  const struct {
    UINT16 Seconds;
    UINT16 Ticks;
  } cases[] = {{0, 0}, {1, 10}, {10, 100}, {6552, 65520}, {6553, 0xFFFE}, {0xFFFE, 0xFFFE}, {0xFFFF, 0xFFFF}};
  for (const auto& c : cases) EXPECT_EQ(BootTimeoutTicks(c.Seconds), c.Ticks) << c.Seconds;
}

// BootNext boots once (it is gone before it runs); BootOrder then passes a missing file and
// boots the next options with BootCurrent and their load options (the option of BootNext was
// added to the end of BootOrder by its repair); after a failed pass the flow tells the user and
// waits for a key before the next pass.
TEST_F(BootFlowTest, BootsBootNextOnceThenBootOrderPassAfterPass) {
  Timeout(3);
  Boot(1, 'N');
  Boot(2, 'M', kActive, /*missing=*/true);
  Boot(3, 'C');
  Boot(4, 'X');
  Global(u"BootOrder", OrderBytes({2, 3, 4}));
  Global(u"BootNext", OrderBytes({1}));
  EXPECT_EXIT(RunUntilNoOptionLeft(1), ::testing::ExitedWithCode(0),
              "^Boot0001 N at 3s\nBoot0003 C at 3s\nBoot0004 X at 3s\nBoot0001 N at 3s\nsetup\nkey\n"
              "Boot0003 C at 3s\nBoot0004 X at 3s\nBoot0001 N at 3s\nsetup\n$");
}

// BootOrder's repair puts inactive options last, where the count of bootable entries stops.
TEST_F(BootFlowTest, NeverBootsAnInactiveOptionOrAnOddSizedBootNext) {
  Timeout(0);
  Boot(1, 'A');
  Boot(2, 'I', kInactive);
  Boot(3, 'B');
  Global(u"BootOrder", OrderBytes({1, 2, 3}));
  Global(u"BootNext", std::vector<UINT8>{3, 0, 0});  // not 2 bytes: left alone
  EXPECT_EXIT(RunUntilNoOptionLeft(0), ::testing::ExitedWithCode(0), "^Boot0001 A at 0s\nBoot0003 B at 0s\nsetup\n$");
}

// With the timeout of 0xFFFF nothing boots until a key asks for something: the wait is still
// going after an hour.
TEST_F(BootFlowTest, TimeoutOfAllOnesWaitsForAKey) {
  Timeout(0xFFFF);
  Boot(1, 'A');
  Global(u"BootOrder", OrderBytes({1}));
  EFI_EVENT key = nullptr;
  gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, PressSetupKey, nullptr, &key);
  gBS->SetTimer(key, TimerRelative, 3600 * kSecond / 100);
  EXPECT_EXIT(RunUntilNoOptionLeft(0), ::testing::ExitedWithCode(0), "^Boot0001 A at 3600s\nsetup\n$");
}

// DEL during the wait enters setup, and so does a failed pass, except at the user's level.
TEST_F(BootFlowTest, TheUserLevelNeverEntersSetup) {
  const struct {
    UINT32 Level;
    const char* Trace;
  } cases[] = {{0, "^Boot0001 A at 1s\nsetup\n$"}, {kUserAccessLevel, "^Boot0001 A at 1s\n$"}};
  Timeout(5);
  Boot(1, 'A');
  Global(u"BootOrder", OrderBytes({1}));
  for (const auto& c : cases) {
    gAccessLevel = c.Level;
    EFI_EVENT key = nullptr;
    gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, PressSetupKey, nullptr, &key);
    gBS->SetTimer(key, TimerRelative, kSecond / 100);
    EXPECT_EXIT(RunUntilNoOptionLeft(0), ::testing::ExitedWithCode(0), c.Trace) << c.Level;
    gBS->CloseEvent(key);
  }
}

UINT32 StoredBootFlow() {
  UINT32 value = 0xDEADBEEF;
  UINTN size = sizeof(value);
  gRT->GetVariable(kBootFlowVariableName, &BOOT_FLOW_VARIABLE_GUID, nullptr, &size, &value);
  return value;
}

// The end-after-first-boot flow returns after the first attempt (handed over, so no image of
// ours starts), and a stored request of it that this boot did not repeat ends the flow at once.
TEST_F(BootFlowTest, EndAfterFirstBootReturnsAfterOneAttempt) {
  Timeout(5);
  Boot(1, 'A');
  Boot(2, 'B');
  Global(u"BootOrder", OrderBytes({1, 2}));
  gBootFlow = BootFlow::EndAfterFirstBoot;
  EXPECT_EQ(RunBootFlow(), EFI_UNSUPPORTED);  // no launch hook on this platform
  EXPECT_EQ(gTrace, "");
  EXPECT_EQ(gBootFlowEntryCount, 0u);
  EXPECT_EQ(gBootFlow, BootFlow::None);
  EXPECT_EQ(StoredBootFlow(), BootFlow::None);
  EXPECT_LT(platform_.Events().Now(), kSecond);

  platform_.Variables().PresetValue(kBootFlowVariableName, BOOT_FLOW_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                    BootFlow::EndAfterFirstBoot);
  gEnterSetupRequest = 1;
  EXPECT_EQ(RunBootFlow(), EFI_UNSUPPORTED);
  EXPECT_EQ(gTrace, "");
  EXPECT_EQ(gBootFlowEntryCount, 0u);
  EXPECT_EQ(StoredBootFlow(), BootFlow::None);
}

TEST_F(BootFlowTest, ANestedCallOnlyDecidesAboutSetup) {
  Boot(1, 'A');
  Global(u"BootOrder", OrderBytes({1}));
  gBootFlowEntryCount = 1;
  EXPECT_EQ(RunBootFlow(), EFI_UNSUPPORTED);
  EXPECT_EQ(gBootFlowEntryCount, 1u);
  EXPECT_EQ(gTrace, "");
}

// A flow that keeps the boot in setup waits for a key however short the timeout, and then never
// boots: setup is entered again (and, as it cannot run here, the user is told) each time.
TEST_F(BootFlowTest, AFlowThatKeepsTheBootInSetupNeverBoots) {
  Timeout(1);
  Boot(1, 'A');
  Global(u"BootOrder", OrderBytes({1}));
  platform_.Variables().PresetValue(kBootFlowVariableName, BOOT_FLOW_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                    UINT32{1});
  EFI_EVENT key = nullptr;
  gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, PressSetupKey, nullptr, &key);
  gBS->SetTimer(key, TimerRelative, 60 * kSecond / 100);
  EXPECT_EXIT(RunUntilNoOptionLeft(1), ::testing::ExitedWithCode(0), "^setup\nkey\nsetup\n$");
}

void EFIAPI CmosNotified() { gTrace += "notified\n"; }
EFI_STATUS EFIAPI CmosPromptChoosesSetup(UINT8* answer) {
  gTrace += "prompt\n";
  *answer = 1;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI CmosCheckPasses(CMOS_FAIL_PROTOCOL*) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI CmosCheckRefuses(CMOS_FAIL_PROTOCOL*) { return EFI_NOT_READY; }

// The platform's CMOS failure prompt runs when its check allows it and a failure is pending;
// choosing setup there skips the wait. Without the check only the notification goes out.
TEST_F(BootFlowTest, ACmosFailurePromptMayAskForSetup) {
  const struct {
    bool Check;
    decltype(CMOS_FAIL_CHECK_PROTOCOL::Check) Checks;
    const char* Trace;
  } cases[] = {
      {false, nullptr, "^notified\nBoot0001 A at 5s\nsetup\n$"},
      {true, CmosCheckRefuses, "^notified\nBoot0001 A at 5s\nsetup\n$"},
      {true, CmosCheckPasses, "^notified\nprompt\nBoot0001 A at 0s\nsetup\n$"},
  };
  Timeout(5);
  Boot(1, 'A');
  Global(u"BootOrder", OrderBytes({1}));
  static CMOS_FAIL_PROTOCOL failure{};
  failure.FailurePending = 1;
  failure.Prompt = CmosPromptChoosesSetup;
  failure.Notify = CmosNotified;
  EFI_HANDLE handle = nullptr;
  gBS->InstallProtocolInterface(&handle, &CMOS_FAIL_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &failure);
  for (const auto& c : cases) {
    static CMOS_FAIL_CHECK_PROTOCOL check{};
    check.Check = c.Checks;
    EFI_HANDLE checkHandle = nullptr;
    if (c.Check)
      gBS->InstallProtocolInterface(&checkHandle, &CMOS_FAIL_CHECK_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &check);
    EXPECT_EXIT(RunUntilNoOptionLeft(0), ::testing::ExitedWithCode(0), c.Trace);
    if (c.Check) gBS->UninstallProtocolInterface(checkHandle, &CMOS_FAIL_CHECK_PROTOCOL_GUID, &check);
  }
}

}  // namespace
