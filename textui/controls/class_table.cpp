// gControlClassTable and the class callbacks that store what a control's user chose.
#include "core/browser/pages.h"
#include "core/browser/question_fields.h"
#include "core/hooks/hooks.h"
#include "core/setup_data/setup_data.h"
#include "core/support/secret.h"
#include "core/support/wide_string.h"
#include "core/variables/defaults.h"
#include "core/variables/password_copy.h"
#include "core/variables/var_cache.h"
#include "textui/control_classes.h"
#include "textui/controls/controls.h"
#include "textui/controls/drive_passwords.h"
#include "textui/memo.h"
#include "textui/pages/application.h"

namespace {

constexpr UINT32 kLanguageVariable = 1;

CONTROL_CALLBACK_CONTEXT gSubmenuRecord{TUI_CALLBACK_SUBMENU, kPageRecordSize, {}};
CONTROL_CALLBACK_CONTEXT gMenuBarRecord{TUI_CALLBACK_MENU_BAR, kPageRecordSize, {}};
CONTROL_CALLBACK_CONTEXT gValueRecord{TUI_CALLBACK_VALUE_STORE, kStoreRecordSize, {}};
CONTROL_CALLBACK_CONTEXT gPasswordRecord{TUI_CALLBACK_PASSWORD_STORE, kPasswordRecordSize, {}};

void NothingToStore(TuiObject*, TuiObject*, void*) { DoNothing(); }

const CONTROL_CALLBACK_CONTEXT* RecordOfKind(const void* cookie, TUI_CALLBACK_KIND kind) {
  const auto* record = static_cast<const CONTROL_CALLBACK_CONTEXT*>(cookie);
  return record && record->Kind == kind ? record : nullptr;
}

bool KnownVariable(UINT32 index) { return index < OffsetListCount(gVariableList); }

void NoteResetRequired(const TuiObject* object) {
  if (static_cast<const TuiControl*>(object)->Control.Flags & CF_RESET_REQUIRED) gResetRequired = 1;
}

TuiFrame* MainFrameOf(UINT32 pageIndex) {
  if (!gTuiApplication || pageIndex >= gTuiApplication->PageCount) return nullptr;
  return TuiPageFrame(gTuiApplication->Pages[pageIndex], TUI_FRAME_MAIN);
}

void FocusQuestion(UINT32 pageIndex, UINT16 questionId) {
  UINTN position = 0;
  if (EFI_ERROR(PageFindQuestion(pageIndex, questionId, &position))) return;
  TuiFrame* frame = MainFrameOf(pageIndex);
  for (UINT32 i = 0; frame && i < frame->ControlCount; ++i) {
    if (frame->Controls[i]->Control.QuestionId == questionId) {
      TuiFrameSetCurrent(frame, i);
      return;
    }
  }
}

}  // namespace

void TuiOnSubmenuSelected(TuiObject*, TuiObject* object, void* cookie) {
  const CONTROL_CALLBACK_CONTEXT* record = RecordOfKind(cookie, TUI_CALLBACK_SUBMENU);
  if (!record || !gTuiApplication) return;
  // A link to no page, or to a page that is not shown, leaves the user where he is.
  if (!TuiApplicationSetCurrentPage(record->Page.PageIndex)) return;
  const auto* control = static_cast<const TuiControl*>(object);
  if (control->Control.DestinationQuestionId)
    FocusQuestion(record->Page.PageIndex, control->Control.DestinationQuestionId);
  gTuiApplication->PageChanged = 1;
  gTuiApplication->ChangeKind = TUI_CHANGE_NAVIGATION;
}

void TuiOnMenuBarPageChange(TuiObject*, TuiObject*, void* cookie) {
  const CONTROL_CALLBACK_CONTEXT* record = RecordOfKind(cookie, TUI_CALLBACK_MENU_BAR);
  if (!record || !gTuiApplication) return;
  if (!TuiApplicationSetCurrentPage(record->Page.PageIndex)) return;
  gTuiApplication->PageChanged = 1;
  gTuiApplication->ChangeKind = TUI_CHANGE_MENU_BAR;
  PageHistoryClear();
}

void TuiOnStoreValue(TuiObject*, TuiObject* object, void* cookie) {
  const CONTROL_CALLBACK_CONTEXT* record = RecordOfKind(cookie, TUI_CALLBACK_VALUE_STORE);
  if (!record || !KnownVariable(record->Store.VariableIndex)) return;
  const auto& store = record->Store;
  VarCacheSetValue(store.VariableIndex, store.Offset, store.Size, store.Value);
  if (store.VariableIndex == kLanguageVariable) {
    VarCacheSetValueSilent(store.VariableIndex, store.Offset, store.Size, store.Value);
  }
  NoteResetRequired(object);
}

void TuiOnStorePassword(TuiObject*, TuiObject* object, void* cookie) {
  const CONTROL_CALLBACK_CONTEXT* record = RecordOfKind(cookie, TUI_CALLBACK_PASSWORD_STORE);
  if (!record || !KnownVariable(record->Store.VariableIndex)) return;
  const auto& store = record->Store;
  const auto* control = static_cast<const TuiControl*>(object);
  const auto* text = static_cast<const CHAR16*>(store.Value);
  // The drive took it: nothing goes into the cache.
  if (!EFI_ERROR(HddSecuritySetPassword(&control->Control, text))) return;

  // The field is stored whole: the text padded with zeros to the field's size.
  Secret padded(store.Size + sizeof(CHAR16));
  if (!padded.Data()) return;
  WideStrCopyS(reinterpret_cast<CHAR16*>(padded.Data()), store.Size / sizeof(CHAR16) + 1, text ? text : u"");
  const auto* value = reinterpret_cast<const CHAR16*>(padded.Data());
  CHAR16* encoded = nullptr;
  if (ControlIsPasswordStore(control->Control) && value[0]) {
    encoded = EncodePasswordCopy(value, store.Size);
    if (!encoded) return;
  }
  VarCacheSetValue(store.VariableIndex, store.Offset, store.Size, encoded ? encoded : value);
  if (encoded) {
    MemWipe(encoded, store.Size);
    FreePool(encoded);
  }
  NoteResetRequired(object);
}

CONTROL_CLASS_ENTRY gControlClassTable[] = {
    {CTRL_MENU_BAR, &gTuiMenuBarMethods, 1, TuiOnMenuBarPageChange, &gMenuBarRecord},
    {CTRL_SUBMENU, &gTuiSubmenuMethods, 1, TuiOnSubmenuSelected, &gSubmenuRecord},
    {CTRL_LABEL, &gTuiLabelMethods, 1, NothingToStore, nullptr},
    {CTRL_TEXT, &gTuiTextMethods, 0, nullptr, nullptr},
    {CTRL_STRING, &gTuiStringMethods, 1, TuiOnStoreValue, &gValueRecord},
    {CTRL_DATE, &gTuiDateMethods, 0, nullptr, nullptr},
    {CTRL_TIME, &gTuiTimeMethods, 0, nullptr, nullptr},
    {CTRL_ONE_OF, &gTuiOneOfMethods, 1, TuiOnStoreValue, &gValueRecord},
    {CTRL_CHECKBOX, &gTuiOneOfMethods, 1, TuiOnStoreValue, &gValueRecord},
    {CTRL_SUBTITLE, &gTuiMemoMethods, 0, nullptr, nullptr},
    {CTRL_NUMERIC, &gTuiNumericMethods, 1, TuiOnStoreValue, &gValueRecord},
    {CTRL_ORDERED_LIST, &gTuiOrderedListMethods, 1, TuiOnStoreValue, &gValueRecord},
    {CTRL_PASSWORD, &gTuiPasswordMethods, 1, TuiOnStorePassword, &gPasswordRecord},
    {CTRL_ACTION, &gTuiActionButtonMethods, 1, NothingToStore, nullptr},
    {CTRL_RESET_BUTTON, &gTuiResetButtonMethods, 1, NothingToStore, nullptr},
    {CTRL_NONE, nullptr, 0, nullptr, nullptr},
};
