// Another driver's user interface that the graphical front end shows in a window of its own:
// an on-screen keyboard that draws through a Graphics Output table it is given and reads the
// pointer through a pointer source it is given. Members are used by their place in the table.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/graphics_output.h"

constexpr EFI_GUID HOSTED_UI_PROTOCOL_GUID = {
    0x96FD60F3, 0x0BC8, 0x4A11, {0x84, 0xF1, 0x2E, 0xB1, 0xCB, 0x5B, 0xA5, 0xA3}};

struct HOSTED_UI_PROTOCOL;
using HOSTED_UI_CALL = EFI_STATUS(EFIAPI*)(HOSTED_UI_PROTOCOL* This);

struct HOSTED_UI_PROTOCOL {
  HOSTED_UI_CALL Start;
  HOSTED_UI_CALL Reserved1;
  HOSTED_UI_CALL Reserved2;
  HOSTED_UI_CALL Show;
  HOSTED_UI_CALL Hide;
  HOSTED_UI_CALL Reserved5;
  HOSTED_UI_CALL Reserved6;
  EFI_STATUS(EFIAPI* SetLayout)(HOSTED_UI_PROTOCOL* This, UINT32 Layout);
  EFI_STATUS(EFIAPI* GetSize)(HOSTED_UI_PROTOCOL* This, UINT32* Width, UINT32* Height);
  EFI_STATUS(EFIAPI* SetPosition)(HOSTED_UI_PROTOCOL* This, UINT32 Reserved, UINT32 Top, UINT32 Left);
  EFI_STATUS(EFIAPI* GetPosition)(HOSTED_UI_PROTOCOL* This, UINT32 Reserved, UINT32* Top, UINT32* Left);
  EFI_STATUS(EFIAPI* SetPointer)(HOSTED_UI_PROTOCOL* This, void* Pointer);
  UINT8 Visible;
  HOSTED_UI_CALL Reserved12;
  HOSTED_UI_CALL Stop;
  EFI_STATUS(EFIAPI* SetGraphicsOutput)
  (HOSTED_UI_PROTOCOL* This, EFI_GRAPHICS_OUTPUT_PROTOCOL* Output, UINT32 Register);
  HOSTED_UI_CALL Reserved15;
  // Fills Width x Height pixels of 4 bytes with the current frame.
  EFI_STATUS(EFIAPI* GetFrame)(HOSTED_UI_PROTOCOL* This, void* Pixels);
};
static_assert(offsetof(HOSTED_UI_PROTOCOL, Visible) == 12 * sizeof(void*));
static_assert(offsetof(HOSTED_UI_PROTOCOL, GetFrame) == 17 * sizeof(void*));
