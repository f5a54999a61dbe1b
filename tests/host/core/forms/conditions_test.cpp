// Control conditions over the records that the build made from published form sets, with the
// expression engine reading question values from a variable store of the test.
#include "core/forms/conditions.h"

#include <map>

#include "core/post/boot_flow.h"
#include "core/post/post_display.h"
#include "tests/host/core/forms/forms_fixture.h"
#include "tests/host/core/forms/tables_context.h"

namespace {

constexpr UINT16 kError = 0x40;
constexpr UINT16 kQuestion = 0x100;

// The error boxes that checks show.
std::vector<std::u16string> gShownErrors;
EFI_STATUS EFIAPI RecordMessageBox(const CHAR16* title, const CHAR16* message, UINT32 boxType, UINT8* selection) {
  gShownErrors.push_back(message);
  return EFI_SUCCESS;
}

class Conditions : public FormsTest {
 protected:
  Conditions() {
    gExprContext = &kTablesContext;
    gValues.clear();
    gAccessLevel = 0;
  }
  // The condition of every record of form 1, built from body.
  template <typename Body>
  std::vector<CONTROL_CONDITION> ConditionsOf(Body body) {
    handle_ = Publish(OneForm(body), {{kError, u"Out of range"}});
    EXPECT_EQ(AppDataBuild(), EFI_SUCCESS);
    std::vector<CONTROL_CONDITION> conditions;
    for (const SETUP_CONTROL* control : Controls(PageOfForm(handle_, 1)->PageNumber)) {
      conditions.push_back(ControlGetCondition(control));
    }
    return conditions;
  }
  EFI_HII_HANDLE handle_ = nullptr;
};

using C = std::vector<CONTROL_CONDITION>;

TEST_F(Conditions, NestedConditionsFoldFromTheInnermostOut) {
  EXPECT_EQ(ConditionsOf([](IfrBuilder& ifr) {
              ifr.SuppressIf().True().Text(1).GrayOutIf().True().Text(2).End().End();  // true suppresses at once
              ifr.SuppressIf().False().GrayOutIf().True().Text(3).End().Text(4).End();
              ifr.GrayOutIf().True().SuppressIf().True().Text(5).End().Text(6).End();
              ifr.DisableIf().False().Text(7).End();
              ifr.Text(8);
            }),
            (C{CONDITION_SUPPRESSED, CONDITION_SUPPRESSED, CONDITION_GRAYED_OUT, CONDITION_NONE, CONDITION_SUPPRESSED,
               CONDITION_GRAYED_OUT, CONDITION_NONE, CONDITION_NONE}));
}

TEST_F(Conditions, ConditionsReadQuestionValues) {
  const auto conditions = ConditionsOf([](IfrBuilder& ifr) {
    ifr.Numeric(kQuestion, 1, 3, EFI_IFR_NUMERIC_SIZE_1, 0, 9);
    ifr.GrayOutIf().EqIdVal(kQuestion, 5).Text(1).End();
  });
  EXPECT_EQ(conditions, (C{CONDITION_NONE, CONDITION_NONE}));
  const SETUP_CONTROL* numeric = Controls(PageOfForm(handle_, 1)->PageNumber)[0];
  gValues[{numeric->VariableIndex, 3}] = 5;
  EXPECT_EQ(ControlGetCondition(Controls(PageOfForm(handle_, 1)->PageNumber)[1]), CONDITION_GRAYED_OUT);
}

// Statements inside a SUBTITLE's scope are found by the walk from their condition, and the walk
// ends at the form's END when it does not meet the statement at all.
TEST_F(Conditions, TheWalkEntersSubtitlesAndEndsWithTheForm) {
  EXPECT_EQ(ConditionsOf([](IfrBuilder& ifr) {
              ifr.SuppressIf().False().Subtitle(1, true).GrayOutIf().True().Text(2).End().Text(3).End().End();
            }),
            (C{CONDITION_NONE, CONDITION_GRAYED_OUT, CONDITION_NONE}));

  // A chain whose statement lies past the form: the walk stops at the form's END, before the
  // GRAY_OUT_IF of the next form.
  IfrBuilder ifr;
  ifr.FormSet(kOtherFormSetGuid, 0x10).Form(1, 0x11).SuppressIf().False().Text(1).End().End();
  const UINTN secondForm = sizeof(EFI_HII_PACKAGE_HEADER) + ifr.Size();
  ifr.Form(2, 0x11).GrayOutIf().True().Text(2).End().End().End();
  const EFI_HII_HANDLE other = Publish(ifr);
  ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
  const SETUP_CONTROL* first = Controls(PageOfForm(other, 1)->PageNumber)[0];
  const UINT8* package = nullptr;
  for (UINTN i = 0; i + 1 < gFormSetCount; ++i) {
    if (gFormSetTable[i].HiiHandle == other) package = gFormSetTable[i].Package;
  }
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(ControlGetConditionAt(first, first->ConditionStart, package + secondForm + 100), CONDITION_NONE);
}

TEST_F(Conditions, ChecksHoldOnlyInsideTheirChain) {
  const auto conditions = ConditionsOf([](IfrBuilder& ifr) {
    ifr.Numeric(kQuestion, 1, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 9, true).InconsistentIf(kError).True().End().End();
    ifr.SuppressIf().False().InconsistentIf(kError).True().End().End();  // at form level, inside a false chain
    ifr.NoSubmitIf(kError).True().End();
  });
  EXPECT_EQ(conditions, (C{CONDITION_NONE, CONDITION_INCONSISTENT, CONDITION_NONE, CONDITION_NO_SUBMIT}));
  EXPECT_EQ(Types(PageOfForm(handle_, 1)->PageNumber),
            (std::vector<UINT16>{CTRL_NUMERIC, CTRL_INCONSISTENT_IF, CTRL_INCONSISTENT_IF, CTRL_NO_SUBMIT_IF}));

  // Without the POST display protocol a holding check shows nothing; with it, the form's error.
  EXPECT_FALSE(PageCheckInconsistent(PageOfForm(handle_, 1)));
  POST_DISPLAY_PROTOCOL display{};
  display.PostShowMessageBox = RecordMessageBox;
  EFI_HANDLE displayHandle = nullptr;
  Handles().Install(&displayHandle, &POST_DISPLAY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &display);
  EXPECT_TRUE(PageCheckInconsistent(PageOfForm(handle_, 1)));
  EXPECT_TRUE(FormsCheckNoSubmit());
  EXPECT_EQ(gShownErrors, (std::vector<std::u16string>{u"Out of range", u"Out of range"}));
}

// A control's access level replaces what its conditions say: at the user level, level 2 greys it
// and level 3 hides it; at any other level it is shown.
TEST_F(Conditions, TheAccessLevelReplacesTheConditions) {
  ConditionsOf([](IfrBuilder& ifr) { ifr.SuppressIf().True().Text(1).End(); });
  SETUP_CONTROL control = *Controls(PageOfForm(handle_, 1)->PageNumber)[0];
  struct CASE {
    UINT32 Level;
    UINT32 User;
    CONTROL_CONDITION Expected;
  };
  for (const CASE& c : {CASE{0, 1, CONDITION_SUPPRESSED}, CASE{1, 1, CONDITION_NONE}, CASE{2, 1, CONDITION_GRAYED_OUT},
                        CASE{3, 1, CONDITION_SUPPRESSED}, CASE{2, 0, CONDITION_NONE}, CASE{3, 2, CONDITION_NONE}}) {
    control.Flags = (control.Flags & ~CF_ACCESS_LEVEL) | (c.Level << 1);
    gAccessLevel = c.User;
    EXPECT_EQ(ControlGetCondition(&control), c.Expected) << "level " << c.Level << " at access " << c.User;
  }
}

}  // namespace
