#include "textui/logo/bmp_logo.h"

#include <cstddef>
#include <optional>

#include "runtime/bytes.h"
#include "textui/logo/logo_output.h"

namespace {

#pragma pack(push, 1)
// The file header and the info header that follows it.
struct BMP_HEADER {
  UINT8 Signature[2];  // "BM"
  UINT32 FileSize;
  UINT32 Reserved;
  UINT32 PixelDataOffset;  // from the start of the file
  UINT32 InfoHeaderSize;
  UINT32 Width;
  UINT32 Height;  // the rows are stored bottom-up
  UINT16 Planes;
  UINT16 BitsPerPixel;
  UINT32 Compression;
  UINT32 ImageSize;
  INT32 HorizontalPixelsPerMetre;
  INT32 VerticalPixelsPerMetre;
  UINT32 ColoursUsed;
  UINT32 ColoursImportant;
};
#pragma pack(pop)
static_assert(sizeof(BMP_HEADER) == 54);
static_assert(offsetof(BMP_HEADER, PixelDataOffset) == 10);
static_assert(offsetof(BMP_HEADER, Width) == 18);
static_assert(offsetof(BMP_HEADER, Height) == 22);
static_assert(offsetof(BMP_HEADER, BitsPerPixel) == 28);
static_assert(offsetof(BMP_HEADER, Compression) == 30);

struct BMP_PALETTE_ENTRY {
  UINT8 Blue;
  UINT8 Green;
  UINT8 Red;
  UINT8 Reserved;
};
static_assert(sizeof(BMP_PALETTE_ENTRY) == 4);

constexpr UINT32 kBmpUncompressed = 0;
constexpr UINTN kBmpPaletteOffset = sizeof(BMP_HEADER);
constexpr UINTN kBmpRowAlignment = 4;

struct BMP_IMAGE {
  UINT32 Width;
  UINT32 Height;
  UINT16 BitsPerPixel;
  UINTN PixelDataOffset;
  UINTN RowBytes;   // bytes of pixels in a file row
  UINTN RowStride;  // the row and its filler up to the next multiple of 4
  Bytes Palette;    // from the end of the headers to the pixel data
};

bool IsPaletteDepth(UINT16 bitsPerPixel) { return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8; }
bool IsDirectDepth(UINT16 bitsPerPixel) { return bitsPerPixel == 24 || bitsPerPixel == 32; }

// Everything the decode reads, checked against the file before any of it is used.
std::optional<BMP_IMAGE> ReadBmp(Bytes file) {
  ByteReader in(file);
  const auto header = in.Read<BMP_HEADER>();
  if (!in.Ok() || header.Signature[0] != 'B' || header.Signature[1] != 'M') return std::nullopt;
  if (header.Compression != kBmpUncompressed) return std::nullopt;
  if (!IsPaletteDepth(header.BitsPerPixel) && !IsDirectDepth(header.BitsPerPixel)) return std::nullopt;
  const UINT64 pixels = static_cast<UINT64>(header.Width) * header.Height;
  if (pixels == 0 || pixels >= kLogoMaxPixels) return std::nullopt;

  BMP_IMAGE image{header.Width, header.Height, header.BitsPerPixel, header.PixelDataOffset, 0, 0, {}};
  image.RowBytes = (static_cast<UINTN>(image.Width) * image.BitsPerPixel + 7) / 8;
  image.RowStride = (image.RowBytes + kBmpRowAlignment - 1) / kBmpRowAlignment * kBmpRowAlignment;
  // The rows follow each other, so the last one fitting means that all do.
  ByteReader lastRow = ByteReader(file).At(image.PixelDataOffset + (image.Height - 1) * image.RowStride);
  lastRow.Skip(image.RowBytes);
  if (!lastRow.Ok()) return std::nullopt;
  if (image.PixelDataOffset > kBmpPaletteOffset) {
    image.Palette = ByteReader(file).At(kBmpPaletteOffset).ReadBytes(image.PixelDataOffset - kBmpPaletteOffset);
  }
  return image;
}

// The palette index of pixel x of a row, most significant bits first.
UINT32 PaletteIndex(Bytes row, UINT32 x, UINT16 bitsPerPixel) {
  const UINTN bit = static_cast<UINTN>(x) * bitsPerPixel;
  const UINT32 shift = 8 - bitsPerPixel - bit % 8;
  return (row[bit / 8] >> shift) & ((1u << bitsPerPixel) - 1);
}

// False for a palette index past the palette's end.
bool DecodeRow(const BMP_IMAGE& image, Bytes row, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out) {
  const UINTN bytesPerPixel = image.BitsPerPixel / 8;
  for (UINT32 x = 0; x < image.Width; ++x) {
    if (IsDirectDepth(image.BitsPerPixel)) {
      const UINT8* pixel = &row[x * bytesPerPixel];
      out[x] = {pixel[0], pixel[1], pixel[2], 0};
      continue;
    }
    ByteReader palette(image.Palette);
    palette.Skip(PaletteIndex(row, x, image.BitsPerPixel) * sizeof(BMP_PALETTE_ENTRY));
    const auto entry = palette.Read<BMP_PALETTE_ENTRY>();
    if (!palette.Ok()) return false;
    out[x] = {entry.Blue, entry.Green, entry.Red, 0};
  }
  return true;
}

}  // namespace

EFI_STATUS ConvertBmpToBlt(const void* bmp, UINTN bmpSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** blt, UINTN* bltSize,
                           UINTN* height, UINTN* width) {
  const Bytes file(static_cast<const UINT8*>(bmp), bmp ? bmpSize : 0);
  const std::optional<BMP_IMAGE> image = ReadBmp(file);
  if (!image) return EFI_UNSUPPORTED;

  *width = image->Width;
  *height = image->Height;
  LogoOutput output(blt, bltSize);
  const EFI_STATUS status = output.Take(static_cast<UINTN>(image->Width) * image->Height * kLogoBytesPerPixel);
  if (EFI_ERROR(status)) return status;

  // File row i is output row height - 1 - i.
  for (UINT32 i = 0; i < image->Height; ++i) {
    const Bytes row = ByteReader(file).At(image->PixelDataOffset + i * image->RowStride).ReadBytes(image->RowBytes);
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out = output.Pixels() + static_cast<UINTN>(image->Height - 1 - i) * image->Width;
    if (!DecodeRow(*image, row, out)) return EFI_UNSUPPORTED;
  }
  output.Keep();
  return EFI_SUCCESS;
}
