#include "core/browser/package_notify.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/forms/app_data.h"
#include "core/support/pool.h"
#include "tests/host/core/browser/browser_fixture.h"

namespace {

constexpr UINT64 kNew = EFI_HII_DATABASE_NOTIFY_NEW_PACK;
constexpr UINT64 kRemove = EFI_HII_DATABASE_NOTIFY_REMOVE_PACK;
constexpr UINT64 kAdd = EFI_HII_DATABASE_NOTIFY_ADD_PACK;

EFI_HII_HANDLE Handle(char name) { return reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(name)); }

// A and B are collected form sets; C is not.
class Collected {
 public:
  Collected() {
    entries_[0].HiiHandle = Handle('A');
    entries_[1].HiiHandle = Handle('B');
    entries_[2].HiiHandle = Handle('A');  // the setup data's entry
    gFormSetTable = entries_;
    gFormSetCount = 3;
  }
  ~Collected() {
    gFormSetTable = nullptr;
    gFormSetCount = 0;
  }

 private:
  FORMSET_ENTRY entries_[3]{};
};

void Queue(const std::string& notifications) {
  for (size_t i = 0; i + 1 < notifications.size(); i += 3) {
    const char kind = notifications[i];
    const UINT64 type = kind == 'N' ? kNew : kind == 'R' ? kRemove : kAdd;
    ASSERT_EQ(PackageNotifyCallback(EFI_HII_PACKAGE_FORMS, nullptr, nullptr, Handle(notifications[i + 1]), type),
              EFI_SUCCESS);
  }
}

// The queue from head to tail, as "RA AB ...", checked against its links and count.
std::string Queued() {
  std::string out;
  UINT64 count = 0;
  const PACKAGE_NOTIFY_NODE* previous = nullptr;
  for (const PACKAGE_NOTIFY_NODE* node = gPackageNotifyQueue->Head; node; node = node->Next) {
    EXPECT_EQ(node->Previous, previous);
    if (!out.empty()) out += ' ';
    out += node->NotifyType == kNew ? 'N' : node->NotifyType == kRemove ? 'R' : 'A';
    out += static_cast<char>(reinterpret_cast<UINTN>(node->HiiHandle));
    previous = node;
    ++count;
  }
  EXPECT_EQ(gPackageNotifyQueue->Tail, previous);
  EXPECT_EQ(gPackageNotifyQueue->Count, count);
  return out;
}

TEST(PackageNotifyProcess, DropsRepeatedCancellingAndForeignNotifications) {
  struct CASE {
    const char* Queued;
    char PendingRemoval;  // 0: none
    const char* Left;
    EFI_STATUS Result;
  } cases[] = {
      {"RA NA", 0, "", EFI_SUCCESS},       // removed and published again: nothing changed
      {"RA AA", 0, "RA AA", EFI_SUCCESS},  // a replacement: both stay
      {"RA RA AA AA", 0, "RA AA", EFI_SUCCESS},
      {"AA AA", 0, "AA", EFI_SUCCESS},       // only the first addition
      {"RC AC NC", 0, "NC", EFI_NOT_FOUND},  // not collected: only the new form set stays
      {"NA RB AB", 0, "NA RB AB", EFI_SUCCESS},
      {"AA RB AB", 0, "AA RB AB", EFI_SUCCESS},
      {"AA AB RB", 'B', "AA", EFI_SUCCESS},  // a pending removal's later notifications go
      {"AA RA", 0, "AA RA", EFI_SUCCESS},    // the nodes after the removal are not looked at
  };
  for (const CASE& c : cases) {
    Platform platform;
    Collected collected;
    const UINT64 mark = platform.Memory().Mark();
    Queue(c.Queued);
    gDynamicUpdatePending = c.PendingRemoval != 0;
    gRemovedFormSetHandle = c.PendingRemoval ? Handle(c.PendingRemoval) : nullptr;
    EXPECT_EQ(PackageNotifyProcess(), c.Result) << c.Queued;
    EXPECT_EQ(Queued(), c.Left) << c.Queued;
    EXPECT_TRUE(gPackageNotifyPending);
    PackageNotifyDropAll();
    FreePoolAndClear(&gPackageNotifyQueue);
    EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << c.Queued << platform.Memory().DescribeLive(mark);
  }
}

TEST(PackageNotifyProcess, AnEmptyQueueIsDone) {
  Platform platform;
  EXPECT_EQ(PackageNotifyProcess(), EFI_SUCCESS);
  EXPECT_EQ(PackageNotifyFind(FIND_THIS_NODE, nullptr, nullptr), EFI_INVALID_PARAMETER);
  Queue("NA");
  PackageNotifyUnlink(gPackageNotifyQueue->Head);
  EXPECT_EQ(PackageNotifyProcess(), EFI_SUCCESS);
  EXPECT_EQ(PackageNotifyFind(FIND_OTHERS_OF_HANDLE, Handle('A'), nullptr), EFI_NOT_FOUND);
}

TEST(PackageNotifyCallback, KeepsTheFormsOfNewAndAddedListsAsTheyWere) {
  Platform platform;
  FormSetDriver driver;
  ASSERT_EQ(PackageNotifyCallback(EFI_HII_PACKAGE_FORMS, nullptr, nullptr, driver.hii, kAdd), EFI_SUCCESS);
  ASSERT_EQ(PackageNotifyCallback(EFI_HII_PACKAGE_FORMS, nullptr, nullptr, driver.hii, kRemove), EFI_SUCCESS);
  ASSERT_EQ(PackageNotifyCallback(EFI_HII_PACKAGE_FORMS, nullptr, nullptr, Handle('C'), kNew), EFI_SUCCESS);
  const PACKAGE_NOTIFY_NODE* added = gPackageNotifyQueue->Head;
  ASSERT_NE(added->Package, nullptr);
  EXPECT_EQ(added->Package[sizeof(EFI_HII_PACKAGE_HEADER)], EFI_IFR_FORM_SET_OP);
  EXPECT_GT(added->ListSize, 0u);
  EXPECT_EQ(added->Next->Package, nullptr) << "a removal carries no forms";
  EXPECT_EQ(added->Next->Next->Package, nullptr) << "a list that cannot be exported is queued without";
  EXPECT_EQ(gPackageNotifyQueue->Count, 3u);

  const UINT64 mark = platform.Memory().Mark();
  platform.Memory().FailNth(1);
  EXPECT_EQ(PackageNotifyCallback(EFI_HII_PACKAGE_FORMS, nullptr, nullptr, driver.hii, kRemove), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(gPackageNotifyQueue->Count, 3u);
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty());
}

}  // namespace
