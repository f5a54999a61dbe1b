// TuiOrderedList: an ORDERED_LIST question, one "[element]" line per element in the stored
// order. Enter opens the elements in a pop-up list, where + and - (or dragging with the pointer)
// move the highlighted one; the new order is stored when the pop-up closes.
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/browser/config_access.h"
#include "core/browser/question_fields.h"
#include "core/browser/questions.h"
#include "core/forms/conditions.h"
#include "core/hii/display_services.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/support/wide_string.h"
#include "core/variables/var_cache.h"
#include "textui/control_classes.h"
#include "textui/controls/one_of_shared.h"
#include "textui/controls/question.h"
#include "textui/draw.h"
#include "textui/pages/frame.h"
#include "textui/pages/layout.h"
#include "textui/screen.h"
#include "textui/text_width.h"
#include "uefi/hii/ifr.h"

namespace {

constexpr UINT32 kBootOrderVariable = 7;
constexpr UINT32 kLegacyDevOrderVariable = 8;
constexpr UINT16 kPopupExtraCells = 5;

// A pointer drag of an element is under way.
BOOLEAN gOrderedListDragging = FALSE;

TuiOneOf* AsList(TuiObject* object) { return static_cast<TuiOneOf*>(object); }

UINT8 ElementSize(const TuiOneOf* list) {
  UINT8 type = 0, width = 0;
  IfrGetOptionValueType(list->Control, &type, &width);
  return width ? width : 1;
}

UINT8 MaxContainers(const TuiOneOf* list) {
  const UINT8* opcode = list->Control.Opcode;
  if (!opcode || opcode[0] != EFI_IFR_ORDERED_LIST_OP || opcode[1] < sizeof(EFI_IFR_ORDERED_LIST)) return 0;
  return opcode[offsetof(EFI_IFR_ORDERED_LIST, MaxContainers)];
}

void SwapOptions(TuiOneOf* list, UINT16 a, UINT16 b) {
  std::swap(list->OptionIds[a], list->OptionIds[b]);
  std::swap(list->OptionValues[a], list->OptionValues[b]);
}

// Puts the options into the stored order; an element that no option has keeps its place.
void SortByValue(TuiOneOf* list) {
  const UINT8 size = ElementSize(list);
  const UINTN bytes = UINTN{MaxContainers(list)} * size;
  if (bytes == 0 || list->OptionCount < 2) return;
  PoolPtr<UINT8> stored(static_cast<UINT8*>(PoolAllocZeroed(bytes)));
  if (!stored || EFI_ERROR(VarCacheGetValue(list->Control.VariableIndex, IfrGetVarOffset(list->Control.Opcode), bytes,
                                            stored.Get(), 0))) {
    return;
  }
  const UINT64 mask = size >= 8 ? ~UINT64{0} : (UINT64{1} << (8 * size)) - 1;
  for (UINT16 i = 0; i + 1 < list->OptionCount && UINTN{i} * size < bytes; ++i) {
    UINT64 element = 0;
    std::memcpy(&element, stored.Get() + UINTN{i} * size, size);
    for (UINT16 j = i; j < list->OptionCount; ++j) {
      if ((list->OptionValues[j] & mask) == element) {
        SwapOptions(list, i, j);
        break;
      }
    }
  }
}

EFI_STATUS ListInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiOneOfMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiOneOf* list = AsList(object);
  list->Control.HelpId = IfrGetHelpId(list->Control.Opcode);
  return EFI_SUCCESS;
}

EFI_STATUS ListDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiOneOfMethods.Destroy(object, FALSE);
  TuiOneOf* list = AsList(object);
  FreePoolAndClear(&list->OptionIds);
  FreePoolAndClear(&list->OptionValues);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

PoolPtr<CHAR16> ElementText(const TuiOneOf* list, UINT16 index, UINTN cells) {
  PoolPtr<CHAR16> name(HiiLoadString(list->OptionHandle, list->OptionIds[index], nullptr));
  const CHAR16* text = name ? name.Get() : u"";
  const UINTN length = WideStrLen(text);
  PoolPtr<CHAR16> line(static_cast<CHAR16*>(PoolAllocZeroed((length + 6) * sizeof(CHAR16))));
  if (!line) return line;
  line.Get()[0] = u'[';
  WideStrCopyS(line.Get() + 1, length + 1, text);
  if (TuiTextWidth(text) > cells)
    WideStrCopyS(line.Get() + 1 + TuiFitChars(text, cells > 2 ? cells - 2 : 0), 4, u"...");
  WideStrAppend(line.Get(), u"]");
  return line;
}

EFI_STATUS ListDraw(TuiObject* object) {
  TuiOneOf* list = AsList(object);
  if (list->Popup) {
    TuiDraw(list->Popup);
    return EFI_SUCCESS;
  }
  const CONTROL_CONDITION condition = ControlGetCondition(&list->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_UNSUPPORTED;
  const bool grayed = condition == CONDITION_GRAYED_OUT;
  const EFI_STATUS status = TuiOneOfRefreshOptions(list);
  if (EFI_ERROR(status)) return status;
  SortByValue(list);
  TuiOneOfDrawPrompt(list, grayed);
  const UINTN cells = TuiWidthLess(list->Width, list->LabelWidth + 2u);
  const UINT8 attribute = TuiOneOfValueAttribute(list, grayed);
  for (UINT16 i = 0; i < list->OptionCount; ++i) {
    PoolPtr<CHAR16> line(ElementText(list, i, cells));
    if (line)
      TuiDrawText(static_cast<UINT16>(list->Column + list->LabelWidth), static_cast<UINT16>(list->Row + i), line.Get(),
                  attribute);
  }
  if (list->OptionCount) TuiMarkDirtyRows(list->Row, static_cast<UINT16>(list->Row + list->OptionCount - 1));
  return grayed ? 3 : EFI_SUCCESS;
}

// Stores the elements in their current order.
void Commit(TuiOneOf* list) {
  const SETUP_CONTROL record = list->Control;
  const UINT32 index = record.VariableIndex;
  const bool bootList = index == kBootOrderVariable || index == kLegacyDevOrderVariable;
  const UINT8 size = bootList ? sizeof(UINT16) : ElementSize(list);
  UINTN bytes = bootList ? UINTN{list->OptionCount} * size : UINTN{MaxContainers(list)} * size;
  bytes = std::max<UINTN>(bytes, UINTN{list->OptionCount} * size);
  PoolPtr<UINT8> value(static_cast<UINT8*>(PoolAllocZeroed(bytes ? bytes : 1)));
  if (!value) return;
  for (UINT16 i = 0; i < list->OptionCount; ++i)
    std::memcpy(value.Get() + UINTN{i} * size, &list->OptionValues[i], size);
  QuestionSaveOldValue(&record);
  const UINT16 offset = IfrGetVarOffset(record.Opcode);
  if (index == kBootOrderVariable) {
    // The cached boot order takes one position at a time and keeps every option once.
    for (UINT16 i = 0; i < list->OptionCount; ++i) {
      TuiReportValue(list, offset + i * sizeof(UINT16), sizeof(UINT16), value.Get() + UINTN{i} * size);
    }
  } else {
    const UINTN stored = bootList ? bytes : UINTN{MaxContainers(list)} * size;
    TuiReportValue(list, offset, static_cast<UINT32>(stored), value.Get());
  }
  if (record.Flags & CF_CALLBACK) QuestionInvokeCallback(&record, record.QuestionId, QUESTION_CALLBACK_CHANGED);
}

// Moves the selected element one place; EFI_NOT_FOUND at the end it moves towards.
EFI_STATUS MoveItem(TuiOneOf* list, bool up) {
  const UINT16 at = list->Selected;
  if (up ? at == 0 : at + 1 >= list->OptionCount) return EFI_NOT_FOUND;
  const UINT16 to = up ? at - 1 : at + 1;
  SwapOptions(list, at, to);
  if (TuiPopupList* popup = list->Popup) {
    for (UINT16 i = 0; i < list->OptionCount && i < popup->ItemCount; ++i) {
      popup->OptionIds[i] = list->OptionIds[i];
      popup->OptionValues[i] = list->OptionValues[i];
    }
    popup->Selected = to;
    TuiDraw(popup);
  }
  return EFI_SUCCESS;
}

void ListPopupDone(TuiObject* context, TuiObject*, void* result) {
  TuiOneOf* list = AsList(context);
  list->PopupClosed = 1;
  if (result) list->Selected = *static_cast<const UINT16*>(result);
}

void OpenPopup(TuiOneOf* list) {
  TuiPopupList* popup = TuiOneOfOpenPopup(list, ListPopupDone);
  if (!popup) return;
  UINT64 widest = 0;
  for (UINT16 i = 0; i < list->OptionCount && i < popup->ItemCount; ++i) {
    popup->OptionIds[i] = list->OptionIds[i];
    popup->OptionValues[i] = list->OptionValues[i];
    widest = std::max(widest, HiiStringCellWidth(list->OptionHandle, list->OptionIds[i]));
  }
  if (widest + kPopupExtraCells > popup->Width) {
    TuiSetDimensions(popup, static_cast<UINT16>(widest + kPopupExtraCells), popup->Height);
  }
  if (list->Selected >= list->OptionCount) list->Selected = 0;
  popup->Selected = list->Selected;
  TuiDraw(popup);
}

// A drag moves the highlighted element towards the pointer, one row per event.
ACTION_CODE DragAction(TuiOneOf* list, const TuiActionInput* input) {
  POINTER_EVENT pointer = input->Data.Pointer;
  const ACTION_CODE action = HookMapMouseToAction(&pointer);
  const TuiPopupList* popup = list->Popup;
  const bool over = pointer.Row + 1 >= popup->Row && pointer.Row <= UINT32{popup->Row} + popup->Height &&
                    pointer.Column >= popup->Column && pointer.Column + 1 <= UINT32{popup->Column} + popup->Width;
  if (!over || action == ACTION_SELECT) return action;
  if (action != ACTION_POINTER_DRAG) {
    gOrderedListDragging = FALSE;
    return action;
  }
  const UINT32 selectedRow = popup->Row + (list->Selected - popup->FirstVisible) + 1u;
  if (!gOrderedListDragging) {
    if (pointer.Row == selectedRow) gOrderedListDragging = TRUE;
    return ACTION_NONE;
  }
  if (pointer.Row < selectedRow) return ACTION_PLUS;
  if (pointer.Row > selectedRow) return ACTION_MINUS;
  return ACTION_NONE;
}

EFI_STATUS ListHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiOneOf* list = AsList(object);
  if (input->Kind == TUI_INPUT_TIMER) return list->Popup ? EFI_UNSUPPORTED : TuiOneOfHandleTimer(list);
  if ((list->Control.Flags & CF_READ_ONLY) || !list->Focus) return EFI_UNSUPPORTED;
  if (input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) return EFI_UNSUPPORTED;
  ACTION_CODE action = TuiInputAction(list, input, true);
  if (!list->Popup) {
    if (action != ACTION_SELECT) return EFI_UNSUPPORTED;
    OpenPopup(list);
    return EFI_SUCCESS;
  }
  if (input->Kind == TUI_INPUT_POINTER) action = DragAction(list, input);
  if (action == ACTION_PLUS || action == ACTION_MINUS) {
    const bool up = action == ACTION_PLUS;
    if (!EFI_ERROR(MoveItem(list, up))) list->Selected = up ? list->Selected - 1 : list->Selected + 1;
    return EFI_SUCCESS;
  }
  const EFI_STATUS status = TuiHandleAction(list->Popup, input);
  if (!list->PopupClosed) {
    list->Selected = list->Popup->Selected;
    return status;
  }
  TuiOneOfClosePopup(list);
  Commit(list);
  return status;
}

EFI_STATUS ListGetHeight(TuiControl* object, TuiObject* frame, UINT16* lines) {
  if (!lines) return EFI_INVALID_PARAMETER;
  TuiOneOf* list = static_cast<TuiOneOf*>(object);
  *lines = 1;
  UINT16 promptLines = 1;
  TuiOneOfPromptLines(list, frame, &promptLines);
  const UINT16 count = EFI_ERROR(TuiOneOfRefreshOptions(list)) ? 1 : list->OptionCount;
  *lines = std::max<UINT16>({promptLines, count, 1});
  return EFI_SUCCESS;
}

EFI_STATUS ListCreate(TuiObject** object) {
  return TuiCreateAs<TuiOneOf>(object, gTuiOneOfMethods.Create, &gTuiOrderedListMethods);
}

}  // namespace

TUI_CONTROL_METHODS gTuiOrderedListMethods = {
    {
        ListCreate,
        ListDestroy,
        ListInitialize,
        ListDraw,
        ListHandleAction,
        TuiInherit<&gTuiOneOfMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    TuiInherit<&gTuiOneOfMethods, &TUI_CONTROL_METHODS::SetFocus>,
    TuiInherit<&gTuiOneOfMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiOneOfMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiOneOfMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    ListGetHeight,
};
