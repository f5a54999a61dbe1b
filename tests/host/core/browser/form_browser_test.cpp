/*
 * Exercises the two entry points of the form browser protocol. BrowserCallback lets a driver read
 * or write a buffer store as OFFSET/WIDTH/VALUE text; it depends on the flags for a running
 * callback or routing call, and on the context set by BrowserContextSwitch when several stores
 * match or no name is given. SendForm is tested for its refusals and for what a run leaves behind
 * in globals and memory. Tests set the global flags directly in place of a real callback.
 */
#include "core/browser/form_browser.h"

#include <gtest/gtest.h>

#include <string>

#include "core/browser/browser_context.h"
#include "core/browser/package_notify.h"
#include "core/hii/language_list.h"
#include "core/post/post_display.h"
#include "core/support/pool.h"
#include "core/variables/setup_control.h"
#include "tests/host/core/browser/browser_fixture.h"

namespace {

// Asks for the size first, then for the text. Any status other than EFI_BUFFER_TOO_SMALL from the
// first call is returned at once and leaves the output untouched.
EFI_STATUS Retrieve(std::u16string* out, const EFI_GUID* guid = &kStoreGuid, const CHAR16* name = u"Setup") {
  UINTN size = 0;
  EFI_STATUS status = gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, nullptr, TRUE, guid, name);
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  std::u16string text(size / sizeof(CHAR16), u'\0');
  status = gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, text.data(), TRUE, guid, name);
  // Drops the terminating null that the size counts: for OFFSET=0&WIDTH=1&VALUE=01 the size is 52
  // bytes, 26 characters, of which 25 are kept.
  text.resize(size / sizeof(CHAR16) - 1);
  *out = text;
  return status;
}

// The text is taken by value because the protocol wants a writable buffer. The size passed
// includes the terminating null.
EFI_STATUS Store(std::u16string text, const EFI_GUID* guid = &kStoreGuid, const CHAR16* name = u"Setup") {
  UINTN size = (text.size() + 1) * sizeof(CHAR16);
  return gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, text.data(), FALSE, guid, name);
}

TEST(BrowserCallback, IsRefusedOutsideCallbacksAndWithoutASize) {
  Platform platform;
  FormSetDriver driver;
  VariableList variables({BufferStore(driver.hii, u"Setup", 4)});
  UINTN size = 0;
  EXPECT_EQ(gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, nullptr, TRUE, &kStoreGuid, u"Setup"),
            EFI_UNSUPPORTED);

  gInBrowserCallback = true;
  EXPECT_EQ(gFormBrowser2.BrowserCallback(&gFormBrowser2, nullptr, nullptr, TRUE, &kStoreGuid, u"Setup"),
            EFI_INVALID_PARAMETER);
  // A null buffer is accepted only as a size query, with size 0; claiming 8 bytes without a buffer
  // is an error.
  size = 8;
  EXPECT_EQ(gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, nullptr, TRUE, &kStoreGuid, u"Setup"),
            EFI_INVALID_PARAMETER);
  std::u16string text;
  EXPECT_EQ(Retrieve(&text, &kStoreGuid, nullptr), EFI_NOT_FOUND) << "a GUID without a name";
  EXPECT_EQ(Retrieve(&text, &kStoreGuid, u"Other"), EFI_NOT_FOUND);
}

TEST(BrowserCallback, RetrievesTheWholeStoreAfterTellingItsSize) {
  Platform platform;
  FormSetDriver driver;
  VariableList variables({BufferStore(driver.hii, u"Setup", 4)});
  const UINT8 value[] = {0x11, 0x22};  // shorter than the store: the rest reads as zeros
  ASSERT_EQ(VarCacheSetValue(0, 0, sizeof(value), value), EFI_SUCCESS);
  // The routing flag alone is enough to be let in; gInBrowserCallback is not set here.
  gInConfigRouting = true;

  UINTN size = 0;
  ASSERT_EQ(gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, nullptr, TRUE, &kStoreGuid, u"Setup"),
            EFI_BUFFER_TOO_SMALL);
  // The highest byte comes first, so 11 22 followed by two zero bytes reads 00002211. With its
  // null the text has 32 characters, 64 bytes.
  const std::u16string expected = u"OFFSET=0&WIDTH=4&VALUE=00002211";
  EXPECT_EQ(size, (expected.size() + 1) * sizeof(CHAR16));
  std::u16string text;
  ASSERT_EQ(Retrieve(&text), EFI_SUCCESS);
  EXPECT_EQ(text, expected);
}

TEST(BrowserCallback, StoresEachBlockAtItsOffsetAndWidth) {
  Platform platform;
  FormSetDriver driver;
  VariableList variables({BufferStore(driver.hii, u"Setup", 4)});
  const UINT8 value[] = {1, 2, 3, 4};
  ASSERT_EQ(VarCacheSetValue(0, 0, sizeof(value), value), EFI_SUCCESS);
  gInBrowserCallback = true;

  ASSERT_EQ(Store(u"OFFSET=0&WIDTH=2&VALUE=BBAA"), EFI_SUCCESS);
  EXPECT_EQ(CachedBytes(0), (std::vector<UINT8>{0xAA, 0xBB, 3, 4})) << "a short value leaves the rest";
  // Only the low byte of 0C0B fits a width of 1, so 0B is stored and 0C is dropped. A single digit
  // is accepted too: D becomes 0x0D.
  ASSERT_EQ(Store(u"OFFSET=2&WIDTH=1&VALUE=0C0B&OFFSET=3&WIDTH=1&VALUE=D"), EFI_SUCCESS);
  EXPECT_EQ(CachedBytes(0), (std::vector<UINT8>{0xAA, 0xBB, 0x0B, 0x0D})) << "each block at its own offset";
  // The second block would end at byte 5 of a 4-byte store. The first one is valid and would have
  // zeroed bytes 1 and 2, so the unchanged bytes show that nothing is written before all blocks
  // are checked.
  ASSERT_EQ(Store(u"OFFSET=1&WIDTH=2&VALUE=0&OFFSET=3&WIDTH=2&VALUE=FFFF"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(CachedBytes(0), (std::vector<UINT8>{0xAA, 0xBB, 0x0B, 0x0D})) << "a block past the store refuses it all";
  ASSERT_EQ(Store(u"OFFSET=0&VALUE=FFFF"), EFI_SUCCESS);
  EXPECT_EQ(CachedBytes(0), (std::vector<UINT8>{0xAA, 0xBB, 0x0B, 0x0D})) << "no WIDTH, no change";

  std::u16string unterminated = u"OFFSET=0&WIDTH=1&VALUE=77";
  // Covers 24 of the 25 characters, so the value is read as 7; reading on to the null would give
  // 0x77.
  UINTN size = (unterminated.size() - 1) * sizeof(CHAR16);  // the caller's size ends before the last digit
  ASSERT_EQ(gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, unterminated.data(), FALSE, &kStoreGuid, u"Setup"),
            EFI_SUCCESS);
  EXPECT_EQ(CachedBytes(0)[0], 7);
}

TEST(BrowserCallback, PrefersTheStoreOfTheCallingFormSet) {
  Platform platform;
  FormSetDriver first;
  FormSetDriver second;
  FormSetDriver third;
  // The three stores share GUID and name and differ only in owner. They land at indexes 0, 16 and
  // 17, and each is given its own number k as content.
  VariableList variables(Stores({BufferStore(first.hii, u"Setup", 1), BufferStore(second.hii, u"Setup", 1),
                                 BufferStore(third.hii, u"Setup", 1)}));
  for (UINT8 k = 0; k < 3; ++k) ASSERT_EQ(VarCacheSetValue(StoreIndex(k), 0, 1, &k), EFI_SUCCESS);
  gInBrowserCallback = true;

  std::u16string text;
  BrowserContextSwitch(second.hii, 0);
  ASSERT_EQ(Retrieve(&text), EFI_SUCCESS);
  EXPECT_EQ(text, u"OFFSET=0&WIDTH=1&VALUE=01");
  BrowserContextSwitch(nullptr, 0);
  ASSERT_EQ(Retrieve(&text), EFI_SUCCESS);
  EXPECT_EQ(text, u"OFFSET=0&WIDTH=1&VALUE=02") << "no callback of theirs: the last of that name";
}

TEST(BrowserCallback, WithoutAGuidMeansTheCallbacksVariable) {
  Platform platform;
  FormSetDriver driver;
  VariableList variables(Stores({BufferStore(driver.hii, u"Setup", 1), BufferStore(driver.hii, u"Two", 1)}));
  const UINT8 value = 9;
  ASSERT_EQ(VarCacheSetValue(StoreIndex(1), 0, 1, &value), EFI_SUCCESS);
  gInBrowserCallback = true;

  std::u16string text;
  BrowserContextSwitch(driver.hii, StoreIndex(1));
  ASSERT_EQ(Retrieve(&text, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(text, u"OFFSET=0&WIDTH=1&VALUE=09");
  // Index 1 is one of the filler records that Stores puts between the first store and the rest.
  BrowserContextSwitch(driver.hii, 1);
  EXPECT_EQ(Retrieve(&text, nullptr, nullptr), EFI_INVALID_PARAMETER) << "a UEFI variable";
  // The list has 17 records, so 40 is past its end. The protocol is called directly because
  // Retrieve would not show the size, which has to stay 0.
  BrowserContextSwitch(driver.hii, 40);
  UINTN size = 0;
  EXPECT_EQ(gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, nullptr, TRUE, nullptr, nullptr), EFI_SUCCESS)
      << "beyond the list: nothing done";
  EXPECT_EQ(size, 0u);
}

// The POST display's message box, as another driver sees it.
struct MessageBoxWatch {
  MessageBoxWatch() {
    // Show gets no context argument, so it finds the instance through this static pointer. The
    // watch built last receives the boxes, so a test should hold one at a time.
    self = this;
    display.PostShowMessageBox = &Show;
    // A null handle makes the install create a new one, which keeps the display apart from the
    // form set driver's handle.
    EFI_HANDLE handle = nullptr;
    EXPECT_EQ(gBS->InstallProtocolInterface(&handle, &POST_DISPLAY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &display),
              EFI_SUCCESS);
  }
  static EFI_STATUS EFIAPI Show(const CHAR16* title, const CHAR16* message, UINT32 type, UINT8*) {
    // The type is added to the character 0, so it reads as a digit for values 0 to 9; a box of
    // type 1 ends in |1.
    self->shown.push_back(std::u16string(title) + u"|" + message + u"|" + static_cast<char16_t>(u'0' + type));
    return EFI_SUCCESS;
  }
  static inline MessageBoxWatch* self = nullptr;
  POST_DISPLAY_PROTOCOL display{};
  std::vector<std::u16string> shown;
};

TEST(SendForm, IsRefusedWhileSetupRuns) {
  Platform platform;
  FormSetDriver driver;
  MessageBoxWatch boxes;
  gInSetup = true;
  EXPECT_EQ(gFormBrowser2.SendForm(&gFormBrowser2, &driver.hii, 1, nullptr, 0, nullptr, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ(boxes.shown, (std::vector<std::u16string>{
                             u"SendForm Unsupported|SendForm Not suppored Nestedly or from Valid Setup Context!|1"}));
}

TEST(SendForm, NeedsHandlesWithForms) {
  Platform platform;
  FormSetDriver driver;
  MessageBoxWatch boxes;
  EFI_HII_HANDLE strangers[] = {reinterpret_cast<EFI_HII_HANDLE>(0x5151)};
  EXPECT_EQ(gFormBrowser2.SendForm(&gFormBrowser2, nullptr, 1, nullptr, 0, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(gFormBrowser2.SendForm(&gFormBrowser2, strangers, 0, nullptr, 0, nullptr, nullptr), EFI_INVALID_PARAMETER);
  // A well-formed request whose handles are all unknown gets EFI_NOT_FOUND. None of these three
  // refusals shows a box or leaves handles in the global.
  EXPECT_EQ(gFormBrowser2.SendForm(&gFormBrowser2, strangers, 1, nullptr, 0, nullptr, nullptr), EFI_NOT_FOUND);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(gSendFormHandles, nullptr);
}

TEST(SendForm, RunsSetupForTheCallersFormSetsAndForgetsThemAfter) {
  Platform platform;
  FormSetDriver driver;
  // One unknown handle beside a known one does not stop the run: it gets past the EFI_NOT_FOUND of
  // the test above.
  EFI_HII_HANDLE handles[] = {reinterpret_cast<EFI_HII_HANDLE>(0x5151), driver.hii};
  // Taken before the notification is queued, so the queue's memory counts as well; the driver's
  // own set-up came earlier and does not.
  const UINT64 mark = platform.Memory().Mark();
  // A notification queued during the run is dropped when it ends.
  ASSERT_EQ(
      PackageNotifyCallback(EFI_HII_PACKAGE_FORMS, nullptr, nullptr, driver.hii, EFI_HII_DATABASE_NOTIFY_ADD_PACK),
      EFI_SUCCESS);

  // No front end is built in yet, so setup cannot be shown; the run still ends cleanly.
  EXPECT_EQ(gFormBrowser2.SendForm(&gFormBrowser2, handles, 2, &kStoreGuid, 0, nullptr, nullptr), EFI_UNSUPPORTED);
  EXPECT_FALSE(gInSetup);
  EXPECT_EQ(gSendFormHandles, nullptr);
  EXPECT_EQ(gSendFormHandleCount, 0u);
  EXPECT_EQ(gPackageNotifyQueue->Count, 0u);
  // The run empties the queue but keeps its block, so it is released here before the check for
  // live blocks.
  FreePoolAndClear(&gPackageNotifyQueue);
  FreeLanguageList();  // built by the POST screen set-up, kept for the driver's life
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

}  // namespace
