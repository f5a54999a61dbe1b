#include "textui/hot_key_dispatch.h"

#include "core/hii/display_services.h"
#include "textui/hot_keys.h"

BOOLEAN HotKeyDispatch(const EFI_KEY_DATA* keyData) {
  if (!keyData) return FALSE;
  for (const HOT_KEY_ENTRY& entry : gHotKeyTable) {
    if (entry.ScanCode == keyData->Key.ScanCode && entry.UnicodeChar == keyData->Key.UnicodeChar &&
        ShiftStateMatches(keyData->KeyState.KeyShiftState, entry.ShiftState) && entry.Handler) {
      entry.Handler(nullptr, nullptr, nullptr);
    }
  }
  return FALSE;
}
