// Simple Text Output protocol (UEFI 2.10, section 12.4).
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL_GUID = {
    0x387477C2, 0x69C7, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

struct SIMPLE_TEXT_OUTPUT_MODE {
  INT32 MaxMode;
  INT32 Mode;
  INT32 Attribute;
  INT32 CursorColumn;
  INT32 CursorRow;
  BOOLEAN CursorVisible;
};

// Attributes: foreground in bits 0-3, background in bits 4-6.
namespace TextColor {
constexpr UINT8 Black = 0x00;
constexpr UINT8 Blue = 0x01;
constexpr UINT8 Green = 0x02;
constexpr UINT8 Cyan = 0x03;
constexpr UINT8 Red = 0x04;
constexpr UINT8 Magenta = 0x05;
constexpr UINT8 Brown = 0x06;
constexpr UINT8 LightGray = 0x07;
constexpr UINT8 Bright = 0x08;
constexpr UINT8 DarkGray = 0x08;
constexpr UINT8 LightBlue = 0x09;
constexpr UINT8 LightGreen = 0x0A;
constexpr UINT8 LightCyan = 0x0B;
constexpr UINT8 LightRed = 0x0C;
constexpr UINT8 LightMagenta = 0x0D;
constexpr UINT8 Yellow = 0x0E;
constexpr UINT8 White = 0x0F;
}  // namespace TextColor

constexpr UINT8 EfiTextAttr(UINT8 foreground, UINT8 background) {
  return static_cast<UINT8>(foreground | (background << 4));
}

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, const CHAR16* String);
  EFI_STATUS(EFIAPI* TestString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, const CHAR16* String);
  EFI_STATUS(EFIAPI* QueryMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, UINTN ModeNumber, UINTN* Columns, UINTN* Rows);
  EFI_STATUS(EFIAPI* SetMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, UINTN ModeNumber);
  EFI_STATUS(EFIAPI* SetAttribute)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, UINTN Attribute);
  EFI_STATUS(EFIAPI* ClearScreen)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This);
  EFI_STATUS(EFIAPI* SetCursorPosition)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, UINTN Column, UINTN Row);
  EFI_STATUS(EFIAPI* EnableCursor)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, BOOLEAN Visible);
  SIMPLE_TEXT_OUTPUT_MODE* Mode;
};
