#include "textui/pages/exit_page.h"

#include <cstring>

#include "core/hooks/hooks.h"
#include "core/variables/defaults.h"
#include "core/variables/save.h"
#include "core/variables/var_cache.h"
#include "textui/hot_clicks.h"
#include "textui/message_box.h"
#include "textui/pages/application.h"

namespace {

constexpr UINT32 kPrimaryPointerEvent = 1;
constexpr EFI_STRING_ID kWarningTitle = 0x48;
constexpr EFI_STRING_ID kGeneralHelpTitle = 0x1A;
constexpr EFI_STRING_ID kGeneralHelpText = 0x1B;
constexpr EFI_STRING_ID kLoadOptimizedPrompt = 0x25;
constexpr EFI_STRING_ID kSaveAndExitPrompt = 0x28;
constexpr EFI_STRING_ID kExitWithoutSavingPrompt = 0x30;
constexpr UINT8 kLeftJustifiedOkBox = 0x11;
constexpr UINT8 kChoiceYes = 0;

// The lines of the navigation text, counted from the top of the navigation area.
enum NAVIGATION_LINE : UINT32 {
  kLineGeneralHelp = 4,
  kLinePreviousValues = 5,
  kLineOptimizedDefaults = 6,
  kLineSaveAndExit = 7,
  kLineExit = 8,
};

MESSAGE_BOX_TEXT OwnText(EFI_STRING_ID title, EFI_STRING_ID message) {
  return {0, title, 0, reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0}), message, {}};
}

}  // namespace

UINT8 TuiLeaveDiscardingChanges() {
  const MESSAGE_BOX_TEXT text = OwnText(kWarningTitle, kExitWithoutSavingPrompt);
  if (TuiShowMessageBox(&text, TUI_BOX_YES_NO) != kChoiceYes) return 0;
  if (!gChangesSaved) gResetRequired = 0;
  VarCacheDiscardChanges(0, 0);
  gChangesSaved = 0;
  return 1;
}

namespace {

// Asks, then writes every cached variable; TRUE when it was saved.
BOOLEAN SaveAfterConfirmation() {
  const MESSAGE_BOX_TEXT text = OwnText(kWarningTitle, kSaveAndExitPrompt);
  if (TuiShowMessageBox(&text, TUI_BOX_YES_NO) != kChoiceYes) return FALSE;
  return EFI_ERROR(VarCacheSaveAll()) ? FALSE : TRUE;
}

const POINTER_EVENT* PendingPointer() {
  if (!gTuiApplication || !gTuiApplication->Input || gTuiApplication->Input->Kind != TUI_INPUT_POINTER) return nullptr;
  return &gTuiApplication->Input->Data.Pointer;
}

void RunNavigationLine(UINT32 line) {
  const bool onSettingsPage = gTuiApplication->CurrentPage != 0;
  switch (line) {
    case kLineGeneralHelp:
      if (onSettingsPage) {
        const MESSAGE_BOX_TEXT text = OwnText(kGeneralHelpTitle, kGeneralHelpText);
        TuiShowMessageBox(&text, kLeftJustifiedOkBox);
      }
      break;
    case kLinePreviousValues:
      if (onSettingsPage) VarCacheDiscardChanges(1, 0);
      break;
    case kLineOptimizedDefaults:
      if (onSettingsPage) {
        MESSAGE_BOX_TEXT text = OwnText(0, kLoadOptimizedPrompt);
        HookInvokeWithArgs(HOOK_LOAD_DEFAULTS, nullptr, gVarCacheStdDefaults, reinterpret_cast<UINT64>(&text));
      }
      break;
    case kLineSaveAndExit:
      if (SaveAfterConfirmation()) {
        gChangesSaved = 1;
        gTuiApplication->Exit = 1;
      } else {
        gTuiApplication->Exit = 0;
      }
      break;
    case kLineExit: TuiPageGoBack(); break;
    default: break;
  }
}

}  // namespace

const TUI_EXIT_ITEM gTuiExitItems[kExitItemCount] = {
    {0, 0x22, 0x23, 0}, {0, 0x25, 0x26, 0}, {0, 0x28, 0x29, 0},
    {0, 0x30, 0x99, 0}, {0, 0x2B, 0x2C, 0}, {0, 0x32, 0x9A, 0},
};

EFI_STATUS TuiFrameAddExitItem(TuiFrame* frame, const TUI_EXIT_ITEM* item, UINT32* count, BOOLEAN* focusPlaced) {
  SETUP_CONTROL record{};
  record.HiiHandle = kCoreStringsHandle;
  record.Type = CTRL_LABEL;
  record.Flags = CF_DISPLAYABLE;
  record.Opcode = reinterpret_cast<const UINT8*>(item);
  const EFI_STATUS status = TuiFrameAddControl(frame, &record);
  if (!EFI_ERROR(status) && !*focusPlaced && TuiFrameSetCurrent(frame, frame->ControlCount - 1)) *focusPlaced = TRUE;
  ++*count;
  return status;
}

EFI_STATUS TuiFrameAddExitItems(TuiFrame* frame) {
  for (UINT32 i = 0; i < frame->ControlCount; ++i) TuiDestroy(frame->Controls[i], TRUE);
  frame->ControlCount = 0;
  frame->Current = kTuiNoControl;
  frame->FirstVisible = frame->LastVisible = 0;
  UINT32 count = 0;
  BOOLEAN focusPlaced = FALSE;
  for (const TUI_EXIT_ITEM& item : gTuiExitItems) TuiFrameAddExitItem(frame, &item, &count, &focusPlaced);
  return EFI_SUCCESS;
}

void TuiOnMainAreaClick(TuiObject*, TuiObject*, void*) {
  const POINTER_EVENT* pointer = PendingPointer();
  if (!pointer || pointer->EventCode != kPrimaryPointerEvent) return;
  gTuiApplication->Exit = TuiLeaveDiscardingChanges();
}

void TuiOnNavigationClick(TuiObject*, TuiObject* object, void*) {
  const POINTER_EVENT* pointer = PendingPointer();
  if (!pointer) return;
  POINTER_EVENT event = *pointer;
  const ACTION_CODE action = HookMapMouseToAction(&event);
  if (action != ACTION_SELECT && action != ACTION_POINTER_EVENT_2) return;
  const auto* click = static_cast<const TuiHotClick*>(object);
  RunNavigationLine(pointer->Row - click->FirstRow);
}
