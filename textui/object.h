// The text-mode objects: plain records whose first field points to their class's table of
// methods. A class extends its parent by growing the record (a derived struct) and the table (a
// derived table struct that repeats the parent's slots and appends its own).
//
// The tables are writable globals: the platform's hook handlers replace slots while the system
// runs. A slot that a class inherits therefore does not copy the parent's function but forwards
// to the parent table's slot at call time (TuiInherit), so that a change of a parent's slot also
// reaches every class that inherits it.
//
// Create (slot 0) takes the address of an object pointer: with a null pointer it allocates the
// class's record zero-filled, runs the parent's Create on it (which then allocates nothing) and
// installs its own table. Destroy (slot 1) runs the parent's Destroy without freeing, releases what
// the class owns and frees the record only when asked; a null object does nothing.
#pragma once

#include "core/forms/records.h"
#include "core/support/pool.h"
#include "uefi/base.h"

struct TuiObject;
struct TuiControl;
struct TuiActionInput;

// Called as function(context, object, cookie): context is the object that receives the callback,
// cookie the record passed back with it.
using TUI_CALLBACK = void (*)(TuiObject* context, TuiObject* object, void* cookie);

struct TUI_OBJECT_METHODS {
  EFI_STATUS (*Create)(TuiObject** object);
  EFI_STATUS (*Destroy)(TuiObject* object, BOOLEAN freeObject);
  EFI_STATUS (*Initialize)(TuiObject* object, const void* record);
  EFI_STATUS (*Draw)(TuiObject* object);
  // EFI_SUCCESS when the action was consumed, EFI_UNSUPPORTED when it is to be offered further.
  EFI_STATUS (*HandleAction)(TuiObject* object, TuiActionInput* input);
  EFI_STATUS (*SetCallback)(TuiObject* object, TuiObject* context, TUI_CALLBACK function, void* cookie);
};

struct TuiObject {
  const TUI_OBJECT_METHODS* Methods;
  TUI_CALLBACK Callback;
  TuiObject* CallbackContext;
  void* CallbackCookie;
};

struct TUI_CONTROL_METHODS : TUI_OBJECT_METHODS {
  // EFI_UNSUPPORTED: the control refuses the focus.
  EFI_STATUS (*SetFocus)(TuiControl* control, BOOLEAN focus);
  EFI_STATUS (*SetPosition)(TuiControl* control, UINT16 column, UINT16 row);
  EFI_STATUS (*SetDimensions)(TuiControl* control, UINT16 width, UINT16 height);
  // 0 keeps the part as it is.
  EFI_STATUS (*SetAttributes)(TuiControl* control, UINT8 foreground, UINT8 background);
  // The lines the control takes when laid out in frame (null: outside any frame).
  EFI_STATUS (*GetControlHeight)(TuiControl* control, TuiObject* frame, UINT16* lines);
};

// The frame that holds a control (TUI_FRAME_TYPE).
enum TUI_FRAME_TYPE : UINT32 {
  TUI_FRAME_MAIN = 0,
  TUI_FRAME_TITLE = 1,
  TUI_FRAME_HELP = 2,
  TUI_FRAME_NAVIGATION = 3,
  TUI_FRAME_MENU = 4,
  TUI_FRAME_FOOTER = 5,
};

struct TuiControl : TuiObject {
  SETUP_CONTROL Control;  // copy of the question's record header
  UINT16 Column;          // screen position of the first cell
  UINT16 Row;
  UINT16 Width;      // cells
  UINT16 Height;     // lines
  UINT8 Foreground;  // the drawn attribute is Foreground | Background
  UINT8 Background;
  UINT8 Focus;
  UINT8 Editing;  // an edit is open: the frame and page route every key to the control
  UINT32 FrameType;
};

// A control whose class owns one pool buffer, as its first own field: the Destroy that several
// classes share (TuiDestroyWithBuffer) wipes and frees exactly this buffer.
struct TuiBufferedControl : TuiControl {
  void* OwnedBuffer;
  UINTN OwnedBufferSize;  // bytes wiped before the buffer is freed
};

extern TUI_OBJECT_METHODS gTuiObjectMethods;
extern TUI_CONTROL_METHODS gTuiControlMethods;

// --- calls through the tables

inline EFI_STATUS TuiDestroy(TuiObject* object, BOOLEAN freeObject) {
  return object ? object->Methods->Destroy(object, freeObject) : EFI_SUCCESS;
}
inline EFI_STATUS TuiInitialize(TuiObject* object, const void* record) {
  return object->Methods->Initialize(object, record);
}
inline EFI_STATUS TuiDraw(TuiObject* object) { return object->Methods->Draw(object); }
inline EFI_STATUS TuiHandleAction(TuiObject* object, TuiActionInput* input) {
  return object->Methods->HandleAction(object, input);
}
inline EFI_STATUS TuiSetCallback(TuiObject* object, TuiObject* context, TUI_CALLBACK function, void* cookie) {
  return object->Methods->SetCallback(object, context, function, cookie);
}

inline const TUI_CONTROL_METHODS* TuiControlMethodsOf(const TuiControl* control) {
  return static_cast<const TUI_CONTROL_METHODS*>(control->Methods);
}
inline EFI_STATUS TuiSetFocus(TuiControl* control, BOOLEAN focus) {
  return TuiControlMethodsOf(control)->SetFocus(control, focus);
}
inline EFI_STATUS TuiSetPosition(TuiControl* control, UINT16 column, UINT16 row) {
  return TuiControlMethodsOf(control)->SetPosition(control, column, row);
}
inline EFI_STATUS TuiSetDimensions(TuiControl* control, UINT16 width, UINT16 height) {
  return TuiControlMethodsOf(control)->SetDimensions(control, width, height);
}
inline EFI_STATUS TuiSetAttributes(TuiControl* control, UINT8 foreground, UINT8 background) {
  return TuiControlMethodsOf(control)->SetAttributes(control, foreground, background);
}
inline EFI_STATUS TuiGetControlHeight(TuiControl* control, TuiObject* frame, UINT16* lines) {
  return TuiControlMethodsOf(control)->GetControlHeight(control, frame, lines);
}

// Creates an object of a class through the class's Create slot. *object null: new storage.
template <typename T, typename METHODS>
EFI_STATUS TuiNew(const METHODS& methods, T** object) {
  TuiObject* created = *object;
  const EFI_STATUS status = methods.Create(&created);
  *object = static_cast<T*>(created);
  return status;
}

// --- building blocks of the classes

// The Create protocol for a class T: storage of T's size when *object is null, the parent's
// Create (read from the parent's table by the caller at call time), then T's table. Storage that
// this call allocated is freed again when the parent refuses.
template <typename T>
EFI_STATUS TuiCreateAs(TuiObject** object, EFI_STATUS (*parentCreate)(TuiObject**), const TUI_OBJECT_METHODS* methods) {
  if (!object) return EFI_INVALID_PARAMETER;
  bool allocated = false;
  if (!*object) {
    *object = static_cast<T*>(PoolAllocZeroed(sizeof(T)));
    if (!*object) return EFI_OUT_OF_RESOURCES;
    allocated = true;
  }
  const EFI_STATUS status = parentCreate ? parentCreate(object) : EFI_SUCCESS;
  if (EFI_ERROR(status)) {
    if (allocated) FreePoolAndClear(object);
    return status;
  }
  (*object)->Methods = methods;
  return EFI_SUCCESS;
}

// A slot the class inherits: calls the parent table's slot as it is at call time.
template <auto* ParentTable, auto Slot>
inline constexpr auto TuiInherit = [](auto... arguments) { return ((*ParentTable).*Slot)(arguments...); };

// Slot fillers of any signature: 0 (EFI_SUCCESS), or EFI_UNSUPPORTED.
inline constexpr auto TuiReturnZero = [](auto...) -> EFI_STATUS { return EFI_SUCCESS; };
inline constexpr auto TuiMethodUnsupported = [](auto...) -> EFI_STATUS { return EFI_UNSUPPORTED; };

// Shared method bodies.
// Destroy of the classes built on TuiBufferedControl: wipes and frees the owned buffer.
EFI_STATUS TuiDestroyWithBuffer(TuiObject* object, BOOLEAN freeObject);
// SetFocus that stores the flag unconditionally (the pop-ups).
EFI_STATUS TuiSetFocusFlag(TuiControl* control, BOOLEAN focus);
// SetFocus of the question classes: the focus is refused (EFI_UNSUPPORTED) while the question is
// suppressed, grayed out or otherwise conditioned; dropping the focus is always taken.
EFI_STATUS TuiSetFocusChecked(TuiControl* control, BOOLEAN focus);

// The TuiObject and TuiControl methods, for the classes that build on them.
EFI_STATUS TuiObjectCreate(TuiObject** object);
EFI_STATUS TuiControlCreate(TuiObject** object);
EFI_STATUS TuiControlInitialize(TuiObject* object, const void* record);

// The attribute a control draws with.
inline UINT8 TuiControlAttribute(const TuiControl* control) {
  return static_cast<UINT8>(control->Foreground | control->Background);
}
