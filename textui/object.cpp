#include "textui/object.h"

#include <cstring>

#include "core/forms/conditions.h"
#include "core/support/secret.h"

namespace {

EFI_STATUS ObjectDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (object && freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS ObjectSetCallback(TuiObject* object, TuiObject* context, TUI_CALLBACK function, void* cookie) {
  object->Callback = function;
  object->CallbackContext = context;
  object->CallbackCookie = cookie;
  return EFI_SUCCESS;
}

EFI_STATUS ControlDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiObjectMethods.Destroy(object, FALSE);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS ControlSetPosition(TuiControl* control, UINT16 column, UINT16 row) {
  control->Column = column;
  control->Row = row;
  return EFI_SUCCESS;
}

EFI_STATUS ControlSetDimensions(TuiControl* control, UINT16 width, UINT16 height) {
  control->Width = width;
  control->Height = height;
  return EFI_SUCCESS;
}

EFI_STATUS ControlSetAttributes(TuiControl* control, UINT8 foreground, UINT8 background) {
  if (foreground) control->Foreground = foreground;
  if (background) control->Background = background;
  return EFI_SUCCESS;
}

// A control that says nothing else takes one line.
EFI_STATUS ControlGetHeight(TuiControl*, TuiObject*, UINT16* lines) {
  if (lines) *lines = 1;
  return EFI_SUCCESS;
}

}  // namespace

TUI_OBJECT_METHODS gTuiObjectMethods = {
    TuiObjectCreate, ObjectDestroy, TuiReturnZero, TuiReturnZero, TuiMethodUnsupported, ObjectSetCallback,
};

TUI_CONTROL_METHODS gTuiControlMethods = {
    {
        TuiControlCreate,
        ControlDestroy,
        TuiControlInitialize,
        TuiReturnZero,
        TuiMethodUnsupported,
        TuiInherit<&gTuiObjectMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    TuiMethodUnsupported,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    ControlGetHeight,
};

EFI_STATUS TuiObjectCreate(TuiObject** object) { return TuiCreateAs<TuiObject>(object, nullptr, &gTuiObjectMethods); }

EFI_STATUS TuiControlCreate(TuiObject** object) {
  return TuiCreateAs<TuiControl>(object, gTuiObjectMethods.Create, &gTuiControlMethods);
}

EFI_STATUS TuiControlInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiObjectMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  const auto* control = static_cast<const SETUP_CONTROL*>(record);
  if (!control || !control->Opcode || !(control->Flags & CF_DISPLAYABLE)) return EFI_UNSUPPORTED;
  std::memcpy(&static_cast<TuiControl*>(object)->Control, control, sizeof(SETUP_CONTROL));
  return EFI_SUCCESS;
}

EFI_STATUS TuiDestroyWithBuffer(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  auto* control = static_cast<TuiBufferedControl*>(object);
  if (control->OwnedBuffer) {
    MemWipe(control->OwnedBuffer, control->OwnedBufferSize);
    FreePoolAndClear(&control->OwnedBuffer);
    control->OwnedBufferSize = 0;
  }
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS TuiSetFocusFlag(TuiControl* control, BOOLEAN focus) {
  control->Focus = focus ? 1 : 0;
  return EFI_SUCCESS;
}

EFI_STATUS TuiSetFocusChecked(TuiControl* control, BOOLEAN focus) {
  if (!focus) {
    control->Focus = 0;
    return EFI_SUCCESS;
  }
  if (ControlGetCondition(&control->Control) != CONDITION_NONE) return EFI_UNSUPPORTED;
  control->Focus = 1;
  return EFI_SUCCESS;
}
