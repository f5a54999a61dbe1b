#include "textui/hot_keys.h"

#include "core/hii/display_services.h"
#include "textui/action_input.h"

namespace {

TuiHotKey* AsHotKey(TuiObject* object) { return static_cast<TuiHotKey*>(object); }

EFI_STATUS HotKeyInitialize(TuiObject* object, const void* record) {
  const auto* entry = static_cast<const HOT_KEY_ENTRY*>(record);
  if (!entry) return EFI_INVALID_PARAMETER;
  TuiHotKey* hotKey = AsHotKey(object);
  hotKey->ScanCode = entry->ScanCode;
  hotKey->UnicodeChar = entry->UnicodeChar;
  hotKey->ShiftState = entry->ShiftState;
  hotKey->Flag = entry->Flag;
  return EFI_SUCCESS;
}

// The hot key's key, wherever the focus is: runs the callback and consumes the action.
EFI_STATUS HotKeyHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiHotKey* hotKey = AsHotKey(object);
  const KEY_RECORD* key = TuiPendingKey(input);
  if (!key || key->ScanCode != hotKey->ScanCode || key->UnicodeChar != hotKey->UnicodeChar ||
      !ShiftStateMatches(key->ShiftState, hotKey->ShiftState)) {
    return EFI_UNSUPPORTED;
  }
  if (hotKey->Callback) hotKey->Callback(hotKey->CallbackContext, hotKey, hotKey->CallbackCookie);
  TuiActionInputClear(input);
  return EFI_SUCCESS;
}

EFI_STATUS HotKeyCreate(TuiObject** object) {
  return TuiCreateAs<TuiHotKey>(object, gTuiObjectMethods.Create, &gTuiHotKeyMethods);
}

}  // namespace

TUI_OBJECT_METHODS gTuiHotKeyMethods = {
    HotKeyCreate,  TuiHotInputDestroy, HotKeyInitialize,
    TuiReturnZero, HotKeyHandleAction, TuiInherit<&gTuiObjectMethods, &TUI_OBJECT_METHODS::SetCallback>,
};

EFI_STATUS TuiHotInputDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiObjectMethods.Destroy(object, FALSE);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}
