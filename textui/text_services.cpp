#include "textui/text_services.h"

#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"

namespace {

constexpr CHAR16 kEscape = 0x001B;
constexpr CHAR16 kSpelledEscape[] = u"\\x1b[";
constexpr UINTN kSpelledEscapeLength = 5;

// The length of the colour escape at text, up to and including its "m"; 0 when none begins there.
UINTN EscapeLength(const CHAR16* text) {
  UINTN prefix = 0;
  if (text[0] == kEscape && text[1] == u'[') {
    prefix = 2;
  } else if (WideStrnCmp(text, kSpelledEscape, kSpelledEscapeLength) == 0) {
    prefix = kSpelledEscapeLength;
  } else {
    return 0;
  }
  for (UINTN at = prefix; text[at]; ++at) {
    if (text[at] == u'm') return at + 1;
  }
  return 0;
}

UINTN DigitValue(CHAR16 c, UINTN base) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (base != 16) return base;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return base;
}

UINT64 ParseDigits(const CHAR16* text, UINTN base) {
  UINT64 value = 0;
  for (; *text; ++text) {
    const UINTN digit = DigitValue(*text, base);
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

}  // namespace

CHAR16* StripAnsiEscapes(const CHAR16* text) {
  if (!text) return nullptr;
  CHAR16* copy = static_cast<CHAR16*>(PoolAllocZeroed(WideStrSize(text)));
  if (!copy) return nullptr;
  CHAR16* out = copy;
  while (*text) {
    const UINTN escape = EscapeLength(text);
    if (escape) {
      text += escape;
    } else {
      *out++ = *text++;
    }
  }
  return copy;
}

UINT64 TuiTextToNumber(const CHAR16* text, UINTN base) {
  if (!text) return 0;
  switch (base) {
    case 10:
    case 16: return ParseDigits(text, base);
    case kTuiSignedDecimal:
      if (*text == u'-') return 0 - ParseDigits(text + 1, 10);
      return ParseDigits(text, 10);
    default: return 0;
  }
}

CHAR16* TuiFormatTwoDigits(UINTN value, CHAR16* buffer) {
  WideSPrint(buffer, kTuiTwoDigitsBytes, value > 9 ? u"%ld" : u"0%ld", static_cast<UINT64>(value));
  return buffer;
}

EFI_STATUS TimerEventCreate(EFI_EVENT* event, EFI_EVENT_NOTIFY notify, void* context, EFI_TIMER_DELAY type,
                            UINT64 triggerTime, EFI_TPL tpl) {
  const UINT32 kind = notify ? EVT_TIMER | EVT_NOTIFY_SIGNAL : EVT_TIMER;
  EFI_STATUS status = gBS->CreateEvent(kind, tpl, notify, context, event);
  if (EFI_ERROR(status)) return status;
  status = gBS->SetTimer(*event, type, triggerTime);
  if (EFI_ERROR(status)) TimerEventClose(event);
  return status;
}

void TimerEventClose(EFI_EVENT* event) {
  if (!event || !*event) return;
  gBS->CloseEvent(*event);
  *event = nullptr;
}

EFI_STRING_ID HiiAddStringAllLanguages(EFI_HII_HANDLE handle, const CHAR16* text) {
  if (!gLanguageList || gLanguageCount == 0) return kNoStringId;
  const EFI_STRING_ID first = HiiStoreString(handle, 0, gLanguageList[0].WideCode, text);
  if (first == kNoStringId) return kNoStringId;
  for (UINT32 i = 1; i < gLanguageCount; ++i) {
    if (HiiStoreString(handle, first, gLanguageList[i].WideCode, text) != kNoStringId) continue;
    // This language has no room under the first id: a new id that every language shares.
    const EFI_STRING_ID moved = HiiStoreString(handle, 0, gLanguageList[i].WideCode, text);
    if (moved == kNoStringId) return first;
    for (UINT32 j = 0; j < gLanguageCount; ++j) {
      if (j != i) HiiStoreString(handle, moved, gLanguageList[j].WideCode, text);
    }
    return moved;
  }
  return first;
}
