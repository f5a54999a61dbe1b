// The hook ids: the fixed points at which the setup core hands work to the platform's handlers.
// An id's value is the mark 0xFFFF0000 OR its number, the form in which the raising functions
// take it.
#pragma once

#include "uefi/base.h"

enum SETUP_HOOK_ID : UINT32 {
  HOOK_QUIET_BOOT_SCREEN = 0xFFFF0001,
  HOOK_POST_PASSWORD = 0xFFFF0002,
  HOOK_SETUP_ENTER = 0xFFFF0003,
  HOOK_BOOT_PROCEED = 0xFFFF0004,
  HOOK_DRIVER_ENTRY = 0xFFFF0005,
  HOOK_BOOT_FLOW_START = 0xFFFF0006,
  HOOK_KEY_TO_ACTION = 0xFFFF0007,
  HOOK_POST_KEY_CHECK = 0xFFFF0008,
  HOOK_BEFORE_LEGACY_BOOT = 0xFFFF0009,
  HOOK_AFTER_LEGACY_BOOT = 0xFFFF000A,
  HOOK_BEFORE_EFI_BOOT = 0xFFFF000B,
  HOOK_AFTER_EFI_BOOT = 0xFFFF000C,
  HOOK_CHANGES_SAVED = 0xFFFF000D,
  HOOK_DEFAULTS_LOADED = 0xFFFF000E,
  HOOK_POST_WAIT = 0xFFFF000F,
  HOOK_RESERVED_10 = 0xFFFF0010,
  HOOK_RESERVED_11 = 0xFFFF0011,
  HOOK_RESERVED_12 = 0xFFFF0012,
  HOOK_RESERVED_13 = 0xFFFF0013,
  HOOK_ENCODE_PASSWORD = 0xFFFF0014,
  HOOK_CONTROL_COLORS = 0xFFFF0015,
  HOOK_INPUT_REJECTED = 0xFFFF0016,
  HOOK_USER_DEFAULTS_RESTORED = 0xFFFF0017,
  HOOK_DEFAULTS_BUILT = 0xFFFF0018,
  HOOK_CHANGES_DISCARDED = 0xFFFF0019,
  HOOK_VALUE_CHANGED = 0xFFFF001A,
  HOOK_BOOT_DEVICE_POPUP = 0xFFFF001B,
  HOOK_BBS_POPUP = 0xFFFF001C,
  HOOK_LOAD_DEFAULTS = 0xFFFF001D,
  HOOK_BEFORE_RESET = 0xFFFF001E,
  HOOK_MOUSE_TO_ACTION = 0xFFFF001F,
  HOOK_BOOT_OPTION_START = 0xFFFF0020,
  HOOK_POST_SCREEN_READY = 0xFFFF0021,
  HOOK_SETUP_DATA_READY = 0xFFFF0022,
  HOOK_POST_SCREEN_DRAWN = 0xFFFF0023,
  HOOK_RESERVED_24 = 0xFFFF0024,
  HOOK_LOGO_DISMISSED = 0xFFFF0025,
  HOOK_SETUP_UI_START = 0xFFFF0026,
  HOOK_RESERVED_27 = 0xFFFF0027,
};

constexpr UINT32 kHookIdMark = 0xFFFF0000;
constexpr SETUP_HOOK_ID kFirstHookId = HOOK_QUIET_BOOT_SCREEN;
constexpr SETUP_HOOK_ID kLastHookId = HOOK_RESERVED_27;
constexpr UINT32 kHookIdCount = kLastHookId - kFirstHookId + 1;
static_assert(kHookIdCount == 39);

constexpr bool IsHookId(UINT32 value) {
  return (value & kHookIdMark) == kHookIdMark && value >= kFirstHookId && value <= kLastHookId;
}

// What a hook's handlers take and give.
enum class HOOK_SHAPE : UINT8 {
  Plain,    // nothing; a result only where the entry combines results
  Args,     // a pointer-sized context and a 64-bit value
  Pointer,  // one pointer; the last handler's result
  Key,      // a key record; an action code
  Colors,   // fifteen optional attribute bytes to fill; a status
  Mouse,    // a pointer event; an action code
  Notify,   // an event notify function: only the entry of HOOK_POST_KEY_CHECK has it
};

constexpr HOOK_SHAPE HookShapeOf(SETUP_HOOK_ID id) {
  switch (id) {
    case HOOK_KEY_TO_ACTION: return HOOK_SHAPE::Key;
    case HOOK_POST_KEY_CHECK:
    case HOOK_ENCODE_PASSWORD:
    case HOOK_LOAD_DEFAULTS:
    case HOOK_RESERVED_24: return HOOK_SHAPE::Args;
    case HOOK_RESERVED_10:
    case HOOK_RESERVED_11:
    case HOOK_RESERVED_12:
    case HOOK_RESERVED_13: return HOOK_SHAPE::Pointer;
    case HOOK_CONTROL_COLORS: return HOOK_SHAPE::Colors;
    case HOOK_MOUSE_TO_ACTION: return HOOK_SHAPE::Mouse;
    default: return HOOK_SHAPE::Plain;
  }
}
