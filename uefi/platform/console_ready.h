// The platform's pointer source for the graphical front end: an absolute pointer position in a
// range the caller sets, and a state code for the buttons and the wheel. Another driver (on the
// reference board, the USB tablet driver) installs it.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID CONSOLE_READY_PROTOCOL_GUID = {
    0xC7A7030C, 0xC3D8, 0x45EE, {0xBE, 0xD9, 0x5D, 0x9E, 0x76, 0x76, 0x29, 0x53}};

// The state codes of GetState and GetButton.
enum POINTER_STATE_CODE : UINT32 {
  POINTER_CODE_NONE = 0,
  POINTER_CODE_SECONDARY = 1,
  POINTER_CODE_AUX = 4,
  POINTER_CODE_PRIMARY = 6,
  POINTER_CODE_WHEEL_UP = 7,
  POINTER_CODE_WHEEL_DOWN = 10,
};

struct CONSOLE_READY_PROTOCOL;
using CONSOLE_READY_CALL = EFI_STATUS(EFIAPI*)(CONSOLE_READY_PROTOCOL* This);
using CONSOLE_READY_SET = EFI_STATUS(EFIAPI*)(CONSOLE_READY_PROTOCOL* This, UINT32 Value);

// Members are used by their place in the table; the reserved ones return EFI_UNSUPPORTED.
struct CONSOLE_READY_PROTOCOL {
  CONSOLE_READY_CALL Reserved0;
  CONSOLE_READY_CALL Refresh;  // takes in what the device reported since the last call
  EFI_STATUS(EFIAPI* SetRange)(CONSOLE_READY_PROTOCOL* This, INT32 Left, INT32 Top, INT32 Right, INT32 Bottom);
  CONSOLE_READY_CALL Show;
  CONSOLE_READY_CALL Hide;
  CONSOLE_READY_CALL Reserved5;
  // The position within the range and the state code; a wheel step is reported once.
  EFI_STATUS(EFIAPI* GetState)(CONSOLE_READY_PROTOCOL* This, INT32* X, INT32* Y, UINT32* Code);
  CONSOLE_READY_CALL Reserved7;
  CONSOLE_READY_SET SetCursorStyle;
  EFI_STATUS(EFIAPI* GetButton)(CONSOLE_READY_PROTOCOL* This, UINT32* Code);
  CONSOLE_READY_CALL Reserved10;
  CONSOLE_READY_CALL Reserved11;
  CONSOLE_READY_CALL Stop;
  CONSOLE_READY_CALL Reserved13;
  CONSOLE_READY_CALL Reserved14;
  CONSOLE_READY_CALL Reserved15;
  CONSOLE_READY_SET SetMode;
  CONSOLE_READY_CALL Reserved17;
  CONSOLE_READY_CALL Reserved18;
  // TRUE while periodic re-reads of live values should wait.
  BOOLEAN(EFIAPI* HoldsRefresh)(CONSOLE_READY_PROTOCOL* This, void* Adapter);
  EFI_STATUS(EFIAPI* OnLoopPass)(CONSOLE_READY_PROTOCOL* This, void* Adapter);
};
static_assert(offsetof(CONSOLE_READY_PROTOCOL, GetState) == 6 * sizeof(void*));
static_assert(offsetof(CONSOLE_READY_PROTOCOL, GetButton) == 9 * sizeof(void*));
static_assert(offsetof(CONSOLE_READY_PROTOCOL, SetMode) == 16 * sizeof(void*));
static_assert(offsetof(CONSOLE_READY_PROTOCOL, OnLoopPass) == 20 * sizeof(void*));
