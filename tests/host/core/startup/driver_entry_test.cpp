// The driver entry on the in-memory platform: the order of the start-up, the consoles arriving
// before or after it, and entries that fail and must leave nothing behind.
#include "core/startup/driver_entry.h"

#include <gtest/gtest.h>

#include "core/browser/form_browser.h"
#include "core/post/post_display.h"
#include "core/post/post_status.h"
#include "core/setup_data/setup_data.h"
#include "runtime/efi_globals.h"
#include "tests/host/core/setup_data/setup_data_fixture.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/console_control.h"

namespace {

// Counts the switches to text mode: the POST screen set-up makes one.
struct CountingConsoleControl {
  EFI_CONSOLE_CONTROL_PROTOCOL protocol{GetMode, SetMode, LockStdIn};
  static inline UINTN textModeSwitches = 0;

  static EFI_STATUS EFIAPI GetMode(EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE*, BOOLEAN*,
                                   BOOLEAN*) {
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetMode(EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE mode) {
    if (mode == EfiConsoleControlScreenText) ++textModeSwitches;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI LockStdIn(EFI_CONSOLE_CONTROL_PROTOCOL*, CHAR16*) { return EFI_SUCCESS; }
};

// The platform the driver meets: the platform's HII services, its firmware file, a stock form
// browser, and a device path on the console-out handle so that its Graphics Output counts.
class DriverEntry : public ::testing::Test {
 protected:
  DriverEntry() : file_(platform_, {SetupDataBlob().Section()}) {}

  void InstallStockFormBrowser() { Install(&stockBrowserHandle_, &EFI_FORM_BROWSER2_PROTOCOL_GUID, &stockBrowser_); }
  void GiveGraphicsOutputADevicePath() {
    EFI_HANDLE out = gST->ConsoleOutHandle;
    Install(&out, &EFI_DEVICE_PATH_PROTOCOL_GUID, &endOfPath_);
  }
  void InstallConsoleControl(CountingConsoleControl& control) {
    EFI_HANDLE handle = nullptr;
    Install(&handle, &EFI_CONSOLE_CONTROL_PROTOCOL_GUID, &control.protocol);
  }
  void InstallEverythingButConsoleControl() {
    InstallStockFormBrowser();
    GiveGraphicsOutputADevicePath();
  }

  void* Located(const EFI_GUID& protocol) {
    void* interface = nullptr;
    return gBS->LocateProtocol(&protocol, nullptr, &interface) == EFI_SUCCESS ? interface : nullptr;
  }

  // What a failed entry must leave: the stock browser in place, none of its own protocols or
  // events, and none of its memory.
  void ExpectNothingLeftBy(EFI_STATUS status, UINTN eventsBefore) {
    EXPECT_TRUE(EFI_ERROR(status));
    EXPECT_EQ(Located(POST_DISPLAY_PROTOCOL_GUID), nullptr);
    EXPECT_EQ(Located(BGRT_STATUS_PROTOCOL_GUID), nullptr);
    EXPECT_EQ(Located(EFI_FORM_BROWSER2_PROTOCOL_GUID), &stockBrowser_);
    EXPECT_EQ(platform_.Events().OpenEventCount(), eventsBefore);
    EXPECT_EQ(gSetupHandle, nullptr);
    EXPECT_EQ(gPageDataBase, nullptr);
    EXPECT_TRUE(platform_.Memory().LiveBlocks(mark_).empty()) << platform_.Memory().DescribeLive(mark_);
  }

  void Mark() { mark_ = platform_.Memory().Mark(); }

  Platform platform_;
  FirmwareFileWithSections file_;
  UINT64 mark_ = 0;

 private:
  void Install(EFI_HANDLE* handle, const EFI_GUID* protocol, void* interface) {
    ASSERT_EQ(gBS->InstallProtocolInterface(handle, protocol, EFI_NATIVE_INTERFACE, interface), EFI_SUCCESS);
  }

  EFI_FORM_BROWSER2_PROTOCOL stockBrowser_{};
  EFI_HANDLE stockBrowserHandle_ = nullptr;
  EFI_DEVICE_PATH_PROTOCOL endOfPath_{DevicePathType::End, EndSubType::Entire, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}};
};

}  // namespace

TEST_F(DriverEntry, InstallsItsThreeProtocolsInPlaceOfTheStockFormBrowser) {
  InstallEverythingButConsoleControl();
  ASSERT_EQ(SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable()), EFI_SUCCESS);

  EXPECT_EQ(Located(POST_DISPLAY_PROTOCOL_GUID), &gPostDisplayProtocol);
  EXPECT_EQ(Located(EFI_FORM_BROWSER2_PROTOCOL_GUID), &gFormBrowser2);
  ASSERT_NE(Located(BGRT_STATUS_PROTOCOL_GUID), nullptr);
  EXPECT_EQ(platform_.Handles().HandlesWith(EFI_FORM_BROWSER2_PROTOCOL_GUID).size(), 1u);
  EXPECT_EQ(gPostStatus, POST_STATUS_ENTRY);
  EXPECT_EQ(gTuiTitleStringIds[kTitleLineEntry], 3);
  EXPECT_EQ(gTuiTitleStringIds[kVersionLineEntry], 4);
  EXPECT_TRUE(platform_.DebugLog().Contains("setup: read the setup data")) << platform_.DebugLog().Text();
  EXPECT_TRUE(platform_.DebugLog().Contains("setup: removed the stock Form Browser 2")) << platform_.DebugLog().Text();
}

TEST_F(DriverEntry, ConsolesPresentBeforeTheEntryStartThePostScreenOnceDuringIt) {
  CountingConsoleControl control, another;
  InstallEverythingButConsoleControl();
  InstallConsoleControl(control);
  ASSERT_EQ(SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable()), EFI_SUCCESS);

  EXPECT_EQ(CountingConsoleControl::textModeSwitches, 1u);
  EXPECT_EQ(gConsoleControl, &control.protocol);
  EXPECT_EQ(gConsoleArrival & 0x0F, 0x0Fu);
  EXPECT_EQ(gPostLogoStarted, 1);
  EXPECT_TRUE(platform_.Events().IsTimerArmed(gPostKeyTimer));
  EXPECT_EQ(gPostStatus, POST_STATUS_TEXT_SCREEN);

  InstallConsoleControl(another);
  EXPECT_EQ(CountingConsoleControl::textModeSwitches, 1u);
}

TEST_F(DriverEntry, ConsolesArrivingAfterTheEntryStartThePostScreenOnce) {
  CountingConsoleControl control, another;
  InstallEverythingButConsoleControl();
  ASSERT_EQ(SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable()), EFI_SUCCESS);
  EXPECT_EQ(CountingConsoleControl::textModeSwitches, 0u);
  EXPECT_EQ(gConsoleControl, nullptr);
  EXPECT_EQ(gPostKeyTimer, nullptr);

  InstallConsoleControl(control);
  EXPECT_EQ(CountingConsoleControl::textModeSwitches, 1u);
  EXPECT_EQ(gPostLogoStarted, 1);
  InstallConsoleControl(another);
  EXPECT_EQ(CountingConsoleControl::textModeSwitches, 1u);
}

TEST_F(DriverEntry, AGraphicsOutputWithoutADevicePathDoesNotCount) {
  CountingConsoleControl control;
  InstallConsoleControl(control);
  ASSERT_EQ(SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable()), EFI_SUCCESS);
  EXPECT_EQ(gConsoleArrival & 0x01, 0u);
  EXPECT_EQ(gGraphicsOutput, nullptr);
  EXPECT_EQ(CountingConsoleControl::textModeSwitches, 0u);
}

TEST_F(DriverEntry, KeepsTheConsoleInputHandleUnlessTheConsoleOutputHandleTakesKeysToo) {
  CountingConsoleControl control;
  InstallEverythingButConsoleControl();
  InstallConsoleControl(control);
  const EFI_HANDLE consoleIn = gST->ConsoleInHandle;
  ASSERT_NE(consoleIn, gST->ConsoleOutHandle);
  ASSERT_EQ(SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable()), EFI_SUCCESS);
  EXPECT_EQ(gConsoleArrival & 0x04, 0x04u);
  EXPECT_EQ(gST->ConsoleInHandle, consoleIn);
}

TEST_F(DriverEntry, ConsoleInputTakenFromTheConsoleOutputHandleWhenItCarriesSimpleTextInput) {
  CountingConsoleControl control;
  InstallEverythingButConsoleControl();
  InstallConsoleControl(control);
  EFI_HANDLE out = gST->ConsoleOutHandle;
  ASSERT_EQ(gBS->InstallProtocolInterface(&out, &EFI_SIMPLE_TEXT_INPUT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, gST->ConIn),
            EFI_SUCCESS);
  ASSERT_EQ(SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable()), EFI_SUCCESS);
  EXPECT_EQ(gST->ConsoleInHandle, gST->ConsoleOutHandle);
  const UINT32 stored = gST->Hdr.CRC32;
  gST->Hdr.CRC32 = 0;
  UINT32 computed = 0;
  gBS->CalculateCrc32(gST, gST->Hdr.HeaderSize, &computed);
  EXPECT_EQ(stored, computed);
}

TEST_F(DriverEntry, AVolumeWithoutTheBlobFailsTheEntryAndLeavesNothingInstalled) {
  FirmwareFileWithSections empty(platform_, {});
  InstallEverythingButConsoleControl();
  const UINTN events = platform_.Events().OpenEventCount();
  Mark();
  ExpectNothingLeftBy(SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable()), events);
}

TEST_F(DriverEntry, ACutBlobFailsTheEntryWithItsStatusAndLeavesNothingInstalled) {
  SetupDataBlob blob;
  blob.Cut(blob.Size() / 2);
  FirmwareFileWithSections cut(platform_, {blob.Section()});
  InstallEverythingButConsoleControl();
  const UINTN events = platform_.Events().OpenEventCount();
  Mark();
  const EFI_STATUS status = SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable());
  EXPECT_EQ(status, EFI_VOLUME_CORRUPTED);
  ExpectNothingLeftBy(status, events);
}

TEST_F(DriverEntry, WithoutTheHiiServicesTheEntryFailsAndUndoesItself) {
  platform_.RemoveHiiServices();
  InstallStockFormBrowser();
  const UINTN events = platform_.Events().OpenEventCount();
  Mark();
  ExpectNothingLeftBy(SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable()), events);
}

// Each allocation of the entry fails in turn. Until one of them is one that the entry may do
// without (such as the installation of its protocols), every failed entry undoes itself
// completely, so that the next one starts from the same state.
TEST_F(DriverEntry, EveryAllocationThatFailsTheEntryLeavesNothing) {
  CountingConsoleControl control;
  InstallEverythingButConsoleControl();
  InstallConsoleControl(control);
  const UINTN events = platform_.Events().OpenEventCount();
  UINT64 failing = 1;
  for (;; ++failing) {
    ASSERT_LT(failing, 200u);
    Mark();
    platform_.Memory().FailNth(failing);
    const EFI_STATUS status = SetupDriverEntry(platform_.ImageHandle(), platform_.SystemTable());
    platform_.Memory().FailAll(false);
    if (!EFI_ERROR(status)) break;
    SCOPED_TRACE(failing);
    ExpectNothingLeftBy(status, events);
  }
  // The screen buffers, the setup data, the progress bar and the variable cache all failed it.
  EXPECT_GT(failing, 5u);
}
