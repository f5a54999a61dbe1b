// Simple Text Input and Simple Text Input Ex protocols (UEFI 2.10, sections 12.2 and 12.3).
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_SIMPLE_TEXT_INPUT_PROTOCOL_GUID = {
    0x387477C1, 0x69C7, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
constexpr EFI_GUID EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID = {
    0xDD9E7534, 0x7762, 0x4698, {0x8C, 0x14, 0xF5, 0x85, 0x17, 0xA6, 0x25, 0xAA}};

struct EFI_INPUT_KEY {
  UINT16 ScanCode;
  CHAR16 UnicodeChar;
};

// Scan codes (table 12-4).
namespace ScanCode {
constexpr UINT16 Null = 0x00;
constexpr UINT16 Up = 0x01;
constexpr UINT16 Down = 0x02;
constexpr UINT16 Right = 0x03;
constexpr UINT16 Left = 0x04;
constexpr UINT16 Home = 0x05;
constexpr UINT16 End = 0x06;
constexpr UINT16 Insert = 0x07;
constexpr UINT16 Delete = 0x08;
constexpr UINT16 PageUp = 0x09;
constexpr UINT16 PageDown = 0x0A;
constexpr UINT16 F1 = 0x0B;
constexpr UINT16 F2 = 0x0C;
constexpr UINT16 F3 = 0x0D;
constexpr UINT16 F4 = 0x0E;
constexpr UINT16 F5 = 0x0F;
constexpr UINT16 F6 = 0x10;
constexpr UINT16 F7 = 0x11;
constexpr UINT16 F8 = 0x12;
constexpr UINT16 F9 = 0x13;
constexpr UINT16 F10 = 0x14;
constexpr UINT16 F11 = 0x15;
constexpr UINT16 F12 = 0x16;
constexpr UINT16 Escape = 0x17;
}  // namespace ScanCode

struct EFI_KEY_STATE {
  UINT32 KeyShiftState;
  UINT8 KeyToggleState;
};

struct EFI_KEY_DATA {
  EFI_INPUT_KEY Key;
  EFI_KEY_STATE KeyState;
};
static_assert(sizeof(EFI_KEY_DATA) == 12);

constexpr UINT32 EFI_SHIFT_STATE_VALID = 0x80000000;
constexpr UINT32 EFI_RIGHT_SHIFT_PRESSED = 0x00000001;
constexpr UINT32 EFI_LEFT_SHIFT_PRESSED = 0x00000002;
constexpr UINT32 EFI_RIGHT_CONTROL_PRESSED = 0x00000004;
constexpr UINT32 EFI_LEFT_CONTROL_PRESSED = 0x00000008;
constexpr UINT32 EFI_RIGHT_ALT_PRESSED = 0x00000010;
constexpr UINT32 EFI_LEFT_ALT_PRESSED = 0x00000020;
constexpr UINT32 EFI_RIGHT_LOGO_PRESSED = 0x00000040;
constexpr UINT32 EFI_LEFT_LOGO_PRESSED = 0x00000080;
constexpr UINT32 EFI_MENU_KEY_PRESSED = 0x00000100;
constexpr UINT32 EFI_SYS_REQ_PRESSED = 0x00000200;
constexpr UINT8 EFI_TOGGLE_STATE_VALID = 0x80;
constexpr UINT8 EFI_KEY_STATE_EXPOSED = 0x40;
constexpr UINT8 EFI_SCROLL_LOCK_ACTIVE = 0x01;
constexpr UINT8 EFI_NUM_LOCK_ACTIVE = 0x02;
constexpr UINT8 EFI_CAPS_LOCK_ACTIVE = 0x04;

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* This, EFI_INPUT_KEY* Key);
  EFI_EVENT WaitForKey;
};

using EFI_KEY_NOTIFY_FUNCTION = EFI_STATUS(EFIAPI*)(EFI_KEY_DATA* KeyData);

struct EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL {
  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* ReadKeyStrokeEx)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, EFI_KEY_DATA* KeyData);
  EFI_EVENT WaitForKeyEx;
  EFI_STATUS(EFIAPI* SetState)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, UINT8* KeyToggleState);
  EFI_STATUS(EFIAPI* RegisterKeyNotify)
  (EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, EFI_KEY_DATA* KeyData, EFI_KEY_NOTIFY_FUNCTION KeyNotificationFunction,
   void** NotifyHandle);
  EFI_STATUS(EFIAPI* UnregisterKeyNotify)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, void* NotificationHandle);
};
