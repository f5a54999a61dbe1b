#include "textui/popup_list.h"

#include <algorithm>
#include <cstring>

#include "core/forms/question_fields.h"
#include "core/hii/display_services.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/support/wide_string.h"
#include "textui/action_input.h"
#include "textui/draw.h"
#include "textui/text_width.h"

namespace {

constexpr UINT8 kSelectedItem = 0x0F;
constexpr UINT8 kGreyForeground = 0x07;
constexpr UINT8 kDefaultForeground = 0x0F;
constexpr UINT8 kDefaultBackground = 0x10;
constexpr UINT16 kScreenMargin = 6;       // the widest list leaves this many columns
constexpr UINT16 kTitleMargin = 9;        // a title is cut to the screen less this many columns
constexpr UINT16 kRowsAroundList = 10;    // a taller list is cut to the screen less these rows
constexpr UINT16 kRowsBeforeScroll = 12;  // a list with more shown items than the screen less these scrolls

TuiPopupList* AsList(TuiObject* object) { return static_cast<TuiPopupList*>(object); }

EFI_HII_HANDLE HandleOf(const SETUP_CONTROL& control) {
  return reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(control.HiiHandle));
}

bool ItemMode(const TuiPopupList* list) { return list->FramedTitle != 0; }

// Items that can be shown: the hidden tail is never shown.
UINT16 Shown(const TuiPopupList* list) { return list->ItemCount - std::min(list->HiddenTail, list->ItemCount); }

UINT8 KindOf(const TuiPopupList* list, UINT16 index) { return ItemMode(list) ? list->Items[index].Attribute : 0; }
bool IsSeparator(const TuiPopupList* list, UINT16 index) { return ItemMode(list) && list->Items[index].StringId == 0; }
// Moving passes over separators and disabled items.
bool PassedOver(const TuiPopupList* list, UINT16 index) {
  return ItemMode(list) && (IsSeparator(list, index) || KindOf(list, index) == TUI_ITEM_DISABLED);
}

PoolPtr<CHAR16> ItemText(const TuiPopupList* list, UINT16 index) {
  CHAR16* text = ItemMode(list) ? HiiLoadString(list->HiiHandle, list->Items[index].StringId, nullptr)
                                : HiiLoadString(list->OptionsHandle, list->OptionIds[index], nullptr);
  return PoolPtr<CHAR16>(text ? text : WideStrDup(u""));
}

EFI_STATUS ListDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiPopupMethods.Destroy(object, FALSE);
  TuiPopupList* list = AsList(object);
  TuiRestoreScreen(list->SavedScreen);
  list->SavedScreen = nullptr;
  FreePoolAndClear(&list->OptionIds);
  FreePoolAndClear(&list->OptionValues);
  FreePoolAndClear(&list->Items);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS ListInitialize(TuiObject* object, const void* record) {
  EFI_STATUS status = gTuiPopupMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiPopupList* list = AsList(object);
  list->HiiHandle = HandleOf(list->Control);
  BOOLEAN callback = FALSE;
  UINT16 questionId = 0;
  status = IfrGetOptionList(&list->Control, &list->OptionsHandle, &list->OptionIds, &list->OptionValues,
                            &list->ItemCount, &callback, &questionId);
  if (EFI_ERROR(status)) return status;
  const UINT16 widest = TuiScreenColumns() - kScreenMargin;
  UINT64 width = 0;
  for (UINT16 i = 0; i < list->ItemCount; ++i) {
    width = std::max(width, HiiStringCellWidth(list->OptionsHandle, list->OptionIds[i]));
  }
  list->Width = static_cast<UINT16>(std::min<UINT64>(width, widest));
  list->Height = static_cast<UINT16>(list->ItemCount + 2);
  TuiPopupListSetTitle(list, IfrGetPromptId(list->Control.Opcode));
  TuiPopupListLayout(list);
  return EFI_SUCCESS;
}

EFI_STATUS ListSetItems(TuiPopupList* list, const TUI_LIST_ITEMS* items) {
  if (!items || (items->Count && !items->Items)) return EFI_INVALID_PARAMETER;
  list->FramedTitle = 1;
  if (items->Control) std::memcpy(&list->Control, items->Control, sizeof(SETUP_CONTROL));
  list->HiiHandle = items->Control ? HandleOf(list->Control) : kOwnStrings;

  FreePoolAndClear(&list->Items);
  list->ItemCount = 0;
  if (items->Count) {
    list->Items = static_cast<POST_MENU_ITEM*>(PoolDuplicate(items->Items, items->Count * sizeof(POST_MENU_ITEM)));
    if (!list->Items) return EFI_OUT_OF_RESOURCES;
  }
  list->ItemCount = items->Count;
  list->HiddenTail = std::min(items->HiddenTail, items->Count);
  list->Height = static_cast<UINT16>(Shown(list) + 2);

  const UINT16 widest = TuiScreenColumns() - kScreenMargin;
  UINTN width = 0;
  for (UINT16 i = 0; i < list->ItemCount; ++i) {
    const UINT8 kind = list->Items[i].Attribute;
    if (kind != TUI_ITEM_NORMAL && kind != TUI_ITEM_DISABLED) continue;
    width = std::max<UINTN>(width, HiiStringCellWidth(list->HiiHandle, list->Items[i].StringId));
  }
  list->Width = static_cast<UINT16>(std::min<UINTN>(width, widest));

  TuiPopupListSetTitle(list, items->TitleId);
  FreePoolAndClear(&list->Body);
  if (items->HelpId) {
    list->Body = HiiLoadString(list->HiiHandle, items->HelpId, nullptr);
    list->Width = std::max<UINT16>(list->Width, static_cast<UINT16>(TuiMeasureWidestLine(list->Body) + 4));
  }
  TuiPopupListLayout(list);
  return EFI_SUCCESS;
}

// Moves the window of shown items so that it holds the selection.
void FollowSelection(TuiPopupList* list) {
  const UINT16 window = list->Height > 2 ? list->Height - 2 : 0;
  const UINT16 lastShown = Shown(list) ? Shown(list) - 1 : 0;
  if (list->Selected < list->FirstVisible) {
    list->FirstVisible = list->Selected;
  } else if (list->Selected > list->LastVisible) {
    const bool next = list->Selected == list->LastVisible + 1;
    if (next || list->Selected + window - 1 > lastShown) {
      const UINT16 end = std::min(list->Selected, lastShown);
      list->FirstVisible = end + 1 >= window ? end + 1 - window : 0;
    } else {
      list->FirstVisible = list->Selected;
    }
  }
  list->LastVisible = window ? static_cast<UINT16>(list->FirstVisible + window - 1) : list->FirstVisible;
}

void DrawScrollBar(TuiPopupList* list, UINT8 attribute) {
  const UINT32 shown = Shown(list);
  if (!shown) return;
  const UINT16 column = list->Column + list->Width - 2;
  const CHAR16 up[] = {BoxChar::UpTriangle, 0};
  const CHAR16 down[] = {BoxChar::DownTriangle, 0};
  TuiDrawText(column, list->Row + 1, up, attribute);
  TuiDrawText(column, list->Row + list->Height - 2, down, attribute);
  const UINT32 window = list->Height - 2;
  const UINT32 thumbTop = window * list->FirstVisible / shown + list->Row + 2;
  const UINT32 thumbBottom = list->Row + window * list->LastVisible / shown + 2;
  for (UINT16 row = list->Row + 2; row + 2 < list->Row + list->Height; ++row) {
    const CHAR16 cell[] = {row >= thumbTop && row <= thumbBottom ? BoxChar::FullBlock : BoxChar::LightShade, 0};
    TuiDrawText(column, row, cell, attribute);
  }
}

void DrawItem(TuiPopupList* list, UINT16 index, UINT16 row, UINT16 margin) {
  if (IsSeparator(list, index)) {
    if (!list->Border) return;
    // While the list scrolls the line stops short of the scroll bar and has no right end.
    const UINT16 length = list->Scrolling ? list->Width - 3 : list->Width;
    TuiDrawHorizontalLine(list->Column, row, length, BoxChar::TeeRight, list->Scrolling ? 0 : BoxChar::TeeLeft, 0);
    return;
  }
  const bool disabled = KindOf(list, index) == TUI_ITEM_DISABLED;
  UINT8 attribute = TuiControlAttribute(list);
  if (disabled) {
    attribute = static_cast<UINT8>(list->Background | kGreyForeground);
  } else if (index == list->Selected) {
    attribute = kSelectedItem;
  }
  PoolPtr<CHAR16> text = ItemText(list, index);
  if (!text) return;
  text.Get()[TuiFitChars(text.Get(), list->Width > margin ? list->Width - margin : 0)] = 0;
  TuiDrawText(list->Column + 2, row, text.Get(), attribute);
}

EFI_STATUS ListDraw(TuiObject* object) {
  TuiPopupList* list = AsList(object);
  gTuiPopupMethods.Draw(object);
  const UINT16 shown = Shown(list);
  list->Scrolling = TuiScreenRows() < kRowsBeforeScroll + shown ? 1 : 0;
  UINT16 margin = 4;
  if (list->Scrolling && list->Height > 4) {
    margin = 5;
    FollowSelection(list);
    DrawScrollBar(list, TuiControlAttribute(list));
  } else {
    list->FirstVisible = 0;
    list->LastVisible = shown ? shown - 1 : 0;
  }
  for (UINT16 i = list->FirstVisible; i <= list->LastVisible && i < shown; ++i) {
    const UINT16 row = list->Row + 1 + i - list->FirstVisible;
    if (row + 1 >= list->Row + list->Height) break;
    DrawItem(list, i, row, margin);
  }
  TuiMarkDirtyRows(list->Row > 2 ? list->Row - 2 : 0, list->Row + list->Height + 3);
  return EFI_SUCCESS;
}

// The first item, counted from start in the direction step, that a wrap of the selection may
// land on: an item of kind 0.
bool FindNormal(const TuiPopupList* list, INT32 start, INT32 step, UINT16* found) {
  for (INT32 i = start; i >= 0 && i < Shown(list); i += step) {
    if (!IsSeparator(list, static_cast<UINT16>(i)) && KindOf(list, static_cast<UINT16>(i)) == TUI_ITEM_NORMAL) {
      *found = static_cast<UINT16>(i);
      return true;
    }
  }
  return false;
}

void MoveUp(TuiPopupList* list) {
  const UINT16 shown = Shown(list);
  if (!shown) return;
  for (UINT16 steps = 0; steps <= shown; ++steps) {
    if (list->Selected == 0) {
      if (!ItemMode(list)) {
        list->Selected = shown - 1;
      } else {
        FindNormal(list, shown - 1, -1, &list->Selected);
      }
      return;
    }
    --list->Selected;
    if (!PassedOver(list, list->Selected)) return;
  }
}

void MoveDown(TuiPopupList* list) {
  const UINT16 shown = Shown(list);
  if (!shown) return;
  for (UINT16 steps = 0; steps <= shown; ++steps) {
    if (list->Selected + 1 >= shown) {
      if (!ItemMode(list)) {
        list->Selected = 0;
      } else {
        FindNormal(list, 0, 1, &list->Selected);
      }
      return;
    }
    ++list->Selected;
    if (!PassedOver(list, list->Selected)) return;
  }
}

void Report(TuiPopupList* list, UINT16* index) {
  if (list->Callback) list->Callback(list->CallbackContext, list, index);
}

// A key that is an item's hot key: from the selection to the end, then from the first item.
void MatchHotKey(TuiPopupList* list, const KEY_RECORD& key) {
  for (UINT32 n = 0; n < list->ItemCount; ++n) {
    const UINT16 i = static_cast<UINT16>((list->Selected + n) % list->ItemCount);
    const POST_MENU_ITEM& item = list->Items[i];
    const POST_HOT_KEY& hot = item.HotKey;
    if (item.Attribute == TUI_ITEM_DISABLED || item.Attribute == TUI_ITEM_STATIC) continue;
    if (!hot.ScanCode && !hot.UnicodeChar && !hot.ShiftState) continue;
    if (hot.ScanCode != key.ScanCode || hot.UnicodeChar != key.UnicodeChar ||
        !ShiftStateMatches(key.ShiftState, hot.ShiftState)) {
      continue;
    }
    if (item.Attribute == TUI_ITEM_HOT_KEY) {
      list->ReportedIndex = i;
      Report(list, &list->ReportedIndex);
    } else {
      list->Selected = i;
      Report(list, &list->Selected);
    }
    return;
  }
}

EFI_STATUS ListHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiPopupList* list = AsList(object);
  const KEY_RECORD* key = TuiPendingKey(input);
  if (!key) return EFI_UNSUPPORTED;
  const UINT16 shown = Shown(list);
  const UINT16 page = list->Height > 3 ? list->Height - 3 : 1;
  switch (HookMapKeyToAction(key)) {
    case ACTION_UP: MoveUp(list); break;
    case ACTION_DOWN: MoveDown(list); break;
    case ACTION_PAGE_UP:
      if (!ItemMode(list) && shown) list->Selected = list->Selected > page ? list->Selected - page : 0;
      break;
    case ACTION_PAGE_DOWN:
      if (!ItemMode(list) && shown) list->Selected = std::min<UINT16>(list->Selected + page, shown - 1);
      break;
    case ACTION_SELECT: Report(list, list->Selected < shown ? &list->Selected : nullptr); break;
    case ACTION_ESCAPE: Report(list, nullptr); break;
    default:
      if (ItemMode(list) && list->ItemCount) MatchHotKey(list, *key);
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ListCreate(TuiObject** object) {
  return TuiCreateAs<TuiPopupList>(object, gTuiPopupMethods.Create, &gTuiPopupListMethods);
}

}  // namespace

TUI_POPUP_LIST_METHODS gTuiPopupListMethods = {
    {
        {
            ListCreate,
            ListDestroy,
            ListInitialize,
            ListDraw,
            ListHandleAction,
            TuiInherit<&gTuiPopupMethods, &TUI_OBJECT_METHODS::SetCallback>,
        },
        TuiSetFocusFlag,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::SetPosition>,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::SetDimensions>,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::SetAttributes>,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::GetControlHeight>,
    },
    ListSetItems,
};

void TuiPopupListSetTitle(TuiPopupList* list, EFI_STRING_ID titleId) {
  FreePoolAndClear(&list->Title);
  if (!titleId) return;
  list->Title = HiiLoadString(list->HiiHandle, titleId, nullptr);
  if (!list->Title) return;
  const UINT16 widest = TuiScreenColumns() - kTitleMargin;
  UINTN width = TuiTextWidth(list->Title) + 3;
  if (width > widest) {
    list->Title[std::min<UINTN>(widest, WideStrLen(list->Title))] = 0;
    width = TuiTextWidth(list->Title) + 3;
  }
  list->Width = std::max<UINT16>(list->Width, static_cast<UINT16>(width + 4));
}

void TuiPopupListLayout(TuiPopupList* list) {
  const UINT16 rows = TuiScreenRows();
  list->Width += 4;
  list->Selected = 0;
  list->FirstVisible = 0;
  const UINT16 tallest = rows > kRowsAroundList ? rows - kRowsAroundList : 1;
  if (list->Height > tallest) {
    list->Height = tallest;
    list->Width += 1;
    list->LastVisible = tallest > 3 ? tallest - 3 : 0;
  } else {
    list->LastVisible = list->Height > 3 ? list->Height - 3 : 0;
  }
  UINT8 foreground = kDefaultForeground, background = kDefaultBackground;
  HookGetControlColors(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, &foreground, &background);
  list->Foreground = foreground;
  list->Background = background;
  list->Border = 1;
  if (!list->SavedScreen) list->SavedScreen = TuiSaveScreen();
}
