// Apart from the hot-key class, so that only a caller of TuiIsHotKey needs the table linked in.
#include "core/hii/display_services.h"
#include "textui/hot_keys.h"

BOOLEAN TuiIsHotKey(const KEY_RECORD* key) {
  if (!key) return FALSE;
  for (const HOT_KEY_ENTRY& entry : gHotKeyTable) {
    if (entry.ScanCode == key->ScanCode && entry.UnicodeChar == key->UnicodeChar &&
        ShiftStateMatches(key->ShiftState, entry.ShiftState)) {
      return TRUE;
    }
  }
  return FALSE;
}
