// The HII Font service over the platform's shapeless system font.
#include <string.h>

#include <algorithm>

#include "tests/platform/hii.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kDefaultForeground = {0xFF, 0xFF, 0xFF, 0};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kDefaultBackground = {0, 0, 0, 0};
constexpr CHAR16 kLineFeed = u'\n';
constexpr CHAR16 kCarriageReturn = u'\r';
constexpr UINTN kSystemFontToken = 1;

// Looked up on each call, because the service functions below get no context of their own and must
// work on whichever platform is current.
PlatformHii& Hii() { return Platform::Current().Hii(); }
PlatformMemory& Memory() { return Platform::Current().Memory(); }

// Both ends belong to the range.
struct WIDE_RANGE {
  CHAR16 First, Last;
};
// The ranges drawn two cells wide: Hangul Jamo, the CJK and Yi blocks, Hangul syllables, CJK
// compatibility ideographs and forms, and the full-width forms.
constexpr WIDE_RANGE kWideRanges[] = {{0x1100, 0x115F}, {0x2E80, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                                      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}};

// The caller's colour counts only when info is given and its system-colour bit is clear. A set bit
// picks white even if ForegroundColor is filled in.
EFI_GRAPHICS_OUTPUT_BLT_PIXEL Foreground(const EFI_FONT_DISPLAY_INFO* info) {
  return info && !(info->FontInfoMask & EFI_FONT_INFO_SYS_FORE_COLOR) ? info->ForegroundColor : kDefaultForeground;
}

// Has its own mask bit, so a caller can choose one colour and leave the other to the system.
EFI_GRAPHICS_OUTPUT_BLT_PIXEL Background(const EFI_FONT_DISPLAY_INFO* info) {
  return info && !(info->FontInfoMask & EFI_FONT_INFO_SYS_BACK_COLOR) ? info->BackgroundColor : kDefaultBackground;
}

// A glyph is its cell with an outlined box inside; a space is the bare cell.
void DrawGlyph(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* bitmap, UINTN pitch, UINTN clipWidth, UINTN clipHeight, UINTN x, UINTN y,
               CHAR16 c, EFI_GRAPHICS_OUTPUT_BLT_PIXEL fore, EFI_GRAPHICS_OUTPUT_BLT_PIXEL back, bool transparent) {
  const UINT16 width = PlatformHii::GlyphWidth(c);
  // The outline runs from row 3 to the baseline and from column 1 to width - 2, so boxes side by
  // side do not touch. In a cell 8 wide the sides are columns 1 and 6, and columns 0 and 7 stay
  // background.
  constexpr UINTN kTop = 3, kBottom = PlatformHii::kBaseline;
  for (UINTN row = 0; row < PlatformHii::kGlyphHeight; ++row) {
    for (UINTN column = 0; column < width; ++column) {
      // Clipping is per pixel, so a glyph across the right or bottom edge is cut, not dropped.
      // This also keeps the index below inside the bitmap, as long as pitch is at least clipWidth.
      if (x + column >= clipWidth || y + row >= clipHeight) continue;
      const bool edge = (row == kTop || row == kBottom) || column == 1 || column == width - 2u;
      const bool inside = row >= kTop && row <= kBottom && column >= 1 && column <= width - 2u;
      const bool ink = c != u' ' && inside && edge;
      // pitch counts pixels, not bytes. When transparent, pixels off the outline keep what the
      // bitmap held, so a space writes nothing at all.
      if (ink || !transparent) bitmap[(y + row) * pitch + x + column] = ink ? fore : back;
    }
  }
}

EFI_STATUS EFIAPI StringToImageService(const EFI_HII_FONT_PROTOCOL*, EFI_HII_OUT_FLAGS flags, const CHAR16* text,
                                       const EFI_FONT_DISPLAY_INFO* info, EFI_IMAGE_OUTPUT** blt, UINTN x, UINTN y,
                                       EFI_HII_ROW_INFO** rows, UINTN* rowCount, UINTN* columns) {
  return Hii().StringToImage(flags, text, info, blt, x, y, rows, rowCount, columns);
}

EFI_STATUS EFIAPI StringIdToImageService(const EFI_HII_FONT_PROTOCOL*, EFI_HII_OUT_FLAGS flags, EFI_HII_HANDLE list,
                                         EFI_STRING_ID id, const CHAR8* language, const EFI_FONT_DISPLAY_INFO* info,
                                         EFI_IMAGE_OUTPUT** blt, UINTN x, UINTN y, EFI_HII_ROW_INFO** rows,
                                         UINTN* rowCount, UINTN* columns) {
  PlatformHii& hii = Hii();
  // With no language given, the list's first one.
  std::string chosen = language ? language : "";
  if (!language) {
    UINTN size = 0;
    // A zero size with no buffer asks for the length needed. Any other answer means there is no
    // language to choose.
    if (hii.GetLanguages(list, nullptr, &size) != EFI_BUFFER_TOO_SMALL) return EFI_NOT_FOUND;
    std::string all(size, '\0');
    hii.GetLanguages(list, all.data(), &size);
    // The languages are separated by semicolons: in "en-US;fr-FR" find gives 5, which leaves
    // "en-US". With a single language find gives npos, and strlen then bounds the cut and drops a
    // trailing null.
    chosen = all.substr(0, std::min(all.find(';'), strlen(all.c_str())));
  }
  UINTN size = 0;
  EFI_STATUS status = hii.GetString(chosen.c_str(), list, id, nullptr, &size, nullptr);
  // Only "too small" means there is a string to fetch; any other status goes to the caller as it
  // is.
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  // size is in bytes, so 12 bytes make 6 characters.
  std::u16string text(size / sizeof(CHAR16), u'\0');
  status = hii.GetString(chosen.c_str(), list, id, text.data(), &size, nullptr);
  if (EFI_ERROR(status)) return status;
  return hii.StringToImage(flags, text.c_str(), info, blt, x, y, rows, rowCount, columns);
}

EFI_STATUS EFIAPI GetGlyphService(const EFI_HII_FONT_PROTOCOL*, CHAR16 c, const EFI_FONT_DISPLAY_INFO* info,
                                  EFI_IMAGE_OUTPUT** blt, UINTN* baseline) {
  return Hii().GetGlyph(c, info, blt, baseline);
}

EFI_STATUS EFIAPI GetFontInfoService(const EFI_HII_FONT_PROTOCOL*, EFI_FONT_HANDLE* handle,
                                     const EFI_FONT_DISPLAY_INFO* in, EFI_FONT_DISPLAY_INFO** out, const CHAR16*) {
  return Hii().GetFontInfo(handle, in, out);
}

// The image header and its bitmap are two pool blocks: callers free them apart.
EFI_STATUS NewImage(UINTN width, UINTN height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL back, EFI_IMAGE_OUTPUT** image) {
  void* header = nullptr;
  void* bitmap = nullptr;
  if (Memory().AllocatePool(EfiBootServicesData, sizeof(EFI_IMAGE_OUTPUT), &header) != EFI_SUCCESS)
    return EFI_OUT_OF_RESOURCES;
  // An image with no area still gets one pixel, so its bitmap is a real pool block that can be
  // freed like any other.
  const UINTN pixels = std::max<UINTN>(width * height, 1);
  if (Memory().AllocatePool(EfiBootServicesData, pixels * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL), &bitmap) !=
      EFI_SUCCESS) {
    // A failure leaves nothing allocated, and *image is written only once both blocks exist.
    Memory().FreePool(header);
    return EFI_OUT_OF_RESOURCES;
  }
  // Transparent drawing skips the pixels off the outline, and short lines leave cells uncovered;
  // both show this fill.
  std::fill_n(static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(bitmap), pixels, back);
  auto* out = static_cast<EFI_IMAGE_OUTPUT*>(header);
  out->Width = static_cast<UINT16>(width);
  out->Height = static_cast<UINT16>(height);
  out->Image.Bitmap = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(bitmap);
  *image = out;
  return EFI_SUCCESS;
}

}  // namespace

EFI_HII_FONT_PROTOCOL PlatformHii::FontTable() {
  return EFI_HII_FONT_PROTOCOL{StringToImageService, StringIdToImageService, GetGlyphService, GetFontInfoService};
}

// Layout, drawing and image size all measure with this function, so they must agree on it. 0x4E2D
// lies in 0x2E80 to 0xA4CF and is wide; 'A' is in no range and is narrow.
UINT16 PlatformHii::GlyphWidth(CHAR16 c) {
  for (const WIDE_RANGE& range : kWideRanges)
    if (c >= range.First && c <= range.Last) return kWideWidth;
  return kNarrowWidth;
}

EFI_STATUS PlatformHii::GetGlyph(CHAR16 c, const EFI_FONT_DISPLAY_INFO* info, EFI_IMAGE_OUTPUT** blt,
                                 UINTN* baseline) const {
  // *blt must come in null: the image is made here and then belongs to the caller.
  if (!blt || *blt) return EFI_INVALID_PARAMETER;
  const EFI_STATUS status = NewImage(GlyphWidth(c), kGlyphHeight, Background(info), blt);
  if (EFI_ERROR(status)) return status;
  DrawGlyph((*blt)->Image.Bitmap, GlyphWidth(c), GlyphWidth(c), kGlyphHeight, 0, 0, c, Foreground(info),
            Background(info), false);
  if (baseline) *baseline = kBaseline;
  return EFI_SUCCESS;
}

// Lays the text out in lines (a line feed ends one unless told to ignore it; a line that would
// pass the right edge of a given image wraps when asked to), then draws what fits.
EFI_STATUS PlatformHii::StringToImage(EFI_HII_OUT_FLAGS flags, const CHAR16* text, const EFI_FONT_DISPLAY_INFO* info,
                                      EFI_IMAGE_OUTPUT** blt, UINTN x, UINTN y, EFI_HII_ROW_INFO** rows,
                                      UINTN* rowCount, UINTN* columns) const {
  if (!text || !blt) return EFI_INVALID_PARAMETER;
  if (!*blt && (flags & EFI_HII_DIRECT_TO_SCREEN)) return EFI_INVALID_PARAMETER;
  const bool given = *blt != nullptr;
  // A new image is sized to fit the text, so it has no right edge, and the largest UINTN keeps the
  // wrap test from firing.
  const UINTN limit = given ? (*blt)->Width : ~UINTN{0};

  // Positions are collected first because the size of a new image is known only after the whole
  // text is laid out.
  struct PLACED {
    UINTN Index, X, Line;
  };
  std::vector<PLACED> placed;
  // Even empty text has one line. A fresh line has equal start and end indexes, the same as a line
  // of one character, so only its zero LineWidth shows that it is empty.
  std::vector<EFI_HII_ROW_INFO> lines{{0, 0, kGlyphHeight, 0, kBaseline}};
  UINTN cursor = x;
  for (UINTN i = 0; text[i]; ++i) {
    const CHAR16 c = text[i];
    // A skipped carriage return takes no cell. When line breaks are ignored, both characters fall
    // through and are placed like ordinary glyphs.
    if (c == kCarriageReturn && !(flags & EFI_HII_IGNORE_LINE_BREAK)) continue;
    if (c == kLineFeed && !(flags & EFI_HII_IGNORE_LINE_BREAK)) {
      // The line feed belongs to neither line: "ab\nc" gives rows 0 to 1 and 3 to 3. A line feed
      // at the end of the text still opens an empty line.
      lines.push_back({i + 1, i + 1, kGlyphHeight, 0, kBaseline});
      cursor = x;
      continue;
    }
    const UINT16 width = GlyphWidth(c);
    // With x 0, a limit of 20 and glyphs 8 wide, the third would end at 24, so a new line starts
    // at index 2. The test cursor > x keeps a glyph that is too wide for any line from leaving an
    // empty line before it.
    if ((flags & EFI_HII_OUT_FLAG_WRAP) && cursor + width > limit && cursor > x) {
      lines.push_back({i, i, kGlyphHeight, 0, kBaseline});
      cursor = x;
    }
    placed.push_back({i, cursor, lines.size() - 1});
    cursor += width;
    lines.back().EndIndex = i;
    // The starting offset x is not part of the line's width.
    lines.back().LineWidth = cursor - x;
  }

  UINTN widest = 0;
  for (const EFI_HII_ROW_INFO& line : lines) widest = std::max(widest, line.LineWidth);
  if (!given) {
    // x and y become a left and top margin inside the new image.
    const EFI_STATUS status = NewImage(x + widest, y + lines.size() * kGlyphHeight, Background(info), blt);
    if (EFI_ERROR(status)) return status;
  }
  EFI_IMAGE_OUTPUT* image = *blt;
  const bool transparent = (flags & EFI_HII_OUT_FLAG_TRANSPARENT) != 0;
  if (flags & EFI_HII_DIRECT_TO_SCREEN) {
    // Drawn through the screen's own Blt, one glyph cell at a time.
    EFI_GRAPHICS_OUTPUT_PROTOCOL* screen = image->Image.Screen;
    // Large enough for a wide cell. A narrow glyph uses only the front of it, with rows packed at
    // its own width, which is what a Delta of 0 means to Blt.
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> cell(kWideWidth * kGlyphHeight);
    for (const PLACED& p : placed) {
      const UINT16 width = GlyphWidth(text[p.Index]);
      const UINTN top = y + p.Line * kGlyphHeight;
      // Here a glyph that does not fit whole is left out, while the bitmap branch cuts it at the
      // edge.
      if (p.X + width > image->Width || top + kGlyphHeight > image->Height) continue;
      // The cell is read back first so that a transparent glyph keeps the screen's pixels around
      // its outline.
      screen->Blt(screen, cell.data(), EfiBltVideoToBltBuffer, p.X, top, 0, 0, width, kGlyphHeight, 0);
      DrawGlyph(cell.data(), width, width, kGlyphHeight, 0, 0, text[p.Index], Foreground(info), Background(info),
                transparent);
      screen->Blt(screen, cell.data(), EfiBltBufferToVideo, 0, 0, p.X, top, width, kGlyphHeight, 0);
    }
  } else {
    for (const PLACED& p : placed)
      DrawGlyph(image->Image.Bitmap, image->Width, image->Width, image->Height, p.X, y + p.Line * kGlyphHeight,
                text[p.Index], Foreground(info), Background(info), transparent);
  }

  // Indexed by position in the text, so the array must reach the last placed character. Entries of
  // skipped line breaks are left untouched.
  if (columns)
    for (const PLACED& p : placed) columns[p.Index] = p.X;
  if (rowCount) *rowCount = lines.size();
  if (rows) {
    // The rows go out as one pool block, which the caller frees.
    void* buffer = nullptr;
    if (Memory().AllocatePool(EfiBootServicesData, lines.size() * sizeof(EFI_HII_ROW_INFO), &buffer) != EFI_SUCCESS)
      return EFI_OUT_OF_RESOURCES;
    std::copy(lines.begin(), lines.end(), static_cast<EFI_HII_ROW_INFO*>(buffer));
    *rows = static_cast<EFI_HII_ROW_INFO*>(buffer);
  }
  return EFI_SUCCESS;
}

// There is one font, the system font; a search finds it once.
EFI_STATUS PlatformHii::GetFontInfo(EFI_FONT_HANDLE* handle, const EFI_FONT_DISPLAY_INFO* in,
                                    EFI_FONT_DISPLAY_INFO** out) const {
  if (!handle) return EFI_INVALID_PARAMETER;
  // A null *handle starts the search. The handle from an earlier call means the one font was
  // already reported, which ends a caller's loop.
  if (*handle) return EFI_NOT_FOUND;
  // The size is compared only when neither mask bit waives it; the name and style asked for are
  // not looked at.
  if (in && !(in->FontInfoMask & (EFI_FONT_INFO_SYS_SIZE | EFI_FONT_INFO_ANY_SIZE)) &&
      in->FontInfo.FontSize != kGlyphHeight)
    return EFI_NOT_FOUND;
  // The handle is set after this block, so a failed allocation leaves the search at its start.
  if (out) {
    void* buffer = nullptr;
    if (Memory().AllocatePool(EfiBootServicesData, sizeof(EFI_FONT_DISPLAY_INFO), &buffer) != EFI_SUCCESS)
      return EFI_OUT_OF_RESOURCES;
    *static_cast<EFI_FONT_DISPLAY_INFO*>(buffer) = EFI_FONT_DISPLAY_INFO{
        kDefaultForeground, kDefaultBackground, 0, EFI_FONT_INFO{EFI_HII_FONT_STYLE_NORMAL, kGlyphHeight, {0}}};
    *out = static_cast<EFI_FONT_DISPLAY_INFO*>(buffer);
  }
  *handle = reinterpret_cast<EFI_FONT_HANDLE>(kSystemFontToken);
  return EFI_SUCCESS;
}
