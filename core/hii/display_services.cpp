#include "core/hii/display_services.h"

#include "runtime/efi_globals.h"

namespace {

constexpr EFI_GUID EFI_UNICODE_COLLATION2_PROTOCOL_GUID = {
    0xA4C751FC, 0x23AE, 0x4C3E, {0x92, 0xE9, 0x49, 0x64, 0xCF, 0x63, 0xF3, 0x49}};
constexpr EFI_GUID EFI_UNICODE_COLLATION_PROTOCOL_GUID = {
    0x1D85CD7F, 0xF43D, 0x11D2, {0x9A, 0x0C, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

constexpr UINT32 kFractionBits = 8;
constexpr UINT32 kOne = 1u << kFractionBits;

constexpr CHAR16 kEscape = 0x1B;
constexpr UINTN kEscapeWindow = 8;  // characters read after ESC "["

constexpr UINT32 kShiftStateValid = 0x80000000;
constexpr UINT32 kShiftPairs[] = {0x03, 0x0C, 0x30};  // shift, control, alt: right and left
constexpr UINT32 kLogoKeys = 0xC0;

INT32 Blend(INT32 from, INT32 to, INT32 weight) { return from * static_cast<INT32>(kOne) + weight * (to - from); }

UINT8 Channel(UINT8 p00, UINT8 p01, UINT8 p10, UINT8 p11, INT32 ex, INT32 ey) {
  const INT32 top = Blend(p00, p01, ex);
  const INT32 bottom = Blend(p10, p11, ex);
  return static_cast<UINT8>((top * static_cast<INT32>(kOne) + (bottom - top) * ey) >> (2 * kFractionBits));
}

}  // namespace

void ImageScaleBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* source, UINTN sourceWidth, UINTN sourceHeight,
                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL* destination, UINTN destinationWidth, UINTN destinationHeight) {
  if (!source || !destination || !sourceWidth || !sourceHeight || !destinationWidth || !destinationHeight) return;
  const UINTN stepX = sourceWidth * kOne / destinationWidth;
  const UINTN stepY = sourceHeight * kOne / destinationHeight;
  for (UINTN y = 0; y < destinationHeight; ++y) {
    const UINTN fy = y * stepY;
    const UINTN row = fy >> kFractionBits;
    const UINTN lowerRow = row + 1 < sourceHeight ? row + 1 : row;
    const INT32 ey = static_cast<INT32>(fy & (kOne - 1));
    for (UINTN x = 0; x < destinationWidth; ++x) {
      const UINTN fx = x * stepX;
      const UINTN column = fx >> kFractionBits;
      const UINTN rightColumn = column + 1 < sourceWidth ? column + 1 : column;
      const INT32 ex = static_cast<INT32>(fx & (kOne - 1));
      const auto& p00 = source[row * sourceWidth + column];
      const auto& p01 = source[row * sourceWidth + rightColumn];
      const auto& p10 = source[lowerRow * sourceWidth + column];
      const auto& p11 = source[lowerRow * sourceWidth + rightColumn];
      auto& out = destination[y * destinationWidth + x];
      out.Blue = Channel(p00.Blue, p01.Blue, p10.Blue, p11.Blue, ex, ey);
      out.Green = Channel(p00.Green, p01.Green, p10.Green, p11.Green, ex, ey);
      out.Red = Channel(p00.Red, p01.Red, p10.Red, p11.Red, ex, ey);
    }
  }
}

UINTN AnsiEscapeParse(const CHAR16* text, UINT8* first, UINT8* second, UINT8* third) {
  if (!text || text[0] != kEscape || text[1] != u'[') return 0;
  if (text[2] == u'm') return 2;
  UINT8* numbers[] = {first, second, third};
  UINTN separators = 0;
  UINT8 number = 0;
  for (UINTN at = 2; at < 2 + kEscapeWindow && text[at]; ++at) {
    const CHAR16 c = text[at];
    if (c >= u'0' && c <= u'9') {
      number = static_cast<UINT8>(number * 10 + (c - u'0'));
    } else if (c == u';' && separators < 2) {
      if (numbers[separators]) *numbers[separators] = number;
      ++separators;
      number = 0;
    } else if (c == u'm') {
      if (third) *third = number;
      return at;
    } else {
      return 0;
    }
  }
  return 0;
}

bool ShiftStateMatches(UINT32 actual, UINT32 pattern) {
  actual &= ~kShiftStateValid;
  pattern &= ~kShiftStateValid;
  if (actual == pattern) return true;
  for (const UINT32 pair : kShiftPairs) {
    if ((pattern & pair) != pair) continue;
    if (!(actual & pair)) return false;
    actual &= ~pair;
    pattern &= ~pair;
  }
  if ((pattern & kLogoKeys) == kLogoKeys) {
    return (actual & kLogoKeys) && (actual & ~kLogoKeys) == (pattern & ~kLogoKeys);
  }
  return actual == pattern;
}

EFI_STATUS LocateUnicodeCollation(void** collation) {
  if (gBS->LocateProtocol(&EFI_UNICODE_COLLATION2_PROTOCOL_GUID, nullptr, collation) == EFI_SUCCESS) {
    return EFI_SUCCESS;
  }
  return gBS->LocateProtocol(&EFI_UNICODE_COLLATION_PROTOCOL_GUID, nullptr, collation);
}
