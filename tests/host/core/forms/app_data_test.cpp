// The application data build over the form sets of the HII database: which form sets become
// pages, how a malformed one fails without taking the others along, the root page's entries,
// and the build's time as form sets grow.
#include "core/forms/app_data.h"

#include <functional>

#include "core/variables/var_cache.h"
#include "tests/host/core/forms/forms_fixture.h"
#include "uefi/runtime_services.h"

namespace {

class AppData : public FormsTest {
 protected:
  static UINT64 StoredDynamicPageCount() {
    UINT64 count = ~UINT64{0};
    UINTN size = sizeof(count);
    UINT32 attributes = 0;
    EXPECT_EQ(gRT->GetVariable(const_cast<CHAR16*>(u"DynamicPageCount"), &DYNAMIC_PAGE_VARIABLE_GUID, &attributes,
                               &size, &count),
              EFI_SUCCESS);
    EXPECT_EQ(size, sizeof(count));
    return count;
  }
  // A form set that uses every kind of record the build makes: stores of each kind, questions with
  // defaults, checks and refresh groups, links, nested conditions and a subtitle scope.
  static IfrBuilder EveryKindOfRecord() {
    const EFI_GUID group = {0x6E0E0000, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    return OneForm([&](IfrBuilder& ifr) {
      ifr.VarStoreNameValue(kOtherFormSetGuid, 2)
          .VarStoreEfi(kOtherFormSetGuid, 3, 7, 8, "Efi")
          .Subtitle(0x30, true)
          .SuppressIf()
          .EqIdVal(0x100, 1)
          .Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_2, 0, 9, true)
          .Default(0, 3, EFI_IFR_TYPE_NUM_SIZE_16)
          .InconsistentIf(0x40)
          .False()
          .End()
          .RefreshId(group)
          .End()
          .End()
          .OneOf(0x101, 2, 0x60, EFI_IFR_NUMERIC_SIZE_1)
          .Option(0x20, EFI_IFR_OPTION_DEFAULT, 1)
          .End()
          .Checkbox(0x102, 3, 0, EFI_IFR_CHECKBOX_DEFAULT)
          .Ref(0x103, 1)
          .End();
    });
  }

  // A well-formed form set of one form with one question.
  static IfrBuilder GoodFormSet() {
    return OneForm([](IfrBuilder& ifr) { ifr.Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9); }, kOtherFormSetGuid);
  }
};

TEST_F(AppData, WithoutFormSetsOnlyTheCompiledPagesStand) {
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  EXPECT_EQ(PageCount(), 2u);
  EXPECT_EQ(Page(1)->FormId, 0x2711);
  EXPECT_EQ(Page(1)->HiiHandle, kNoFormSetHandle);
  EXPECT_EQ(gDynamicPageCount, 0u);
  EXPECT_EQ(StoredDynamicPageCount(), 0u);
  EXPECT_EQ(OffsetListCount(gVariableList), SetupDataBlob::kVariableCount);

  // Freeing gives the compiled tables back; building again gives the same tables.
  EXPECT_EQ(AppDataFree(), EFI_SUCCESS);
  EXPECT_EQ(gPageList, gStaticPageList);
  EXPECT_EQ(gVariableList, gStaticVariableList);
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  EXPECT_EQ(PageCount(), 2u);
}

// A compiled page stands for its form set's form while the forms package is the one it was
// compiled from: it takes the form set's handle, and its control's IFR offsets become pointers
// into the package; the form set is not parsed again.
TEST_F(AppData, ACompiledPageStandsForItsUnchangedFormSet) {
  IfrBuilder ifr;
  ifr.FormSet(EFI_GUID{}, 0x10).VarStore(kStoreGuid, 1, 16, "Store").Form(0x2711, 0x11).SuppressIf();
  const UINTN condition = sizeof(EFI_HII_PACKAGE_HEADER) + ifr.Mark();
  ifr.EqIdVal(0x100, 1).Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9);
  const UINTN question = sizeof(EFI_HII_PACKAGE_HEADER) + ifr.Mark();
  ifr.End().End().End();
  SetupDataBlob blob;  // its page 0x2711 names key 0: no GUID, class 0, subclass 0
  blob.FirstControl().Type = CTRL_NUMERIC;
  blob.FirstControl().Opcode = reinterpret_cast<const UINT8*>(question);
  blob.FirstControl().ConditionStart = reinterpret_cast<const UINT8*>(static_cast<INT64>(condition - question));
  LoadSetupData(blob);
  const EFI_HII_HANDLE handle = Publish(ifr);
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);

  ASSERT_EQ(PageCount(), 2u);
  EXPECT_EQ(Page(1)->HiiHandle, reinterpret_cast<UINT64>(handle));
  const SETUP_CONTROL* control = Controls(1).at(0);
  EXPECT_EQ(control->HiiHandle, reinterpret_cast<UINT64>(handle));
  EXPECT_EQ(control->Opcode, gFormSetTable[0].Package + question);
  EXPECT_EQ(control->ConditionStart, gFormSetTable[0].Package + condition);
  EXPECT_EQ(gDynamicPageCount, 0u);
}

// Only form sets of the platform-setup and driver-health classes become pages; driver health
// is offered at the top but not hung under the board's page of other drivers, and not counted.
TEST_F(AppData, FormSetsAreTakenByTheirClass) {
  const EFI_GUID otherClass = {0xC1A55000, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  IfrBuilder foreign;
  foreign.FormSet(kFormSetGuid, 0x10, 0, otherClass).Form(1, 0x11).Text(0x30).End().End();
  IfrBuilder health;
  health.FormSet(kOtherFormSetGuid, 0x12, 0, EFI_HII_DRIVER_HEALTH_FORMSET_GUID).Form(1, 0x13).Text(0x31).End().End();
  const EFI_HII_HANDLE foreignHandle = Publish(foreign);
  const EFI_HII_HANDLE healthHandle = Publish(health);
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);

  EXPECT_EQ(PageOfForm(foreignHandle, 1), nullptr);
  const SETUP_PAGE* page = PageOfForm(healthHandle, 1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Flags, PageFlag::TopLevel);
  EXPECT_EQ(page->TitleId, 0x12);
  EXPECT_EQ(gDynamicPageCount, 0u);
}

// Form sets come from other drivers: whatever one holds, it yields at most the pages it gave up to
// its fault, the build goes on, and the next form set is read in full.
TEST_F(AppData, AMalformedFormSetFailsAlone) {
  struct HOSTILE {
    const char* What;
    bool ParseSucceeds;
    std::function<void(IfrBuilder&)> Body;  // inside FORM_SET { FORM { ... } }
  };
  const std::vector<HOSTILE> cases = {
      {"an opcode of length 0", false, [](IfrBuilder& ifr) { ifr.Raw(EFI_IFR_TEXT_OP, {}, false, 0); }},
      {"an opcode of length 1", false, [](IfrBuilder& ifr) { ifr.Raw(EFI_IFR_NUMERIC_OP, {}, true, 1); }},
      {"an opcode longer than the package", false,
       [](IfrBuilder& ifr) {
         ifr.Raw(EFI_IFR_ONE_OF_OP, {1, 2, 3}, true, 0x7F);
       }},
      {"questions shorter than their fields", true,
       [](IfrBuilder& ifr) {
         for (UINT8 op : {EFI_IFR_REF_OP, EFI_IFR_ONE_OF_OP, EFI_IFR_NUMERIC_OP, EFI_IFR_CHECKBOX_OP,
                          EFI_IFR_ORDERED_LIST_OP, EFI_IFR_DATE_OP, EFI_IFR_ACTION_OP, EFI_IFR_SUBTITLE_OP}) {
           ifr.Raw(op, {1, 0}, false);
         }
         ifr.Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true)
             .Raw(EFI_IFR_DEFAULT_OP, {0, 0}, false)
             .Raw(EFI_IFR_ONE_OF_OPTION_OP, {1, 0, EFI_IFR_OPTION_DEFAULT}, false)
             .Raw(EFI_IFR_REFRESH_ID_OP, {1}, false)
             .End();
       }},
      {"stores shorter than their fields or with names that do not end", true,
       [](IfrBuilder& ifr) {
         ifr.Raw(EFI_IFR_VARSTORE_OP, std::vector<UINT8>(30, 'A'));
         ifr.Raw(EFI_IFR_VARSTORE_EFI_OP, {7, 0});
         ifr.Raw(EFI_IFR_VARSTORE_NAME_VALUE_OP, {});
         ifr.Numeric(0x100, 0x4141, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9);
       }},
      {"a FORM_MAP without methods", false, [](IfrBuilder& ifr) { ifr.End().FormMap(2, {}).End(); }},
      {"scopes that never close", true,
       [](IfrBuilder& ifr) {
         for (int i = 0; i < 2000; ++i) ifr.SuppressIf().True();
         ifr.Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true).InconsistentIf(1).True();
       }},
      {"a stray END and a nameless subtitle scope", true,
       [](IfrBuilder& ifr) { ifr.End().Subtitle(0x30, true).Numeric(0x100, 1, 0, 0, 0, 9).End(); }},
  };
  for (const HOSTILE& hostile : cases) {
    SCOPED_TRACE(hostile.What);
    AppDataFree();
    for (EFI_HII_HANDLE list : platform_.Hii().PackageLists()) platform_.Hii().RemovePackageList(list);
    IfrBuilder ifr;
    ifr.FormSet(kFormSetGuid, 0x10).VarStore(kStoreGuid, 1, 16, "Store").Form(1, 0x11).Text(0x30);
    hostile.Body(ifr);
    const EFI_HII_HANDLE bad = Publish(ifr);  // left unclosed: the package ends where the body does
    const EFI_HII_HANDLE good = Publish(GoodFormSet());

    ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
    const SETUP_PAGE* goodPage = PageOfForm(good, 1);
    ASSERT_NE(goodPage, nullptr);
    EXPECT_EQ(Types(goodPage->PageNumber), std::vector<UINT16>{CTRL_NUMERIC});
    EXPECT_EQ(gDynamicPageCount, hostile.ParseSucceeds ? 2u : 1u);
    const SETUP_PAGE* badPage = PageOfForm(bad, 1);
    ASSERT_NE(badPage, nullptr);  // what came before the fault stands
    EXPECT_EQ(Controls(badPage->PageNumber).front()->Type, CTRL_TEXT);
  }
}

// Each top-level entry of the root page is a link preceded by a spacer (offset 0); the eighth
// is preceded by two.
TEST_F(AppData, TheEighthTopLevelEntryIsPrecededByTwoSpacers) {
  for (UINT32 i = 0; i < 7; ++i) {
    EFI_GUID guid = kFormSetGuid;
    guid.Data1 += i;
    Publish(OneForm([](IfrBuilder& ifr) { ifr.Text(0x30); }, guid));
  }
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  EXPECT_EQ(gRootEntryCount, 8u);  // the compiled top-level page and the seven form sets
  std::vector<UINT32> offsets;
  for (UINTN k = 0; k < Page(0)->ControlCount; ++k) {
    UINT32 offset = 0;
    PageControlOffset(Page(0), k, &offset);
    offsets.push_back(offset);
  }
  ASSERT_EQ(offsets.size(), 6u * 2 + 3);
  for (UINTN k = 0; k < offsets.size(); ++k) {
    const bool isLink = k % 2 == 1 && k < 12 ? true : k == 14;
    EXPECT_EQ(offsets[k] != 0, isLink) << "entry " << k;
  }
  EXPECT_EQ(gDynamicPageCount, 7u);
  EXPECT_EQ(StoredDynamicPageCount(), 7u);
}

// Building and freeing gives back every block the build took, also when allocations fail: the
// nth allocation of the build fails, for every n until a build needs none of them to fail.
TEST_F(AppData, EveryAllocationThatFailsLeavesNothingBehind) {
  Publish(EveryKindOfRecord(), {{0x60, u"Named"}});
  Publish(GoodFormSet());
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const UINTN pages = PageCount();
  auto freeAll = [] {
    CloseRefreshEvents();
    AppDataFree();
    VarCacheFreeStoredCopy();  // the build reloads a cache entry, loading the cache on the way
    VarCacheFree();
  };
  freeAll();

  const UINT64 mark = platform_.Memory().Mark();
  for (UINT64 failing = 1;; ++failing) {
    SCOPED_TRACE(failing);
    const UINT64 before = platform_.Memory().AllocationCount();
    platform_.Memory().FailNth(failing);
    const EFI_STATUS status = AppDataBuild();
    const bool reachedFailure = platform_.Memory().AllocationCount() - before >= failing;
    if (!EFI_ERROR(status)) {
      EXPECT_LE(PageCount(), pages);
    }
    freeAll();
    platform_.Memory().FailNth(0);
    EXPECT_EQ(platform_.Memory().DescribeLive(mark), "");
    if (!reachedFailure) break;
  }
}

}  // namespace
