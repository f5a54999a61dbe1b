// The hook mechanism. Every platform- or board-specific action of the setup core is reached
// through one table built into the driver: at a fixed point the core raises a hook id, and the
// table names the handlers that run there, in order. Nothing registers handlers at run time.
//
// A hook's default runs only when the table has no row for the id at all; a row with an empty
// handler list runs nothing. Handlers run strictly in table order, each to completion, and no
// result stops the sequence. Every raise looks the id up again.
#pragma once

#include <optional>
#include <span>

#include "core/hooks/actions.h"
#include "core/hooks/hook_ids.h"
#include "uefi/base.h"

using HOOK_PLAIN = UINTN (*)();
using HOOK_ARGS = void (*)(void* context, UINT64 value);
using HOOK_POINTER = UINTN (*)(void* pointer);
using HOOK_KEY = ACTION_CODE (*)(KEY_RECORD* key);
using HOOK_COLORS = EFI_STATUS (*)(UINT8* c1, UINT8* c2, UINT8* c3, UINT8* c4, UINT8* c5, UINT8* c6, UINT8* c7,
                                   UINT8* c8, UINT8* c9, UINT8* c10, UINT8* c11, UINT8* c12, UINT8* c13, UINT8* c14,
                                   UINT8* c15);
using HOOK_MOUSE = ACTION_CODE (*)(POINTER_EVENT* event);
using HOOK_NOTIFY = void(EFIAPI*)(EFI_EVENT event, void* context);

// One function of the table, with the shape it is called in. A plain function takes nothing and
// so fits a hook of any shape.
struct HOOK_FUNCTION {
  HOOK_SHAPE Shape;
  union {
    HOOK_PLAIN Plain;
    HOOK_ARGS Args;
    HOOK_POINTER Pointer;
    HOOK_KEY Key;
    HOOK_COLORS Colors;
    HOOK_MOUSE Mouse;
    HOOK_NOTIFY Notify;
  };

  constexpr HOOK_FUNCTION(HOOK_PLAIN f) : Shape(HOOK_SHAPE::Plain), Plain(f) {}
  constexpr HOOK_FUNCTION(HOOK_ARGS f) : Shape(HOOK_SHAPE::Args), Args(f) {}
  constexpr HOOK_FUNCTION(HOOK_POINTER f) : Shape(HOOK_SHAPE::Pointer), Pointer(f) {}
  constexpr HOOK_FUNCTION(HOOK_KEY f) : Shape(HOOK_SHAPE::Key), Key(f) {}
  constexpr HOOK_FUNCTION(HOOK_COLORS f) : Shape(HOOK_SHAPE::Colors), Colors(f) {}
  constexpr HOOK_FUNCTION(HOOK_MOUSE f) : Shape(HOOK_SHAPE::Mouse), Mouse(f) {}
  constexpr HOOK_FUNCTION(HOOK_NOTIFY f) : Shape(HOOK_SHAPE::Notify), Notify(f) {}
};

// One hook: its id, the function that raises it with its default, and its handlers in call order.
struct HOOK_TABLE_ENTRY {
  SETUP_HOOK_ID Id;
  HOOK_FUNCTION Entry;
  std::span<const HOOK_FUNCTION> Handlers;
};

using HOOK_TABLE = std::span<const HOOK_TABLE_ENTRY>;

// The driver's table, in increasing id order; defined where the layers are wired together.
extern const HOOK_TABLE gHookTable;

// A table is well formed when its ids are hook ids in increasing order, each entry raises in its
// hook's shape (the key check's entry is a notify function), and each handler is plain or of its
// hook's shape. The driver checks its table with this at compile time.
constexpr bool HookTableIsWellFormed(HOOK_TABLE table) {
  UINT32 previous = 0;
  for (const HOOK_TABLE_ENTRY& row : table) {
    if (!IsHookId(row.Id) || row.Id <= previous) return false;
    previous = row.Id;
    const HOOK_SHAPE shape = HookShapeOf(row.Id);
    const HOOK_SHAPE entryShape = row.Id == HOOK_POST_KEY_CHECK ? HOOK_SHAPE::Notify : shape;
    if (row.Entry.Shape != entryShape) return false;
    for (const HOOK_FUNCTION& handler : row.Handlers) {
      if (handler.Shape != HOOK_SHAPE::Plain && handler.Shape != shape) return false;
    }
  }
  return true;
}

// The handlers of an id; no value when the table has no row for it (the default's case), an empty
// list when the row has no handlers.
std::optional<std::span<const HOOK_FUNCTION>> HookFindRange(SETUP_HOOK_ID id);

// The raising functions. A null default means nothing runs when the id is absent. Each calls
// the handlers of its own shape and the plain ones; a handler of another shape is not called.
void HookInvoke(SETUP_HOOK_ID id, HOOK_PLAIN defaultHandler);
void HookInvokeWithArgs(SETUP_HOOK_ID id, HOOK_ARGS defaultHandler, void* context, UINT64 value);
// The last handler's result; the default's when the id is absent; 0 when the list is empty.
UINTN HookInvokeWithPointer(SETUP_HOOK_ID id, HOOK_POINTER defaultHandler, void* pointer);

// The entries with a combination rule of their own, the ones that other code calls.

// The OR of the low bytes of the handlers' results: non-zero means the handlers drew over the
// screen. The boot password check when the id is absent.
UINT8 HookPostPassword();
// Each handler gets a fresh copy of the key, so that neither the next handler nor the caller sees
// what one handler changed. The last handler's action.
ACTION_CODE HookMapKeyToAction(const KEY_RECORD* key);
// Each pointer may be null; all are passed unchanged to every handler. The last handler's status.
EFI_STATUS HookGetControlColors(UINT8* c1, UINT8* c2, UINT8* c3, UINT8* c4, UINT8* c5, UINT8* c6, UINT8* c7, UINT8* c8,
                                UINT8* c9, UINT8* c10, UINT8* c11, UINT8* c12, UINT8* c13, UINT8* c14, UINT8* c15);
ACTION_CODE HookMapMouseToAction(POINTER_EVENT* event);
// The notify function of the POST key timer: raises the key check with the event and its context.
void EFIAPI HookPostKeyCheck(EFI_EVENT event, void* context);

// The entry of any other hook: raises it with its default. (The raise sites call the raising
// functions themselves; these exist so that every row of the table has its entry.)
template <SETUP_HOOK_ID Id, HOOK_PLAIN Default = nullptr>
UINTN HookEntry() {
  HookInvoke(Id, Default);
  return 0;
}

template <SETUP_HOOK_ID Id, HOOK_ARGS Default = nullptr>
void HookEntryWithArgs(void* context, UINT64 value) {
  HookInvokeWithArgs(Id, Default, context, value);
}

template <SETUP_HOOK_ID Id, HOOK_POINTER Default = nullptr>
UINTN HookEntryWithPointer(void* pointer) {
  return HookInvokeWithPointer(Id, Default, pointer);
}

// The two shared empty handlers, both answering 0: DoNothing where a hook has no real handler,
// ReturnZero for the reserved one-pointer hooks.
UINTN DoNothing();
UINTN ReturnZero(void* pointer);

// The default handler of HOOK_ENCODE_PASSWORD: folds a-z to upper case, then XORs character j
// (from 1) with the low 16 bits of j times the build's password multiplier, in place, over
// byteLength / 2 characters. Callers pass the whole field's length, so the zeros after the text
// are encoded too. Not a hash: equal passwords encode alike and the stored fields are compared
// with the encoding of the typed text.
void PasswordEncode(void* buffer, UINT64 byteLength);
