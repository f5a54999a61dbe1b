// The boot-now menus over a boot list whose BootOrder is unlike the order the options were made.
#include "boot/menus/boot_menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boot/options/boot_options.h"
#include "core/hii/language_list.h"
#include "core/post/boot_flow.h"
#include "core/post/boot_popup.h"
#include "core/post/post_display.h"
#include "core/post/post_status.h"
#include "tests/host/boot/options/boot_options_fixture.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"

namespace {

std::vector<UINT16> gBooted;
EFI_STATUS EFIAPI NoteBootCurrent(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  UINT16 current = 0;
  UINTN size = sizeof(current);
  gRT->GetVariable(u"BootCurrent", &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size, &current);
  gBooted.push_back(current);
  return EFI_SUCCESS;
}

std::vector<UINT8> ProgramPath(UINT8 device) {
  std::vector<UINT8> path = {DevicePathType::Hardware, 1, 6, 0, 0, device};
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  return path;
}

class BootMenusTest : public BootOptionsTest {
 protected:
  void SetUp() override {
    gBooted.clear();
    gTuiScreenColumns = kTuiMaxColumns;
    gTuiScreenRows = kTuiMaxRows;
    ASSERT_EQ(TuiAllocateScreenBuffers(), EFI_SUCCESS);
    InstallOwnStrings(platform_, {{1, u"English"},
                                  {0x4E, u"Please select boot device:"},
                                  {0x52, u"ESC to boot using defaults"},
                                  {0x53, u"Enter Setup"}});
    LoadLanguageList();
    keys_ = std::make_unique<TestKeyCodeInput>();
    EFI_HANDLE handle = nullptr;
    gBS->InstallProtocolInterface(&handle, &POST_DISPLAY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gPostDisplayProtocol);
    gPostStatus = POST_STATUS_BOOT_OPTIONS_LOADED;
    gEnterSetupRequest = 0;
  }
  void TearDown() override {
    FreeLanguageList();
    TuiFreeScreenBuffers();
  }

  // Options 1 to count, made in that order, each starting its own program; BootOrder as given.
  void MakeOptions(UINT16 count, std::initializer_list<UINT16> order, std::u16string_view prefix = u"Program ") {
    for (UINT16 number = 1; number <= count; ++number) {
      paths_.push_back(ProgramPath(static_cast<UINT8>(number)));
      platform_.Images().RegisterFile(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(paths_.back().data()),
                                      NoteBootCurrent);
      Boot(number, kActive, std::u16string(prefix) + std::u16string(1, u'A' + number - 1), paths_.back());
    }
    StoredOrder(u"BootOrder", order);
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    CachedOrder(VAR_INDEX_BOOT_ORDER, order);
    ASSERT_EQ(BootMenuPrepare(), EFI_SUCCESS);
    CachedOrder(VAR_INDEX_BOOT_ORDER, order);
  }
  std::string Screen() { return ConsoleDump(platform_); }

  std::unique_ptr<TestKeyCodeInput> keys_;
  std::vector<std::vector<UINT8>> paths_;
};

// Each entry of the boot-device popup starts the program it names, then the others are tried in
// BootOrder order.
TEST_F(BootMenusTest, EachPopupEntryBootsItsOwnProgram) {
  MakeOptions(3, {3, 1, 2});
  for (UINT16 pick = 0; pick < 3; ++pick) {
    gBooted.clear();
    std::vector<TEST_KEY> presses(pick, kDown);
    presses.push_back(kEnter);
    PressLater(platform_, presses);
    BootDevicePopup();
    EXPECT_EQ(gBootMenuSelection, pick);
    BootMenuBootSelection();
    const UINT16 order[] = {3, 1, 2};
    ASSERT_EQ(gBooted.size(), 3u);
    EXPECT_EQ(gBooted[0], order[pick]) << "the program of the entry picked starts first";
  }
  EXPECT_EQ(gBootFlow, BootFlow::None);
}

TEST_F(BootMenusTest, EscapeAndEnterSetup) {
  MakeOptions(2, {2, 1});
  PressLater(platform_, {kDown, kEscape});
  BootDevicePopup();
  EXPECT_EQ(gBootMenuSelection, 0u) << "Escape boots the defaults";
  PressLater(platform_, {kDown, kDown, kEnter});
  BootDevicePopup();
  EXPECT_EQ(gEnterSetupRequest, 1);
  BootMenuBootSelection();
  EXPECT_TRUE(gBooted.empty()) << "nothing boots while setup is asked for";
}

// Through the boot-flow path: the popup, then the BBS popup hook, which notes its call and boots.
TEST_F(BootMenusTest, TheBootPopupOfTheBootFlow) {
  MakeOptions(2, {2, 1});
  PressLater(platform_, {kDown, kEnter});
  EXPECT_EQ(TuiShowBootPopup(), EFI_SUCCESS);
  ASSERT_FALSE(gBooted.empty());
  EXPECT_EQ(gBooted[0], 1);
  const auto called = platform_.Variables().Find(u"BbsPopupCalled", BBS_POPUP_CALLED_GUID);
  ASSERT_TRUE(called);
  EXPECT_EQ(called->Data, (std::vector<UINT8>{0xAA, 0x55, 0xAA, 0x55}));
}

// Twelve entries: eight rows, the arrow below, and Down on the eighth scrolls by one; a long name
// is cut to 25 characters and "...".
TEST_F(BootMenusTest, BbsMenuScrollsAndShortensNames) {
  MakeOptions(12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, u"A boot program with a rather long name ");
  std::vector<TEST_KEY> presses(8, kDown);
  presses.push_back(kEnter);
  std::string top, scrolled;
  platform_.Events().After(VirtualTime::Milliseconds(100), [&] { top = Screen(); });
  platform_.Events().After(VirtualTime::Milliseconds(1700), [&] { scrolled = Screen(); });
  PressLater(platform_, presses);
  BootMenuShow();
  EXPECT_EQ(gBootMenuSelection, 8u);
  EXPECT_EQ(ConsoleRow(platform_, 8, 30, 8), "BBS MENU");
  EXPECT_NE(top.find("A boot program with a rat...  "), std::string::npos) << top;
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> rows;
    for (UINTN row = 9; row <= 18; ++row) rows.push_back(ConsoleRow(platform_, row, 17, 35));
    return rows;
  }();
  EXPECT_EQ(lines.front(), "+---------------------------------+");
  EXPECT_EQ(lines.back(), "+---------------------------------+");
  EXPECT_EQ(ConsoleRow(platform_, 17, 50, 1), "v") << "more entries follow";
  EXPECT_EQ(ConsoleRow(platform_, 10, 50, 1), "^") << "and some lie above";
  EXPECT_EQ(gBootMenuWindowRow, 7u);
  EXPECT_EQ(gBootMenuIndex, 8u);
}

}  // namespace
