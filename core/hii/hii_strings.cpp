#include "core/hii/hii_strings.h"

#include "core/forms/app_data.h"
#include "core/hii/language_list.h"
#include "core/startup/driver_entry.h"
#include "core/support/hii_language.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/hii/ifr.h"

EFI_HII_FONT_PROTOCOL* gHiiFont = nullptr;
EFI_HII_DATABASE_PROTOCOL* gHiiDatabase = nullptr;
EFI_HII_STRING_PROTOCOL* gHiiString = nullptr;
EFI_HII_CONFIG_ROUTING_PROTOCOL* gHiiConfigRouting = nullptr;

namespace {

constexpr UINTN kLanguagesFirstSize = 4096;
constexpr UINTN kEmptyStringSize = sizeof(CHAR16);
constexpr UINTN kGlyphCount = 0x10000;
constexpr UINTN kPixelsPerCell = 8;
constexpr CHAR16 kCarriageReturn = 0x000D;
constexpr CHAR16 kLineFeed = 0x000A;

// One byte per UCS-2 code: its glyph's width in pixels, 0 until it is known.
UINT8* gGlyphWidths = nullptr;

template <typename T>
EFI_STATUS Locate(const EFI_GUID& guid, T** protocol) {
  if (*protocol) return EFI_SUCCESS;
  void* interface = nullptr;
  const EFI_STATUS status = gBS->LocateProtocol(&guid, nullptr, &interface);
  if (status == EFI_SUCCESS) *protocol = static_cast<T*>(interface);
  return status;
}

EFI_HII_HANDLE Resolve(EFI_HII_HANDLE handle) { return handle == kOwnStrings ? gSetupHiiHandle : handle; }

// The package list's languages, ";"-separated; null when it has none.
PoolPtr<char> PackageLanguages(EFI_HII_HANDLE handle) {
  UINTN size = kLanguagesFirstSize;
  PoolPtr<char> languages(static_cast<char*>(PoolAllocZeroed(size)));
  if (!languages) return {};
  EFI_STATUS status = gHiiString->GetLanguages(gHiiString, handle, languages.Get(), &size);
  if (status == EFI_BUFFER_TOO_SMALL) {
    languages.Reset(static_cast<char*>(PoolAllocZeroed(size)));
    if (!languages) return {};
    status = gHiiString->GetLanguages(gHiiString, handle, languages.Get(), &size);
  }
  if (EFI_ERROR(status) || !languages.Get()[0]) return {};
  return languages;
}

void FreeImage(EFI_IMAGE_OUTPUT* image) {
  if (!image) return;
  FreePool(image->Image.Bitmap);
  FreePool(image);
}

// The glyph's width in pixels, kept once known. A character without a glyph counts as a space.
UINT8 GlyphWidth(CHAR16 c) {
  if (gGlyphWidths[c]) return gGlyphWidths[c];
  EFI_IMAGE_OUTPUT* image = nullptr;
  const EFI_STATUS status = gHiiFont->GetGlyph(gHiiFont, c, nullptr, &image, nullptr);
  if (!EFI_ERROR(status) && image) {
    gGlyphWidths[c] = static_cast<UINT8>(image->Width);
    FreeImage(image);
    return gGlyphWidths[c];
  }
  FreeImage(image);
  return c == u' ' ? 0 : GlyphWidth(u' ');
}

UINT64 CellsOf(const CHAR16* text) { return StringDisplayWidth(text) / kCellWidthUnit; }

}  // namespace

EFI_STATUS HiiLocateProtocols() {
  EFI_STATUS status = Locate(EFI_HII_FONT_PROTOCOL_GUID, &gHiiFont);
  if (EFI_ERROR(status)) return status;
  status = Locate(EFI_HII_DATABASE_PROTOCOL_GUID, &gHiiDatabase);
  if (EFI_ERROR(status)) return status;
  status = Locate(EFI_HII_STRING_PROTOCOL_GUID, &gHiiString);
  if (EFI_ERROR(status)) return status;
  return Locate(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, &gHiiConfigRouting);
}

CHAR16* HiiLoadString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR16* language) {
  if (EFI_ERROR(HiiLocateProtocols())) return nullptr;
  handle = Resolve(handle);
  PoolPtr<char> asked(language ? WideStrToAsciiDup(language) : nullptr);
  const char* wanted = asked ? asked.Get() : PlatformLangGet(false);

  UINTN size = 0;
  EFI_STATUS status = HiiStringGetForLanguage(handle, id, wanted, &size, nullptr);
  if (status == EFI_INVALID_PARAMETER) {
    CHAR16 probe = 0;
    size = kEmptyStringSize;
    status = HiiStringGetForLanguage(handle, id, wanted, &size, &probe);
    if (status == EFI_SUCCESS) return WideStrDup(u"");
  }
  bool direct = false;
  if (status != EFI_BUFFER_TOO_SMALL || !size) {
    size = 0;
    status = gHiiString->GetString(gHiiString, kDefaultLanguage, handle, id, nullptr, &size, nullptr);
    if (status != EFI_BUFFER_TOO_SMALL || !size) return nullptr;
    direct = true;
  }

  PoolPtr<CHAR16> text(static_cast<CHAR16*>(PoolAllocZeroed(size)));
  if (!text) return nullptr;
  status = direct ? gHiiString->GetString(gHiiString, kDefaultLanguage, handle, id, text.Get(), &size, nullptr)
                  : HiiStringGetForLanguage(handle, id, wanted, &size, text.Get());
  return EFI_ERROR(status) ? nullptr : text.Release();
}

EFI_STRING_ID HiiStoreString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR16* language, const CHAR16* text) {
  if (EFI_ERROR(HiiLocateProtocols()) || !text) return kNoStringId;
  handle = Resolve(handle);
  const PoolPtr<char> supported = PackageLanguages(handle);
  if (!supported) return kNoStringId;
  const PoolPtr<char> asked(language ? WideStrToAsciiDup(language) : nullptr);
  const PoolPtr<char> best(BestLanguageSelect(supported.Get(), {asked.Get()}));
  if (!best) return kNoStringId;
  if (id != 0) {
    return EFI_ERROR(gHiiString->SetString(gHiiString, handle, id, best.Get(), text, nullptr)) ? kNoStringId : id;
  }
  EFI_STRING_ID created = 0;
  return EFI_ERROR(gHiiString->NewString(gHiiString, handle, &created, best.Get(), nullptr, text, nullptr))
             ? kNoStringId
             : created;
}

void HiiStringClearAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID id) {
  for (UINT32 i = 0; i < gLanguageCount; ++i) HiiStoreString(handle, id, gLanguageList[i].WideCode, u"");
}

EFI_STRING_ID HiiStoreStringAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR16* text) {
  for (UINT32 i = 0; i < gLanguageCount; ++i) {
    const EFI_STRING_ID stored = HiiStoreString(handle, id, gLanguageList[i].WideCode, text);
    if (stored != kNoStringId) id = stored;
  }
  return id;
}

UINTN StringDisplayWidth(const CHAR16* text) {
  if (!text || EFI_ERROR(Locate(EFI_HII_FONT_PROTOCOL_GUID, &gHiiFont))) return 0;
  if (!gGlyphWidths) gGlyphWidths = static_cast<UINT8*>(PoolAllocZeroed(kGlyphCount));
  if (!gGlyphWidths) return 0;
  UINTN pixels = 0;
  for (; *text; ++text) pixels += GlyphWidth(*text);
  return pixels / kPixelsPerCell * kCellWidthUnit;
}

void StringDisplayWidthFreeCache() { FreePoolAndClear(&gGlyphWidths); }

UINT64 HiiStringCellWidth(EFI_HII_HANDLE handle, EFI_STRING_ID id) {
  if (id == kNoStringId) return 0;
  const PoolPtr<CHAR16> text(HiiLoadString(handle, id, nullptr));
  return text ? CellsOf(text.Get()) : 0;
}

UINT64 HiiStringMaxLineWidth(EFI_HII_HANDLE handle, EFI_STRING_ID id) {
  if (id == kNoStringId) return 0;
  const PoolPtr<CHAR16> text(HiiLoadString(handle, id, nullptr));
  if (!text) return 0;
  UINT64 widest = 0;
  CHAR16* line = text.Get();
  for (CHAR16* at = line;; ++at) {
    const bool lineBreak = at[0] == kCarriageReturn && at[1] == kLineFeed;
    if (!lineBreak && *at) continue;
    const bool last = !*at;
    *at = 0;
    const UINT64 cells = CellsOf(line);
    if (cells > widest) widest = cells;
    if (last) return widest;
    line = ++at + 1;
  }
}

EFI_STATUS StringToImage(const CHAR16* text, EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground,
                         EFI_GRAPHICS_OUTPUT_BLT_PIXEL background, UINTN* width, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** bitmap,
                         UINTN* height) {
  EFI_STATUS status = HiiLocateProtocols();
  if (EFI_ERROR(status)) return status;
  EFI_FONT_DISPLAY_INFO colours{};
  colours.ForegroundColor = foreground;
  colours.BackgroundColor = background;

  // A first rendering measures the first line; the second draws it into a bitmap of that size.
  EFI_IMAGE_OUTPUT* measured = nullptr;
  EFI_HII_ROW_INFO* rows = nullptr;
  UINTN rowCount = 0;
  status = gHiiFont->StringToImage(gHiiFont, EFI_HII_OUT_FLAG_WRAP, text, &colours, &measured, 0, 0, &rows, &rowCount,
                                   nullptr);
  FreeImage(measured);
  const PoolPtr<EFI_HII_ROW_INFO> rowInfo(rows);
  if (EFI_ERROR(status)) return status;
  if (!rows || !rowCount) return EFI_NOT_FOUND;
  const UINTN lineWidth = rows[0].LineWidth;
  const UINTN lineHeight = rows[0].LineHeight;

  EFI_IMAGE_OUTPUT image{};
  image.Width = static_cast<UINT16>(lineWidth);
  image.Height = static_cast<UINT16>(lineHeight);
  image.Image.Bitmap = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(
      PoolAllocZeroed(lineWidth * lineHeight * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)));
  if (!image.Image.Bitmap) return EFI_OUT_OF_RESOURCES;
  EFI_IMAGE_OUTPUT* target = &image;
  status = gHiiFont->StringToImage(gHiiFont, EFI_HII_OUT_FLAG_WRAP, text, &colours, &target, 0, 0, nullptr, nullptr,
                                   nullptr);
  if (EFI_ERROR(status)) {
    FreePool(image.Image.Bitmap);
    return status;
  }
  *bitmap = image.Image.Bitmap;
  *width = lineWidth;
  *height = lineHeight;
  return EFI_SUCCESS;
}

EFI_STATUS FormSetGetTitleHelp(EFI_HII_HANDLE handle, EFI_STRING_ID* title, EFI_STRING_ID* help) {
  for (UINTN i = 0; i + 1 < gFormSetCount; ++i) {
    const FORMSET_ENTRY& entry = gFormSetTable[i];
    if (entry.HiiHandle != handle || !entry.Package) continue;
    ByteReader package(entry.PackageBytes());
    package.Skip(sizeof(EFI_HII_PACKAGE_HEADER));
    const auto formSet = package.Read<EFI_IFR_FORM_SET>();
    if (!package.Ok() || formSet.Header.OpCode != EFI_IFR_FORM_SET_OP) return EFI_NOT_FOUND;
    *title = formSet.FormSetTitle;
    *help = formSet.Help;
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}
