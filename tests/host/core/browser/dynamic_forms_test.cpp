/*
 * Follows a driver's form set through replacement, removal and late publication while setup holds
 * pages built from it. The tests change the package list in the HII database, which queues a
 * notification, and PackageNotifyApply then brings pages, controls and counters into line. Most
 * checks compare page numbers, the IFR behind a control and the dynamic page count, both in memory
 * and as stored in its UEFI variable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/browser/package_notify.h"
#include "core/variables/setup_control.h"
#include "core/variables/setup_front_end.h"
#include "tests/host/core/forms/forms_fixture.h"

namespace {

// The version number doubles as the prompt ID of the TEXT in both forms, so reading a page's first
// control tells which version of the IFR it shows.
class DynamicForms : public FormsTest {
 protected:
  // The driver's form set in one of its versions: two forms, each a TEXT showing the version, the
  // first linking to the second.
  static IfrBuilder Version(UINT16 version) {
    IfrBuilder ifr;
    ifr.FormSet(kFormSetGuid, 0x10).VarStore(kStoreGuid, 1, 16, "Store");
    ifr.Form(1, 0x11).Text(version).Ref(0x30, 2).End();
    ifr.Form(2, 0x12).Text(version).End();
    ifr.End();
    return ifr;
  }
  // What the driver does from its callback: its package list is replaced in the database.
  void Replace(EFI_HII_HANDLE handle, UINT16 version) {
    const auto list = Version(version).PackageList(kListGuid, {});
    // A failed ASSERT in this helper leaves only the helper, not the test that called it; the test
    // then goes on to its own checks.
    ASSERT_EQ(
        platform_.Hii().UpdatePackageList(handle, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data())),
        EFI_SUCCESS);
  }
  static UINT16 ShownVersion(UINT16 pageNumber) {
    const SETUP_CONTROL* text = Controls(pageNumber).at(0);
    UINT16 prompt = 0;
    // The prompt ID follows the two-byte opcode header and may be unaligned, hence the copy.
    // Comparing it with PromptId catches a control whose fields and opcode come from different
    // versions.
    std::memcpy(&prompt, text->Opcode + 2, sizeof(prompt));  // through the IFR the page points to
    EXPECT_EQ(prompt, text->PromptId);
    return prompt;
  }
  static UINT64 StoredDynamicPageCount() {
    // Starts with all bits set, so a read that fails or fills fewer than eight bytes cannot pass
    // for a count of 0 or 1.
    UINT64 count = ~UINT64{0};
    UINTN size = sizeof(count);
    EXPECT_EQ(
        gRT->GetVariable(const_cast<CHAR16*>(u"DynamicPageCount"), &DYNAMIC_PAGE_VARIABLE_GUID, nullptr, &size, &count),
        EFI_SUCCESS);
    return count;
  }
};

TEST_F(DynamicForms, AFormSetReplacedFiftyTimesKeepsItsPagesAndLeaksNothing) {
  const EFI_HII_HANDLE handle = Publish(Version(0x100));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  // The count is 1 although the form set brings two pages.
  ASSERT_EQ(gDynamicPageCount, 1u);
  const UINT16 first = PageOfForm(handle, 1)->PageNumber;
  const UINT16 second = PageOfForm(handle, 2)->PageNumber;
  const UINTN pages = PageCount();

  const UINT64 mark = platform_.Memory().Mark();
  size_t liveAfterSecond = 0;
  for (UINT16 round = 1; round <= 50; ++round) {
    Replace(handle, static_cast<UINT16>(0x100 + round));
    // The database change only marks work as pending; pages stay as they were until
    // PackageNotifyApply runs and clears the mark.
    ASSERT_TRUE(gPackageNotifyPending);
    PackageNotifyApply();
    ASSERT_FALSE(gPackageNotifyPending);
    ASSERT_EQ(PageCount(), pages) << "round " << round;
    ASSERT_EQ(PageOfForm(handle, 1)->PageNumber, first) << "round " << round;
    ASSERT_EQ(PageOfForm(handle, 2)->PageNumber, second) << "round " << round;
    EXPECT_EQ(ShownVersion(first), 0x100 + round);
    EXPECT_EQ(ShownVersion(second), 0x100 + round);
    // Control 1 is the link of the first form, which has to lead to the second form's page after
    // each rebuild.
    EXPECT_EQ(Controls(first).at(1)->DestinationPage, second) << "round " << round;
    // The first replacements settle the queue record and the tables' blocks; after that nothing grows.
    if (round == 2) liveAfterSecond = platform_.Memory().LiveBlocks(mark).size();
  }
  EXPECT_EQ(platform_.Memory().LiveBlocks(mark).size(), liveAfterSecond) << platform_.Memory().DescribeLive(mark);
  EXPECT_EQ(gDynamicPageCount, 1u);
  EXPECT_EQ(StoredDynamicPageCount(), 1u);
}

TEST_F(DynamicForms, RemovingAFormSetLowersTheDynamicPageCount) {
  const EFI_HII_HANDLE handle = Publish(Version(0x100));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const UINT16 first = PageOfForm(handle, 1)->PageNumber;
  ASSERT_EQ(platform_.Hii().RemovePackageList(handle), EFI_SUCCESS);
  PackageNotifyApply();
  EXPECT_EQ(gDynamicPageCount, 0u);
  EXPECT_EQ(StoredDynamicPageCount(), 0u);
  EXPECT_EQ(Page(first)->HiiHandle, kRemovedPageHandle) << "until the update is finished";
  for (const SETUP_CONTROL* control : Controls(first)) {
    EXPECT_EQ(control->HiiHandle, kNoFormSetHandle);
    EXPECT_EQ(control->Opcode, nullptr) << "its IFR went with the form set";
  }
  // Removal has two stages: applying the notification marks the page with kRemovedPageHandle, and
  // finishing the update turns that into kNoFormSetHandle.
  EXPECT_EQ(AppDataFinishUpdate(), EFI_SUCCESS);
  EXPECT_EQ(Page(first)->HiiHandle, kNoFormSetHandle);
  EXPECT_FALSE(gDynamicUpdatePending);
}

TEST_F(DynamicForms, AFormSetPublishedWhileSetupRunsIsAddedAndCounted) {
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const UINTN pages = PageCount();
  const EFI_HII_HANDLE handle = Publish(Version(0x200));
  PackageNotifyApply();
  ASSERT_NE(PageOfForm(handle, 1), nullptr);
  EXPECT_EQ(PageCount(), pages + 2);
  EXPECT_EQ(ShownVersion(PageOfForm(handle, 1)->PageNumber), 0x200);
  EXPECT_EQ(gDynamicPageCount, 1u);
  // The new handle sits just before the last entry of the table, not at its end.
  EXPECT_EQ(gFormSetHandles[gFormSetCount - 2], handle);
}

TEST_F(DynamicForms, ReplacingThePageOnScreenAsksToReopenIt) {
  const EFI_HII_HANDLE handle = Publish(Version(0x100));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const UINT16 second = PageOfForm(handle, 2)->PageNumber;
  gUiCurrentPage = second;

  Replace(handle, 0x101);
  PackageNotifyApply();
  // The removal asked for the page again, and reading the new form set's variables took the request.
  EXPECT_EQ(gReopenPagePending, 0);
  // The page is remembered by form set handle and form ID, and both stay set after the pending
  // flag has been taken.
  EXPECT_EQ(gReopenPageHandle, handle);
  EXPECT_EQ(gReopenPageFormId, 2);
}

}  // namespace
