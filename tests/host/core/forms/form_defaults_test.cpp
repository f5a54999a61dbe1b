// Defaults of the form data turned into variable contents: a page's default store, default
// expressions, and a whole defaults array.
#include "core/forms/form_defaults.h"

#include "core/forms/form_walker.h"
#include "tests/host/core/forms/forms_fixture.h"
#include "tests/host/core/forms/tables_context.h"

namespace {

class FormDefaults : public FormsTest {
 protected:
  FormDefaults() { gExprContext = &kTablesContext; }
  ~FormDefaults() override {
    VarCacheFree();
    FreeArray(&collected_);
  }

  // Builds form 1 from body; an empty current value for every variable.
  template <typename Body>
  std::vector<const SETUP_CONTROL*> Build(Body body) {
    handle_ = Publish(OneForm(body));
    EXPECT_EQ(AppDataBuild(), EFI_SUCCESS);
    gVarCache =
        static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(OffsetListCount(gVariableList) * sizeof(VAR_CACHE_ENTRY)));
    return Controls(PageOfForm(handle_, 1)->PageNumber);
  }
  static std::vector<UINT8> Value(const VAR_CACHE_ENTRY* array, UINT32 index) {
    const auto* bytes = static_cast<const UINT8*>(array[index].Buffer);
    return {bytes, bytes + array[index].Size};
  }
  static void FreeArray(VAR_CACHE_ENTRY** array) {
    for (UINTN i = 0; *array && i < OffsetListCount(gVariableList); ++i) FreePool((*array)[i].Buffer);
    FreePoolAndClear(array);
  }

  EFI_HII_HANDLE handle_ = nullptr;
  VAR_CACHE_ENTRY* collected_ = nullptr;
};

TEST_F(FormDefaults, AResetButtonLoadsItsDefaultStoreAtEachQuestionsWidth) {
  const auto controls = Build([](IfrBuilder& ifr) {
    ifr.OneOf(0x100, 1, 2, EFI_IFR_NUMERIC_SIZE_1).Option(0x20, 0, 3).Default(0, 3).End();
    // A one-byte default of a four-byte question: written at the question's width.
    ifr.Numeric(0x101, 1, 4, EFI_IFR_NUMERIC_SIZE_4, 0, 9, true).Default(0, 0x7F).Default(0x20, 9).End();
    ifr.ResetButton(0x30, 0);
  });
  ASSERT_EQ(controls.size(), 3u);
  const UINT32 store = controls[0]->VariableIndex;

  // Only DefaultId 0 defaults exist: the manufacturing store writes the NUMERIC's alone.
  EXPECT_EQ(PageLoadDefaultStore(controls[2], kDefaultIdManufacturing), EFI_SUCCESS);
  EXPECT_EQ(Value(gVarCache, store), (std::vector<UINT8>{0, 0, 0, 0, 9, 0, 0, 0}));

  EXPECT_EQ(PageLoadDefaultStore(controls[2], kDefaultIdStandard), EFI_SUCCESS);
  EXPECT_EQ(Value(gVarCache, store), (std::vector<UINT8>{0, 0, 3, 0, 0x7F, 0, 0, 0}));

  // DefaultIds above 255 never match a store.
  const std::vector<UINT8> before = Value(gVarCache, store);
  EXPECT_EQ(PageLoadDefaultStore(controls[2], 0x100), EFI_SUCCESS);
  EXPECT_EQ(Value(gVarCache, store), before);
}

// A default that only an expression gives: its result (here 64 bits wide) is written at the
// question's own width, and into the standard defaults too for DefaultId 1.
TEST_F(FormDefaults, ADefaultExpressionGivesItsValueAtTheQuestionsWidth) {
  const auto controls = Build([](IfrBuilder& ifr) {
    ifr.Numeric(0x100, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true)
        .DefaultExpression(1)
        .Raw(EFI_IFR_ONES_OP, {})
        .End()
        .End()
        .End();
    ifr.Numeric(0x101, 1, 2, EFI_IFR_NUMERIC_SIZE_2, 0, 999, true).DefaultExpression(0).Uint8(7).End().End().End();
    ifr.Numeric(0x102, 1, 4, EFI_IFR_NUMERIC_SIZE_1, 0, 9);
  });
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_TRUE(controls[0]->Flags & CF_DEFAULT_BY_EXPRESSION);
  EXPECT_FALSE(controls[1]->Flags & CF_DEFAULT_BY_EXPRESSION);  // VALUE { UINT8 7 } is a plain default
  UINT8 value[kMaxValueSize] = {};
  EXPECT_EQ(ControlEvalDefaultExpression(controls[1], value), 1u);
  EXPECT_EQ(value[0], 7);
  EXPECT_EQ(ControlEvalDefaultExpression(controls[0], value), 8u);
  EXPECT_EQ(ControlEvalDefaultExpression(controls[2], value), 0u);

  gVarCacheStdDefaults =
      static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(OffsetListCount(gVariableList) * sizeof(VAR_CACHE_ENTRY)));
  EXPECT_EQ(PageLoadDefaultStore(controls[0], 1), EFI_SUCCESS);
  const UINT32 store = controls[0]->VariableIndex;
  EXPECT_EQ(Value(gVarCache, store), std::vector<UINT8>{0xFF});
  EXPECT_EQ(Value(gVarCacheStdDefaults, store), std::vector<UINT8>{0xFF});
  FreeArray(&gVarCacheStdDefaults);
}

// The compiled or parsed defaults of HII varstore questions go over the stored values; UEFI
// variables keep what their store holds.
TEST_F(FormDefaults, CollectedDefaultsLeaveUefiVariablesAsStored) {
  const auto controls = Build([](IfrBuilder& ifr) {
    // Variable indexes 22 to 25 are UEFI variables by their place: the store used lies past them.
    ifr.VarStore(kStoreGuid, 4, 4, "Second").VarStore(kStoreGuid, 5, 4, "Third").VarStore(kStoreGuid, 6, 4, "Used");
    ifr.VarStoreEfi(kOtherFormSetGuid, 3, 7, 4, "EfiStore");
    ifr.Numeric(0x100, 6, 1, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true).Default(0, 4).Default(0x20, 5).End();
    ifr.Numeric(0x101, 3, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true).Default(0, 6).End();
  });
  ASSERT_EQ(controls.size(), 2u);
  ASSERT_EQ(AppDataCollectDefaults(&collected_, kCollectManufacturingDefaults), EFI_SUCCESS);
  EXPECT_EQ(Value(collected_, controls[0]->VariableIndex), (std::vector<UINT8>{0, 5}));
  EXPECT_EQ(collected_[controls[1]->VariableIndex].Size, 0u);
  FreeArray(&collected_);

  ASSERT_EQ(AppDataCollectDefaults(&collected_, 0), EFI_SUCCESS);
  EXPECT_EQ(Value(collected_, controls[0]->VariableIndex), (std::vector<UINT8>{0, 4}));
}

}  // namespace
