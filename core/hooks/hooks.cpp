#include "core/hooks/hooks.h"

#include <cstring>

#include "build_settings.h"
#include "core/hooks/hook_defaults.h"

std::optional<std::span<const HOOK_FUNCTION>> HookFindRange(SETUP_HOOK_ID id) {
  for (const HOOK_TABLE_ENTRY& row : gHookTable) {
    if (row.Id == id) return row.Handlers;
  }
  return std::nullopt;
}

void HookInvoke(SETUP_HOOK_ID id, HOOK_PLAIN defaultHandler) {
  const auto handlers = HookFindRange(id);
  if (!handlers) {
    if (defaultHandler) defaultHandler();
    return;
  }
  for (const HOOK_FUNCTION& handler : *handlers) {
    if (handler.Shape == HOOK_SHAPE::Plain) handler.Plain();
  }
}

void HookInvokeWithArgs(SETUP_HOOK_ID id, HOOK_ARGS defaultHandler, void* context, UINT64 value) {
  const auto handlers = HookFindRange(id);
  if (!handlers) {
    if (defaultHandler) defaultHandler(context, value);
    return;
  }
  for (const HOOK_FUNCTION& handler : *handlers) {
    if (handler.Shape == HOOK_SHAPE::Args) {
      handler.Args(context, value);
    } else if (handler.Shape == HOOK_SHAPE::Plain) {
      handler.Plain();
    }
  }
}

UINTN HookInvokeWithPointer(SETUP_HOOK_ID id, HOOK_POINTER defaultHandler, void* pointer) {
  const auto handlers = HookFindRange(id);
  if (!handlers) return defaultHandler ? defaultHandler(pointer) : 0;
  UINTN result = 0;
  for (const HOOK_FUNCTION& handler : *handlers) {
    if (handler.Shape == HOOK_SHAPE::Pointer) {
      result = handler.Pointer(pointer);
    } else if (handler.Shape == HOOK_SHAPE::Plain) {
      result = handler.Plain();
    }
  }
  return result;
}

UINT8 HookPostPassword() {
  const auto handlers = HookFindRange(HOOK_POST_PASSWORD);
  if (!handlers) return static_cast<UINT8>(CheckBootPassword());
  UINT8 drawnOver = 0;
  for (const HOOK_FUNCTION& handler : *handlers) {
    if (handler.Shape == HOOK_SHAPE::Plain) drawnOver |= static_cast<UINT8>(handler.Plain());
  }
  return drawnOver;
}

ACTION_CODE HookMapKeyToAction(const KEY_RECORD* key) {
  const KEY_RECORD original = key ? *key : KEY_RECORD{};
  const auto handlers = HookFindRange(HOOK_KEY_TO_ACTION);
  if (!handlers) {
    KEY_RECORD copy = original;
    return MapKeyToAction(&copy);
  }
  ACTION_CODE action = ACTION_NONE;
  for (const HOOK_FUNCTION& handler : *handlers) {
    KEY_RECORD copy = original;
    if (handler.Shape == HOOK_SHAPE::Key) {
      action = handler.Key(&copy);
    } else if (handler.Shape == HOOK_SHAPE::Plain) {
      action = static_cast<ACTION_CODE>(handler.Plain());
    }
  }
  return action;
}

EFI_STATUS HookGetControlColors(UINT8* c1, UINT8* c2, UINT8* c3, UINT8* c4, UINT8* c5, UINT8* c6, UINT8* c7, UINT8* c8,
                                UINT8* c9, UINT8* c10, UINT8* c11, UINT8* c12, UINT8* c13, UINT8* c14, UINT8* c15) {
  const auto handlers = HookFindRange(HOOK_CONTROL_COLORS);
  if (!handlers) return GetControlColors(c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15);
  EFI_STATUS status = EFI_SUCCESS;
  for (const HOOK_FUNCTION& handler : *handlers) {
    if (handler.Shape == HOOK_SHAPE::Colors) {
      status = handler.Colors(c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15);
    } else if (handler.Shape == HOOK_SHAPE::Plain) {
      status = handler.Plain();
    }
  }
  return status;
}

ACTION_CODE HookMapMouseToAction(POINTER_EVENT* event) {
  const auto handlers = HookFindRange(HOOK_MOUSE_TO_ACTION);
  if (!handlers) return MapMouseToAction(event);
  ACTION_CODE action = ACTION_NONE;
  for (const HOOK_FUNCTION& handler : *handlers) {
    if (handler.Shape == HOOK_SHAPE::Mouse) {
      action = handler.Mouse(event);
    } else if (handler.Shape == HOOK_SHAPE::Plain) {
      action = static_cast<ACTION_CODE>(handler.Plain());
    }
  }
  return action;
}

void EFIAPI HookPostKeyCheck(EFI_EVENT event, void* context) {
  HookInvokeWithArgs(HOOK_POST_KEY_CHECK, PollPostHotKeys, event, reinterpret_cast<UINT64>(context));
}

UINTN DoNothing() { return 0; }

UINTN ReturnZero(void*) { return 0; }

void PasswordEncode(void* buffer, UINT64 byteLength) {
  if (!buffer) return;
  auto* bytes = static_cast<UINT8*>(buffer);
  const UINT64 characters = byteLength / sizeof(CHAR16);
  for (UINT64 j = 1; j <= characters; ++j) {
    UINT8* at = bytes + (j - 1) * sizeof(CHAR16);
    CHAR16 c;
    std::memcpy(&c, at, sizeof(c));
    if (c >= u'a' && c <= u'z') c = static_cast<CHAR16>(c - (u'a' - u'A'));
    c = static_cast<CHAR16>(c ^ static_cast<UINT16>(j * BuildSettings::kPasswordMultiplier));
    std::memcpy(at, &c, sizeof(c));
  }
}
