// The boxes of the POST display protocol, as another driver uses them during POST.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "core/hii/language_list.h"
#include "core/post/post_display.h"
#include "core/post/post_status.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "textui/action_input.h"
#include "textui/message_box.h"

namespace {

constexpr UINT8 kYesNo = TUI_BOX_YES_NO;

class PostBoxesTest : public TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    InstallOwnStrings(platform, {{0x38, u"Ok"},
                                 {0x39, u"Cancel"},
                                 {0x3A, u"Yes"},
                                 {0x3B, u"No"},
                                 {0x76, u"-"},
                                 {0x77, u"-"},
                                 {0x80, u"Retry"},
                                 {0x81, u"Skip"}});
    LoadLanguageList();
    keys = std::make_unique<TestKeyCodeInput>();
    gPostStatus = POST_STATUS_TEXT_SCREEN;
  }
  void TearDown() override {
    FreeLanguageList();
    TextScreenTest::TearDown();
  }
  bool ConsoleShows(const std::string& text) { return ConsoleDump(platform).find(text) != std::string::npos; }

  std::unique_ptr<TestKeyCodeInput> keys;
};

// A driver asks Yes or No with a message long enough to wrap; the answer is the button chosen.
TEST_F(PostBoxesTest, LongYesNoBoxAnswersTheButton) {
  const std::u16string message =
      u"The configuration of the storage controller has changed since the last boot. Keep the new settings?";
  UINT8 selection = 0xFF;
  PressLater(platform, {kRight, kEnter});
  std::string shown;
  platform.Events().After(VirtualTime::Milliseconds(300), [&] { shown = ConsoleDump(platform); });
  ASSERT_EQ(gPostDisplayProtocol.PostShowMessageBox(u"Storage", message.c_str(), kYesNo, &selection), EFI_SUCCESS);
  EXPECT_EQ(selection, 1) << "No";
  EXPECT_NE(shown.find("Storage"), std::string::npos);
  EXPECT_NE(shown.find("Keep the new"), std::string::npos);
  EXPECT_FALSE(ConsoleShows("Storage")) << "the screen under the box is back";
  EXPECT_EQ(gTuiActionInput, nullptr) << "the box's own input went with it";

  PressLater(platform, {kEnter});
  ASSERT_EQ(gPostDisplayProtocol.PostShowMessageBox(u"Storage", u"Again?", kYesNo, &selection), EFI_SUCCESS);
  EXPECT_EQ(selection, 0) << "Yes";
}

struct NOTIFY_CONTEXT {
  UINT8* Selection;
  EFI_STATUS* Status;
};

void EFIAPI AskFromNotification(EFI_EVENT, void* raw) {
  auto* context = static_cast<NOTIFY_CONTEXT*>(raw);
  *context->Status =
      gPostDisplayProtocol.PostShowMessageBox(u"Network", u"Boot from the network?", kYesNo, context->Selection);
}

// The same from a notification function at TPL_CALLBACK, as a driver that reacts to an event does.
TEST_F(PostBoxesTest, YesNoBoxFromANotification) {
  UINT8 selection = 0xFF;
  EFI_STATUS status = EFI_NOT_STARTED;
  NOTIFY_CONTEXT context{&selection, &status};
  EFI_EVENT event = nullptr;
  ASSERT_EQ(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, AskFromNotification, &context, &event), EFI_SUCCESS);
  PressLater(platform, {kEnter});
  ASSERT_EQ(gBS->SignalEvent(event), EFI_SUCCESS);
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(selection, 0);
  gBS->CloseEvent(event);
}

TEST_F(PostBoxesTest, BoxWithCallerButtonsAndHotKeys) {
  const UINT16 buttons[] = {0x80, 0x81};
  const POST_HOT_KEY hotKeys[] = {{ScanCode::F1, 0, 0}};
  UINT8 selection = 0;
  POST_HOT_KEY key{};
  EXPECT_EQ(gPostDisplayProtocol.PostShowMessageBoxEx(u"Disk", u"Read error", nullptr, 0, TUI_BOX_CALLER_BUTTONS,
                                                      buttons, 5, nullptr, 0, &selection, &key),
            EFI_UNSUPPORTED);
  EXPECT_EQ(gPostDisplayProtocol.PostShowMessageBoxEx(nullptr, u"Read error", nullptr, 0, TUI_BOX_OK, nullptr, 0,
                                                      nullptr, 0, &selection, &key),
            EFI_INVALID_PARAMETER);

  PressLater(platform, {kRight, kEnter});
  bool shown = false;
  platform.Events().After(VirtualTime::Milliseconds(300), [&] { shown = ConsoleShows("Retry"); });
  ASSERT_EQ(gPostDisplayProtocol.PostShowMessageBoxEx(u"Disk", u"Read error", u"F1 Help", 0, TUI_BOX_CALLER_BUTTONS,
                                                      buttons, 2, hotKeys, 1, &selection, &key),
            EFI_SUCCESS);
  EXPECT_EQ(selection, 1);
  EXPECT_TRUE(shown);

  PressLater(platform, {Char(u'x'), {ScanCode::F1, 0}});
  ASSERT_EQ(gPostDisplayProtocol.PostShowMessageBoxEx(u"Disk", u"Read error", nullptr, 0, TUI_BOX_CALLER_BUTTONS,
                                                      buttons, 2, hotKeys, 1, &selection, &key),
            EFI_SUCCESS);
  EXPECT_EQ(selection, kTuiNoChoice) << "a hot key chooses no button";
  EXPECT_EQ(key.ScanCode, ScanCode::F1);
}

TEST_F(PostBoxesTest, ProgressBoxKeepsOneMessageString) {
  void* box = nullptr;
  POST_HOT_KEY key{};
  ASSERT_EQ(gPostDisplayProtocol.PostShowProgressBox(1, u"Update", u"Erasing", u"Do not switch off", 0, &box, &key),
            EFI_SUCCESS);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(ConsoleShows("Erasing"));
  EXPECT_TRUE(ConsoleShows("Do not switch off"));

  const UINTN before = platform.Memory().LiveBlocks().size();
  for (UINTN percent = 10; percent <= 100; percent += 10) {
    const std::u16string message = u"Writing block " + std::u16string(1, static_cast<CHAR16>(u'0' + percent / 10));
    ASSERT_EQ(gPostDisplayProtocol.PostShowProgressBox(2, nullptr, message.c_str(), nullptr, percent, &box, &key),
              EFI_SUCCESS);
  }
  EXPECT_TRUE(ConsoleShows("Writing block :")) << "the last message (block 10)";
  EXPECT_TRUE(ConsoleShows(" Update ")) << "under the title it had";
  EXPECT_EQ(static_cast<TuiMessageBox*>(box)->Percent, 100u);
  EXPECT_LE(platform.Memory().LiveBlocks().size(), before + 1) << "updates do not pile up strings or buffers";
  std::cout << ConsoleDump(platform);

  ASSERT_EQ(gPostDisplayProtocol.PostShowProgressBox(3, nullptr, nullptr, nullptr, 0, &box, &key), EFI_SUCCESS);
  EXPECT_EQ(box, nullptr);
  EXPECT_FALSE(ConsoleShows("Writing")) << "the screen under the box is back";
  void* none = nullptr;
  EXPECT_EQ(gPostDisplayProtocol.PostShowProgressBox(2, nullptr, nullptr, nullptr, 5, &none, &key), EFI_UNSUPPORTED);
}

TEST_F(PostBoxesTest, ASecondTimedBoxTakesDownTheFirst) {
  EFI_EVENT first = nullptr, second = nullptr;
  ASSERT_EQ(gPostDisplayProtocol.PostShowInfoBox(u"Info", u"Fan speed low", 3, &first), EFI_SUCCESS);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(ConsoleShows("Fan speed low"));
  ASSERT_EQ(gPostDisplayProtocol.PostShowInfoBox(u"Info", u"Chassis opened", 5, &second), EFI_SUCCESS);
  EXPECT_FALSE(platform.Events().IsEvent(first)) << "the first box's timer is closed";

  const UINTN boxes = platform.Memory().LiveBlocks().size();
  platform.Events().AdvanceTime(VirtualTime::Milliseconds(5'100));
  EXPECT_FALSE(platform.Events().IsEvent(second)) << "the timer closed itself with the box";
  EXPECT_LT(platform.Memory().LiveBlocks().size(), boxes);
}

TEST_F(PostBoxesTest, BoxesNeedAConsole) {
  auto* out = gST->ConOut;
  gST->ConOut = nullptr;
  UINT8 selection = 0;
  void* box = nullptr;
  EXPECT_EQ(gPostDisplayProtocol.PostShowMessageBox(u"t", u"m", kYesNo, &selection), EFI_NOT_READY);
  EXPECT_EQ(gPostDisplayProtocol.PostShowInfoBox(u"t", u"m", 1, nullptr), EFI_NOT_READY);
  EXPECT_EQ(gPostDisplayProtocol.PostShowProgressBox(1, u"t", u"m", nullptr, 0, &box, nullptr), EFI_NOT_READY);
  EXPECT_EQ(
      gPostDisplayProtocol.PostShowMessageBoxEx(u"t", u"m", nullptr, 0, 1, nullptr, 0, nullptr, 0, nullptr, nullptr),
      EFI_NOT_READY);
  gST->ConOut = out;
  EXPECT_EQ(gPostDisplayProtocol.PostShowMenu(nullptr, 0, 0, nullptr, 0, nullptr), EFI_NOT_READY)
      << "before the boot options are loaded";
}

}  // namespace
