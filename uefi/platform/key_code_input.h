// The platform's key input with shift and toggle state. Another driver installs it on the
// console input handle; this driver only reads it.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID KEY_CODE_INPUT_PROTOCOL_GUID = {
    0x0ADFB62D, 0xFF74, 0x484C, {0x89, 0x44, 0xF8, 0x5C, 0x4B, 0xEA, 0x87, 0xA8}};

// One key as the platform reports it. Callers zero-fill it before a read.
struct KEY_RECORD {
  UINT16 ScanCode;
  CHAR16 UnicodeChar;
  UINT32 ShiftState;  // EFI_KEY_STATE shift bits
  UINT8 ToggleState;  // kKeyStateExposed: the record reports only a shift or lock change
  UINT8 Reserved1[3];
  UINT32 PhysicalKey;  // a value of the UEFI EFI_KEY enumeration
  UINT8 Reserved2[4];
};
static_assert(sizeof(KEY_RECORD) == 20);
static_assert(offsetof(KEY_RECORD, ShiftState) == 4);
static_assert(offsetof(KEY_RECORD, ToggleState) == 8);
static_assert(offsetof(KEY_RECORD, PhysicalKey) == 12);

constexpr UINT8 kKeyStateExposed = 0x40;

// Physical keys that the text-mode classes swallow.
namespace PhysicalKey {
constexpr UINT32 CapsLock = 31;
constexpr UINT32 NumLock = 85;
constexpr UINT32 ScrollLock = 103;
}  // namespace PhysicalKey

struct KEY_CODE_INPUT_PROTOCOL {
  EFI_STATUS(EFIAPI* Reset)(KEY_CODE_INPUT_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* ReadKey)(KEY_CODE_INPUT_PROTOCOL* This, KEY_RECORD* Key);
  EFI_EVENT WaitForKey;  // signalled while a key is waiting
};
static_assert(offsetof(KEY_CODE_INPUT_PROTOCOL, ReadKey) == 8);
static_assert(offsetof(KEY_CODE_INPUT_PROTOCOL, WaitForKey) == 16);
