// Global hot keys of setup: a key that runs its handler wherever the focus is. The table of the
// 11 hot keys, gHotKeyTable, is wired where the layers are (driver/); both front ends read it.
//
// TuiHotKey is the text-mode object of one table entry: the application makes one per entry, with
// the entry's handler as its callback, and offers it every key.
#pragma once

#include "textui/object.h"
#include "uefi/platform/key_code_input.h"

// Called as handler(context, hot key, cookie); the handlers ignore their arguments.
using HOT_KEY_HANDLER = void (*)(TuiObject* context, TuiObject* hotKey, void* cookie);

struct HOT_KEY_ENTRY {
  UINT16 ScanCode;
  CHAR16 UnicodeChar;
  UINT32 ShiftState;
  HOT_KEY_HANDLER Handler;
  UINT64 Flag;  // copied into the hot key, not used
};

constexpr UINTN kHotKeyCount = 11;
extern const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount];

struct TuiHotKey : TuiObject {
  UINT16 ScanCode;  // scan code and character are matched together
  CHAR16 UnicodeChar;
  UINT32 ShiftState;
  UINT64 Flag;
};

extern TUI_OBJECT_METHODS gTuiHotKeyMethods;

// The Destroy of the hot key (and of the hot click).
EFI_STATUS TuiHotInputDestroy(TuiObject* object, BOOLEAN freeObject);

// TRUE when the key is one of gHotKeyTable's: its scan code and character, and a shift state that
// satisfies the entry's.
BOOLEAN TuiIsHotKey(const KEY_RECORD* key);
