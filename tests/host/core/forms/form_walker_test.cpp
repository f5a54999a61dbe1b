// The form walker, through the application data build over form sets published in the HII
// database: the records it makes for statements, questions, checks and conditions.
#include "core/forms/form_walker.h"

#include "tests/host/core/forms/forms_fixture.h"

namespace {

constexpr UINT16 kYes = 0x20;
constexpr UINT16 kNo = 0x21;

class FormWalker : public FormsTest {};

TEST_F(FormWalker, QuestionsBecomeRecordsWithTheirStorageAndDefaults) {
  const EFI_HII_HANDLE handle = Publish(OneForm([](IfrBuilder& ifr) {
    ifr.Subtitle(0x30).Text(0x31, 0x32);
    ifr.OneOf(0x100, 1, 4, EFI_IFR_NUMERIC_SIZE_1, EFI_IFR_FLAG_CALLBACK | EFI_IFR_FLAG_RESET_REQUIRED)
        .Option(kNo, 0, 0)
        .Option(kYes, EFI_IFR_OPTION_DEFAULT, 1)
        .Option(kNo, EFI_IFR_OPTION_DEFAULT_MFG, 2)
        .End();
    ifr.Checkbox(0x101, 1, 5, EFI_IFR_CHECKBOX_DEFAULT | EFI_IFR_CHECKBOX_DEFAULT_MFG);
    ifr.Checkbox(0x102, 1, 6, 0);
    ifr.Numeric(0x103, 1, 8, EFI_IFR_NUMERIC_SIZE_2, 0, 1000, true).Default(0, 300, EFI_IFR_TYPE_NUM_SIZE_16).End();
  }));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);

  const SETUP_PAGE* page = PageOfForm(handle, 1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->PageNumber, kFirstParsedPage);
  EXPECT_EQ(page->TitleId, 0x10);  // a top-level form of a form set not compiled in: the form set's title
  EXPECT_EQ(page->Flags, PageFlag::TopLevel | PageFlag::Special);
  EXPECT_EQ(Types(page->PageNumber),
            (std::vector<UINT16>{CTRL_SUBTITLE, CTRL_TEXT, CTRL_ONE_OF, CTRL_CHECKBOX, CTRL_CHECKBOX, CTRL_NUMERIC}));
  const auto controls = Controls(page->PageNumber);
  EXPECT_EQ(controls[0]->PromptId, 0x30);
  EXPECT_EQ(controls[1]->HelpId, 0x32);

  const SETUP_CONTROL* oneOf = controls[2];
  EXPECT_EQ(oneOf->QuestionId, 0x100);
  EXPECT_EQ(oneOf->PageNumber, page->PageNumber);
  EXPECT_EQ(oneOf->Flags, CF_DISPLAYABLE | CF_CALLBACK | CF_RESET_REQUIRED);
  EXPECT_EQ(StandardDefault(oneOf), std::vector<UINT8>{1});
  EXPECT_EQ(ManufacturingDefault(oneOf), std::vector<UINT8>{2});
  const SETUP_VARIABLE* store = Variable(oneOf->VariableIndex);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(Name(store), u"Store");
  EXPECT_EQ(store->Size, 16);
  EXPECT_EQ(store->HiiHandle, reinterpret_cast<UINT64>(handle));

  EXPECT_EQ(StandardDefault(controls[3]), std::vector<UINT8>{1});
  EXPECT_EQ(ManufacturingDefault(controls[3]), std::vector<UINT8>{1});
  EXPECT_EQ(controls[4]->RecordValueSize, 0);  // a checkbox without default flags has no defaults

  const SETUP_CONTROL* numeric = controls[5];
  EXPECT_EQ(numeric->RecordValueSize, 2);
  EXPECT_EQ(StandardDefault(numeric), (std::vector<UINT8>{0x2C, 0x01}));
  ASSERT_EQ(numeric->ExtraDefaultCount, 1);
  EXPECT_EQ(ControlExtraDefaultId(numeric, 0), kDefaultIdStandard);

  // The form set is offered at the top: the root page links to its first page.
  const auto root = Controls(0);
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root.back()->Type, CTRL_SUBMENU);
  EXPECT_EQ(root.back()->DestinationPage, page->PageNumber);
  EXPECT_EQ(gDynamicPageCount, 1u);
}

TEST_F(FormWalker, DefaultsByIdAndTheirWidths) {
  const EFI_HII_HANDLE handle = Publish(OneForm([](IfrBuilder& ifr) {
    // DefaultId 1 is neither the standard nor the manufacturing store: only an extra default.
    ifr.Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true).Default(1, 7).End();
    ifr.Numeric(0x101, 1, 1, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true)
        .Default(kDefaultIdManufacturing, 5)
        .Default(kDefaultIdStandard, 6)
        .End();
    // Values wider than eight bytes: a buffer default and an ordered list's containers.
    ifr.OrderedList(0x102, 1, 2, 40).DefaultBuffer(0, std::vector<UINT8>(20, 0xAB)).End();
    // Size flags beyond the two size bits (display bits, stray bits) still give an 8-byte value.
    ifr.Numeric(0x103, 1, 8, 0xFF, 0, 9, true).Default(0, 0x0102030405060708, EFI_IFR_TYPE_NUM_SIZE_64).End();
  }));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const auto controls = Controls(PageOfForm(handle, 1)->PageNumber);
  ASSERT_EQ(controls.size(), 4u);

  EXPECT_EQ(StandardDefault(controls[0]), std::vector<UINT8>{0});
  EXPECT_EQ(ManufacturingDefault(controls[0]), std::vector<UINT8>{0});
  ASSERT_EQ(controls[0]->ExtraDefaultCount, 1);
  EXPECT_EQ(ControlExtraDefaultId(controls[0], 0), 1);
  EXPECT_EQ(ControlExtraDefault(controls[0], 0)[2], 7);

  EXPECT_EQ(StandardDefault(controls[1]), std::vector<UINT8>{6});
  EXPECT_EQ(ManufacturingDefault(controls[1]), std::vector<UINT8>{5});
  EXPECT_EQ(controls[1]->ExtraDefaultCount, 2);

  const SETUP_CONTROL* list = controls[2];
  EXPECT_EQ(list->RecordValueSize, 40);
  std::vector<UINT8> expected(20, 0xAB);
  expected.resize(40, 0);
  EXPECT_EQ(StandardDefault(list), expected);

  EXPECT_EQ(controls[3]->RecordValueSize, 8);
  EXPECT_EQ(StandardDefault(controls[3]), (std::vector<UINT8>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(FormWalker, ConditionsAndChecksRecordTheirChainStart) {
  IfrBuilder ifr;
  UINTN suppress = 0, inconsistent = 0;
  ifr.FormSet(kFormSetGuid, 0x10).VarStore(kStoreGuid, 1, 16, "Store").Form(1, 0x11);
  // A condition's scope holds its expression, then the statements it governs.
  ifr.SuppressIf();
  suppress = ifr.Mark();
  ifr.EqIdVal(0x100, 1);
  ifr.GrayOutIf().True();
  ifr.Numeric(0x101, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true).InconsistentIf(0x40);
  inconsistent = ifr.Mark();
  ifr.False().End().End();  // INCONSISTENT_IF, NUMERIC
  ifr.End();                // GRAY_OUT_IF
  ifr.Text(0x50);           // still inside the SUPPRESS_IF
  ifr.End();                // SUPPRESS_IF
  ifr.Text(0x51);
  ifr.End().End();
  const EFI_HII_HANDLE handle = Publish(ifr);
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);

  const UINT8* package = nullptr;
  for (UINTN i = 0; i + 1 < gFormSetCount; ++i) {
    if (gFormSetTable[i].HiiHandle == handle) package = gFormSetTable[i].Package + sizeof(EFI_HII_PACKAGE_HEADER);
  }
  ASSERT_NE(package, nullptr);
  const auto controls = Controls(PageOfForm(handle, 1)->PageNumber);
  ASSERT_EQ(Types(controls[0]->PageNumber),
            (std::vector<UINT16>{CTRL_NUMERIC, CTRL_INCONSISTENT_IF, CTRL_TEXT, CTRL_TEXT}));
  // Nested conditions: the outermost opener starts the chain of everything inside.
  EXPECT_EQ(controls[0]->ConditionStart, package + suppress);
  // The question's check follows it, with no opcode of its own and its INCONSISTENT_IF as chain.
  EXPECT_EQ(controls[1]->Opcode, nullptr);
  EXPECT_EQ(controls[1]->ConditionStart, package + inconsistent);
  EXPECT_EQ(controls[2]->ConditionStart, package + suppress);
  EXPECT_EQ(controls[3]->ConditionStart, nullptr);  // after the chain closed
}

// Statements inside a SUBTITLE's scope belong to the form: each gets its record, and the
// subtitle takes none of their storage.
TEST_F(FormWalker, StatementsInsideASubtitleScopeAreRecorded) {
  const EFI_HII_HANDLE handle = Publish(OneForm([](IfrBuilder& ifr) {
    ifr.Subtitle(0x30, true);
    ifr.Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true, EFI_IFR_FLAG_CALLBACK).Default(0, 3).End();
    ifr.Subtitle(0x31, true).Text(0x32).End();
    ifr.End();
    ifr.Text(0x33);
  }));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const auto controls = Controls(PageOfForm(handle, 1)->PageNumber);
  EXPECT_EQ(Types(controls[0]->PageNumber),
            (std::vector<UINT16>{CTRL_SUBTITLE, CTRL_NUMERIC, CTRL_SUBTITLE, CTRL_TEXT, CTRL_TEXT}));
  EXPECT_EQ(controls[0]->RecordValueSize, 0);
  EXPECT_EQ(controls[0]->Flags, CF_DISPLAYABLE);
  EXPECT_EQ(StandardDefault(controls[1]), std::vector<UINT8>{3});
}

TEST_F(FormWalker, LockedRefreshAndFlagsOfTheWalk) {
  const EFI_HII_HANDLE handle = Publish(OneForm([](IfrBuilder& ifr) {
    ifr.Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true).Refresh(10).End();
    ifr.Numeric(0x101, 1, 1, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true).Refresh(51).End();
    ifr.Locked();
    ifr.Numeric(0x102, 1, 2, EFI_IFR_NUMERIC_SIZE_1, 0, 9);
    ifr.Text(0x30);
    ifr.ModalTag();
  }));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const SETUP_PAGE* page = PageOfForm(handle, 1);
  const auto controls = Controls(page->PageNumber);
  ASSERT_EQ(Types(page->PageNumber),
            (std::vector<UINT16>{CTRL_NUMERIC, CTRL_NUMERIC, CTRL_NONE, CTRL_NUMERIC, CTRL_TEXT, CTRL_NONE}));
  EXPECT_EQ((controls[0]->Flags & CF_REFRESH_TICKS) >> kRefreshTicksShift, 50u);
  EXPECT_EQ((controls[1]->Flags & CF_REFRESH_TICKS) >> kRefreshTicksShift, 255u);
  EXPECT_FALSE(controls[1]->Flags & CF_READ_ONLY);
  EXPECT_TRUE(controls[3]->Flags & CF_READ_ONLY);  // every record after a LOCKED of the form
  EXPECT_TRUE(controls[4]->Flags & CF_READ_ONLY);
  EXPECT_TRUE(page->Flags & PageFlag::Modal);
}

// A question whose VarStoreId names no store of its form set edits a variable of its own that
// only the cache holds: nothing of it can reach the board's Setup variable (index 0) or any store.
TEST_F(FormWalker, AnUnknownVarStoreIdKeepsItsValuesOutOfStoredVariables) {
  const EFI_HII_HANDLE handle = Publish(OneForm([](IfrBuilder& ifr) {
    ifr.Numeric(0x100, 77, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9);
    ifr.Numeric(0x101, 77, 1, EFI_IFR_NUMERIC_SIZE_1, 0, 9);
  }));
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const auto controls = Controls(PageOfForm(handle, 1)->PageNumber);
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_NE(controls[0]->VariableIndex, 0u);
  EXPECT_EQ(controls[0]->VariableIndex, controls[1]->VariableIndex);
  const SETUP_VARIABLE* detached = Variable(controls[0]->VariableIndex);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->StoreFlags, StoreFlag::NotStored | StoreFlag::NeverWritten);
  EXPECT_EQ(detached->HiiHandle, reinterpret_cast<UINT64>(handle));
}

// Each question of a name/value store gets a record named by its VarName, at its width; a buffer
// store of the same GUID stays the buffer store's.
TEST_F(FormWalker, NameValueQuestionsGetRecordsOfTheirOwn) {
  IfrBuilder ifr;
  ifr.FormSet(kFormSetGuid, 0x10)
      .VarStore(kStoreGuid, 1, 16, "Buffer")
      .VarStoreNameValue(kStoreGuid, 2)
      .Form(1, 0x11)
      .Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9)
      .Numeric(0x101, 2, 0x60, EFI_IFR_NUMERIC_SIZE_1, 0, 9)
      .Numeric(0x102, 2, 0x61, EFI_IFR_NUMERIC_SIZE_4, 0, 9)
      .Checkbox(0x103, 2, 0x62, 0)
      .End()
      .End();
  const EFI_HII_HANDLE handle = Publish(ifr, {{0x60, u"First"}, {0x61, u"Second"}, {0x62, u"Third"}});
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const auto controls = Controls(PageOfForm(handle, 1)->PageNumber);
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(Name(Variable(controls[0]->VariableIndex)), u"Buffer");
  EXPECT_EQ(Variable(controls[0]->VariableIndex)->StoreFlags, 0u);

  const std::vector<std::pair<std::u16string, UINT16>> expected = {{u"First", 1}, {u"Second", 4}, {u"Third", 1}};
  for (UINTN i = 0; i < expected.size(); ++i) {
    const SETUP_VARIABLE* variable = Variable(controls[i + 1]->VariableIndex);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(Name(variable), expected[i].first);
    EXPECT_EQ(variable->Size, expected[i].second);
    EXPECT_EQ(variable->StoreFlags, StoreFlag::NameValue);
    EXPECT_EQ(variable->Guid, kStoreGuid);
  }
  EXPECT_NE(controls[1]->VariableIndex, controls[2]->VariableIndex);
  EXPECT_NE(controls[2]->VariableIndex, controls[3]->VariableIndex);
}

}  // namespace
