// The POST menu: a caller's POST_MENU_ITEMs in a popup list until one is chosen, Escape or a menu
// hot key ends it. The list shows a copy of the items in its own order (selectable and disabled
// items first, the others after them), so the menu keeps, for every row of the list, the index of
// the caller's item it came from: what is reported is always the caller's index, never a look-up
// by string id, which two items may share.
#include <cstring>

#include "core/hii/display_services.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/post/post_status.h"
#include "core/post/text_dialogs.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "textui/action_input.h"
#include "textui/popup_list.h"
#include "textui/screen.h"

UINT32 gPostMenuDepth = 0;

namespace {

// An item whose string id is this is left out of the menu: it stands for an entry that has no
// name to show or must not be chosen.
constexpr EFI_STRING_ID kLeftOutItem = 1;

struct POST_MENU {
  POST_MENU_ITEM* CallerItems;
  UINT16 Count;
  UINT16* Selection;
  EFI_STRING_ID TitleId;
  EFI_STRING_ID LegendId;
  SETUP_CONTROL Control;  // names the HII handle of the strings
  TuiPopupList* List;
  UINT16* CallerIndex;    // per list row: the caller's index
  POST_MENU_ITEM* Shown;  // the caller's items as the list was last given them
  POST_HOT_KEY Key;       // the key that was last given to the list
  bool Closed;
  EFI_STATUS Status;
};

bool ListedLast(const POST_MENU_ITEM& item) {
  return item.Attribute == TUI_ITEM_HOT_KEY || item.Attribute == TUI_ITEM_STATIC;
}

// Orders the caller's items into the list: selectable and disabled first, then those listed last,
// then the left-out ones, which the list keeps as a hidden tail.
EFI_STATUS BuildList(POST_MENU* menu) {
  for (UINT16 i = 0; i < menu->Count; ++i) {
    if (menu->CallerItems[i].StringId == kLeftOutItem) menu->CallerItems[i].Attribute = TUI_ITEM_HOT_KEY;
  }
  PoolPtr<POST_MENU_ITEM> items(static_cast<POST_MENU_ITEM*>(PoolAllocZeroed(menu->Count * sizeof(POST_MENU_ITEM))));
  if (!items && menu->Count) return EFI_OUT_OF_RESOURCES;
  UINT16 row = 0;
  UINT16 hidden = 0;
  for (int pass = 0; pass < 3; ++pass) {
    for (UINT16 i = 0; i < menu->Count; ++i) {
      const POST_MENU_ITEM& item = menu->CallerItems[i];
      const int wanted = item.StringId == kLeftOutItem ? 2 : ListedLast(item) ? 1 : 0;
      if (wanted != pass) continue;
      items.Get()[row] = item;
      menu->CallerIndex[row++] = i;
      if (pass == 2) ++hidden;
    }
  }
  TUI_LIST_ITEMS descriptor{};
  descriptor.TitleId = menu->TitleId;
  descriptor.Count = menu->Count;
  descriptor.Items = items.Get();
  descriptor.HelpId = menu->LegendId;
  descriptor.Control = &menu->Control;
  descriptor.HiddenTail = hidden;
  const EFI_STATUS status = TuiPopupListSetItems(menu->List, &descriptor);
  if (EFI_ERROR(status)) return status;
  std::memcpy(menu->Shown, menu->CallerItems, menu->Count * sizeof(POST_MENU_ITEM));

  // One attribute for the whole box: the foreground and background nibbles of what the colours
  // give together.
  const UINT8 both = static_cast<UINT8>(menu->List->Foreground | menu->List->Background);
  menu->List->Foreground = both & 0x0F;
  menu->List->Background = both & 0xF0;
  return EFI_SUCCESS;
}

// The list row of a caller's index; the list's count when it is not shown.
UINT16 RowOf(const POST_MENU* menu, UINT16 callerIndex) {
  const UINT16 shown = menu->List->ItemCount - menu->List->HiddenTail;
  for (UINT16 row = 0; row < shown; ++row) {
    if (menu->CallerIndex[row] == callerIndex) return row;
  }
  return menu->List->ItemCount;
}

const POST_MENU_ITEM& CurrentItem(const POST_MENU* menu) {
  return menu->CallerItems[menu->CallerIndex[menu->List->Selected]];
}

void Close(POST_MENU* menu, EFI_STATUS status) {
  menu->Closed = true;
  menu->Status = status;
}

bool ItemsChanged(const POST_MENU* menu) {
  for (UINT16 i = 0; i < menu->Count; ++i) {
    const POST_MENU_ITEM& now = menu->CallerItems[i];
    const POST_MENU_ITEM& was = menu->Shown[i];
    if (now.StringId != was.StringId || now.Attribute != was.Attribute || now.Callback != was.Callback ||
        std::memcmp(&now.HotKey, &was.HotKey, sizeof(now.HotKey)) != 0) {
      return true;
    }
  }
  return false;
}

// Puts back the screen under the box, since the rebuilt box may be smaller, and lays the list
// out anew on the same caller's item.
EFI_STATUS PostMenuRebuild(POST_MENU* menu) {
  const UINT16 current = menu->CallerIndex[menu->List->Selected];
  if (TUI_SCREEN_BUFFER* under = menu->List->SavedScreen) {
    std::memcpy(gTuiScreen->Characters, under->Characters, sizeof(under->Characters));
    std::memcpy(gTuiScreen->Attributes, under->Attributes, sizeof(under->Attributes));
    TuiMarkAllRowsDirty();
  }
  const EFI_STATUS status = BuildList(menu);
  if (EFI_ERROR(status)) return status;
  const UINT16 row = RowOf(menu, current);
  if (row < menu->List->ItemCount) menu->List->Selected = row;
  return EFI_SUCCESS;
}

// After a callback or a choice: the list follows the caller's items, and the current item decides
// what happens next.
void PostMenuRefresh(POST_MENU* menu) {
  if (ItemsChanged(menu) && EFI_ERROR(PostMenuRebuild(menu))) {
    Close(menu, EFI_OUT_OF_RESOURCES);
    return;
  }
  const POST_MENU_ITEM& item = CurrentItem(menu);
  if (item.Attribute == TUI_ITEM_DISABLED) {
    KEY_RECORD down{};
    down.ScanCode = ScanCode::Down;
    TuiActionInput input{};
    input.Methods = &gTuiActionInputMethods;
    input.Kind = TUI_INPUT_KEY;
    input.Data.Key = down;
    TuiHandleAction(menu->List, &input);
  } else if (ListedLast(item) && !item.Callback) {
    Close(menu, EFI_SUCCESS);
  }
}

// The list reports a chosen row (or null when it is left). It hands back its callback context
// untouched, which is how the menu record reaches this function.
void PostMenuItemCallback(TuiObject* context, TuiObject*, void* reported) {
  auto* menu = reinterpret_cast<POST_MENU*>(context);
  if (!reported) {
    Close(menu, EFI_ABORTED);
    return;
  }
  const UINT16 row = *static_cast<UINT16*>(reported);
  if (row >= menu->List->ItemCount - menu->List->HiddenTail) return;
  const UINT16 index = menu->CallerIndex[row];
  *menu->Selection = index;
  POST_MENU_ITEM& item = menu->CallerItems[index];
  if (!item.Callback) {
    Close(menu, EFI_SUCCESS);
    return;
  }
  item.Callback(item.UserData, menu->CallerItems, menu->Selection, &menu->Key);
  PostMenuRefresh(menu);
}

bool IsMenuHotKey(const POST_MENU* menu, const KEY_RECORD& key) {
  for (UINT16 i = 0; i < menu->Count; ++i) {
    const POST_MENU_ITEM& item = menu->CallerItems[i];
    if (item.Attribute == TUI_ITEM_STATIC && item.HotKey.ScanCode == key.ScanCode &&
        item.HotKey.UnicodeChar == key.UnicodeChar && ShiftStateMatches(key.ShiftState, item.HotKey.ShiftState)) {
      return true;
    }
  }
  return false;
}

bool OutsideList(const TuiPopupList* list, const POINTER_EVENT& pointer) {
  return pointer.Column < list->Column || pointer.Column >= UINT32{list->Column} + list->Width ||
         pointer.Row < list->Row || pointer.Row >= UINT32{list->Row} + list->Height;
}

// One action of the menu's input.
void TakeAction(POST_MENU* menu, TuiActionInput* input) {
  *menu->Selection = menu->CallerIndex[menu->List->Selected];
  if (input->Kind == TUI_INPUT_POINTER) {
    POINTER_EVENT pointer = input->Data.Pointer;
    const ACTION_CODE action = HookMapMouseToAction(&pointer);
    if (gPostStatus == POST_STATUS_FRONT_END_RUNNING && OutsideList(menu->List, input->Data.Pointer) &&
        (action == ACTION_ESCAPE || action == ACTION_POINTER_EVENT_2)) {
      Close(menu, EFI_ABORTED);
    }
    return;
  }
  const KEY_RECORD* key = TuiPendingKey(input);
  if (!key) return;
  menu->Key = {key->ScanCode, key->UnicodeChar, key->ShiftState};
  if (IsMenuHotKey(menu, *key)) {
    Close(menu, EFI_ABORTED);
    return;
  }
  TuiHandleAction(menu->List, input);
}

// The row the menu starts on: the caller's selection when it can be chosen, else the first
// selectable item; false when there is none.
bool FirstRow(const POST_MENU* menu, UINT16 wanted, UINT16* row) {
  if (wanted < menu->Count && menu->CallerItems[wanted].Attribute == TUI_ITEM_NORMAL) {
    *row = RowOf(menu, wanted);
    if (*row < menu->List->ItemCount) return true;
  }
  const UINT16 shown = menu->List->ItemCount - menu->List->HiddenTail;
  for (UINT16 r = 0; r < shown; ++r) {
    if (menu->List->Items[r].Attribute == TUI_ITEM_NORMAL && menu->List->Items[r].StringId != 0) {
      *row = r;
      return true;
    }
  }
  return false;
}

bool HasSelectableItem(const POST_MENU_ITEM* items, UINT16 count) {
  for (UINT16 i = 0; i < count; ++i) {
    if (items[i].Attribute == TUI_ITEM_NORMAL && items[i].StringId != 0 && items[i].StringId != kLeftOutItem)
      return true;
  }
  return false;
}

EFI_STATUS RunMenu(POST_MENU* menu, TuiActionInput* input) {
  UINT16 row = 0;
  if (!FirstRow(menu, *menu->Selection, &row)) return EFI_UNSUPPORTED;
  menu->List->Selected = row;
  *menu->Selection = menu->CallerIndex[row];
  TuiSetCallback(menu->List, reinterpret_cast<TuiObject*>(menu), PostMenuItemCallback, nullptr);
  ++gPostMenuDepth;
  while (!menu->Closed) {
    TuiDraw(menu->List);
    TuiFlushScreen();
    TuiActionInputClear(input);
    if (EFI_ERROR(TuiActionInputPoll(input))) continue;
    TakeAction(menu, input);
  }
  --gPostMenuDepth;
  return menu->Status;
}

}  // namespace

EFI_STATUS PostMenuRun(EFI_HII_HANDLE hiiHandle, EFI_STRING_ID titleId, EFI_STRING_ID legendId, POST_MENU_ITEM* items,
                       UINT16 count, UINT16* selection) {
  if (!items || !selection) return EFI_INVALID_PARAMETER;
  POST_MENU menu{};
  menu.CallerItems = items;
  menu.Count = count;
  menu.Selection = selection;
  menu.TitleId = titleId;
  menu.LegendId = legendId;
  menu.Control.HiiHandle = reinterpret_cast<UINTN>(hiiHandle ? hiiHandle : kOwnStrings);
  PoolPtr<UINT16> rows(static_cast<UINT16*>(PoolAllocZeroed((count + 1u) * sizeof(UINT16))));
  PoolPtr<POST_MENU_ITEM> shown(static_cast<POST_MENU_ITEM*>(PoolAllocZeroed((count + 1u) * sizeof(POST_MENU_ITEM))));
  if (!rows || !shown) return EFI_OUT_OF_RESOURCES;
  if (!HasSelectableItem(items, count)) return EFI_UNSUPPORTED;
  menu.CallerIndex = rows.Get();
  menu.Shown = shown.Get();

  TuiActionInputScope scope;
  if (!scope.Get()) return scope.Status();
  EFI_STATUS status = TuiNew(gTuiPopupListMethods, &menu.List);
  if (EFI_ERROR(status)) return status;
  status = BuildList(&menu);
  if (!EFI_ERROR(status)) status = RunMenu(&menu, scope.Get());
  TuiDestroy(menu.List, TRUE);
  TuiMarkAllRowsDirty();
  TuiFlushScreen();
  return status;
}
