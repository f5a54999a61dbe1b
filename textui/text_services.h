// Small routines of the text screens that other layers share: texts without colour escapes,
// numbers from texts, timer events, and one string stored in every language.
#pragma once

#include "uefi/base.h"
#include "uefi/boot_services.h"
#include "uefi/hii/package.h"

// A new copy of text without its colour escapes: ESC "[" up to the next "m", and the same escape
// spelled out as the characters \x1b[ up to the next "m". Null for null or when the pool has no
// room.
CHAR16* StripAnsiEscapes(const CHAR16* text);

// The number at the start of text: base 10 decimal digits, base 16 hexadecimal digits of either
// case, base 32 decimal with an optional leading "-". Any other base gives 0.
UINT64 TuiTextToNumber(const CHAR16* text, UINTN base);
constexpr UINTN kTuiSignedDecimal = 32;

// "%d" of value, with a leading "0" below 10, into a buffer of kTuiTwoDigitsBytes bytes.
constexpr UINTN kTuiTwoDigitsBytes = 10;
CHAR16* TuiFormatTwoDigits(UINTN value, CHAR16* buffer);

// A timer event, with a notify function when one is given, set to fire after (or every)
// triggerTime 100 ns units. When the timer cannot be set the event is closed again.
EFI_STATUS TimerEventCreate(EFI_EVENT* event, EFI_EVENT_NOTIFY notify, void* context, EFI_TIMER_DELAY type,
                            UINT64 triggerTime, EFI_TPL tpl);
// Closes *event and clears it; null or an empty handle does nothing.
void TimerEventClose(EFI_EVENT* event);

// Stores text as a new string in every language the setup offers, under one id where the
// languages allow it. The id, or 0xFFFF when the string could not be created at all.
EFI_STRING_ID HiiAddStringAllLanguages(EFI_HII_HANDLE handle, const CHAR16* text);
