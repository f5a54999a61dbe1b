#include "gui/toolkit/image_decoder.h"

#include <png.h>

#include <cstring>
#include <new>
#include <optional>

#include "core/post/logo_decoders.h"
#include "core/support/pool.h"

namespace {

using namespace JpegMarker;

constexpr UINT8 kJfifApplication = 0xE0;
constexpr UINT8 kJfifIdentifier[] = {'J', 'F', 'I', 'F', 0};
constexpr UINTN kRgbBytes = 3;

constexpr UINT8 kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr UINT8 kBmpSignature[] = {'B', 'M'};
constexpr UINT8 kJpegSignature[] = {kMarkerPrefix, kStartOfImage, kMarkerPrefix};

bool StartsWith(Bytes image, Bytes signature) {
  return image.size() >= signature.size() && std::memcmp(image.data(), signature.data(), signature.size()) == 0;
}

// --- the registry of decoders that recognise their own data

using DECODER_FACTORY = CImageDecoder* (*)(Bytes image);

struct DECODER_REGISTRY_NODE {
  DECODER_FACTORY Factory;
  const DECODER_REGISTRY_NODE* Next;
};

CImageDecoder* PngFactory(Bytes image) {
  return StartsWith(image, kPngSignature) ? new (std::nothrow) CPngImageDecoder : nullptr;
}

CImageDecoder* BmpFactory(Bytes image) {
  return StartsWith(image, kBmpSignature) ? new (std::nothrow) CBmpImageDecoder : nullptr;
}

constexpr DECODER_REGISTRY_NODE kBmpNode{BmpFactory, nullptr};
constexpr DECODER_REGISTRY_NODE kPngNode{PngFactory, &kBmpNode};
constexpr const DECODER_REGISTRY_NODE* kDecoderRegistry = &kPngNode;

// --- bitmaps

// An opaque or premultiplied N32 bitmap of its own pixels; false when the size is refused or
// there is no memory.
bool AllocBitmap(SkBitmap& bitmap, UINT32 width, UINT32 height, SkAlphaType alpha) {
  if (width == 0 || height == 0 || static_cast<UINT64>(width) * height > kImageMaxPixels) return false;
  const SkImageInfo info = SkImageInfo::MakeN32(static_cast<int>(width), static_cast<int>(height), alpha);
  if (bitmap.tryAllocPixels(info)) return true;
  bitmap.reset();
  return false;
}

UINT32* BitmapRow(SkBitmap& bitmap, UINT32 row) { return bitmap.getAddr32(0, static_cast<int>(row)); }

UINT32 RoundUpToUnit(UINT32 value) { return (value + kDecodeUnit - 1) / kDecodeUnit * kDecodeUnit; }

// --- JFIF segments

// Records one segment before the scan; false refuses the file.
bool RecordJfifSegment(UINT8 code, Bytes body, JPEG_SEGMENTS& segments, bool& jfif, bool& frame) {
  switch (code) {
    case kJfifApplication:
      if (StartsWith(body, kJfifIdentifier)) jfif = true;
      return true;
    case kBaselineFrame:
      segments.Frame = body;
      frame = true;
      return true;
    case kHuffmanTables:
      if (segments.HuffmanCount == kJpegHuffmanTables) return false;
      segments.Huffman[segments.HuffmanCount++] = body;
      return true;
    case kQuantTables:
      if (segments.QuantCount == kJpegQuantTables) return false;
      segments.Quant[segments.QuantCount++] = body;
      return true;
    case kRestartInterval: return false;
    default: return true;  // other segments carry nothing that is decoded here
  }
}

// Markers are found byte by byte; a segment with a length is passed over by it. The scan's data
// runs to the end of the file.
bool WalkJfifSegments(Bytes jpeg, JPEG_SEGMENTS& segments, bool& jfif, bool& frame) {
  ByteReader in(jpeg);
  while (in.Remaining() >= 2) {
    if (in.Read<UINT8>() != kMarkerPrefix) continue;
    const UINT8 code = in.At(in.Offset()).Read<UINT8>();
    if (code == kMarkerPrefix) continue;  // a fill byte before the marker
    in.Skip(1);
    if (code == kEndOfImage) return false;
    if (code == kStartOfImage || code == 0x00 || (code >= kFirstRestart && code <= kLastRestart)) continue;
    const UINT16 length = JpegReadBigEndian16(in);
    if (!in.Ok() || length < kSegmentLengthBytes) return false;
    const Bytes body = in.ReadBytes(length - kSegmentLengthBytes);
    if (!in.Ok()) return false;
    if (code == kStartOfScan) {
      if (body.size() != kScanHeaderBytes || body[0] != kScanComponents) return false;
      segments.Scan = in.Rest();
      return true;
    }
    if (!RecordJfifSegment(code, body, segments, jfif, frame)) return false;
  }
  return false;
}

// --- PNG

// libpng reports through the image's warning and message fields; nothing is printed.
bool DecodePng(Bytes image, SkBitmap& bitmap) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, image.data(), image.size())) return false;
  const SkAlphaType alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) == 0 ? kOpaque_SkAlphaType : kPremul_SkAlphaType;
  png.format = PNG_FORMAT_BGRA;
  if (!AllocBitmap(bitmap, png.width, png.height, alpha)) {
    png_image_free(&png);
    return false;
  }
  if (!png_image_finish_read(&png, nullptr, bitmap.getPixels(), static_cast<png_int_32>(bitmap.rowBytes()), nullptr)) {
    png_image_free(&png);
    bitmap.reset();
    return false;
  }
  // The rows come unpremultiplied; the raster back end blends premultiplied colour.
  for (UINT32 y = 0; y < png.height; ++y) {
    UINT32* row = BitmapRow(bitmap, y);
    for (UINT32 x = 0; x < png.width; ++x) {
      const UINT32 pixel = row[x];
      const UINT32 a = pixel >> 24;
      if (a == 0xFF) continue;
      const auto scale = [a](UINT32 channel) { return (channel * a + 127) / 255; };
      row[x] = a << 24 | scale(pixel >> 16 & 0xFF) << 16 | scale(pixel >> 8 & 0xFF) << 8 | scale(pixel & 0xFF);
    }
  }
  return true;
}

// The bitmap decoder takes pixel memory for what the header claims; the claim is checked first.
bool BmpSizeFits(Bytes image) {
  constexpr UINTN kInfoHeaderOffset = 14;
  ByteReader in(image);
  in.Skip(kInfoHeaderOffset + sizeof(UINT32));
  const UINT32 width = in.Read<UINT32>();
  const UINT32 height = in.Read<UINT32>();
  return in.Ok() && static_cast<UINT64>(width) * height <= kImageMaxPixels;
}

}  // namespace

CImageDecoder* ImageDecoderFactory(Bytes image) {
  for (const DECODER_REGISTRY_NODE* node = kDecoderRegistry; node; node = node->Next) {
    if (CImageDecoder* decoder = node->Factory(image)) return decoder;
  }
  if (StartsWith(image, kJpegSignature)) return new (std::nothrow) CJpegImageDecoder;
  return new (std::nothrow) CBmpImageDecoder;
}

bool JfifParseSegments(Bytes jpeg, JPEG_SEGMENTS& segments) {
  segments = {};
  bool jfif = false;
  bool frame = false;
  return WalkJfifSegments(jpeg, segments, jfif, frame) && jfif && frame && JpegSplitTables(segments);
}

bool CJpegImageDecoder::OnDecode(Bytes image, SkBitmap& bitmap) {
  bitmap.reset();
  JPEG_SEGMENTS segments;
  if (!JfifParseSegments(image, segments) || !JpegInstallTables(jpeg_, segments)) return false;
  const std::optional<JPEG_FRAME> frame = JpegReadFrame(segments.Frame);
  if (!frame || static_cast<UINT64>(frame->Width) * frame->Height > kImageMaxPixels) return false;

  // The decode works on whole 16-pixel units; only the image's own pixels are copied out.
  const UINT32 stride = RoundUpToUnit(frame->Width);
  const UINT32 rows = RoundUpToUnit(frame->Height);
  PoolPtr<UINT8> area(static_cast<UINT8*>(PoolAllocZeroed(static_cast<UINTN>(stride) * rows * kRgbBytes)));
  if (!area) return false;
  jpeg_.Output = area.Get();
  jpeg_.Stride = stride;
  jpeg_.Rows = rows;
  jpeg_.StoreBlock = JpegStoreBlockRgb;
  if (!JpegDecodeFrame(jpeg_, *frame, segments.Scan, segments.RestartInterval)) return false;

  if (!AllocBitmap(bitmap, frame->Width, frame->Height, kOpaque_SkAlphaType)) return false;
  for (UINT32 y = 0; y < frame->Height; ++y) {
    const UINT8* source = area.Get() + static_cast<UINTN>(y) * stride * kRgbBytes;
    UINT32* row = BitmapRow(bitmap, y);
    for (UINT32 x = 0; x < frame->Width; ++x, source += kRgbBytes) {
      row[x] = 0xFF000000u | static_cast<UINT32>(source[0]) << 16 | static_cast<UINT32>(source[1]) << 8 | source[2];
    }
  }
  return true;
}

bool CPngImageDecoder::OnDecode(Bytes image, SkBitmap& bitmap) {
  bitmap.reset();
  return DecodePng(image, bitmap);
}

bool CBmpImageDecoder::OnDecode(Bytes image, SkBitmap& bitmap) {
  bitmap.reset();
  if (!BmpSizeFits(image)) return false;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* blt = nullptr;
  UINTN bltSize = 0;
  UINTN height = 0;
  UINTN width = 0;
  if (ConvertBmpToBlt(image.data(), image.size(), &blt, &bltSize, &height, &width) != EFI_SUCCESS) return false;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels(blt);
  if (width > kImageMaxPixels || height > kImageMaxPixels) return false;
  if (!AllocBitmap(bitmap, static_cast<UINT32>(width), static_cast<UINT32>(height), kOpaque_SkAlphaType)) return false;
  for (UINT32 y = 0; y < height; ++y) {
    const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* source = pixels.Get() + static_cast<UINTN>(y) * width;
    UINT32* row = BitmapRow(bitmap, y);
    for (UINT32 x = 0; x < width; ++x) {
      row[x] = 0xFF000000u | static_cast<UINT32>(source[x].Red) << 16 | static_cast<UINT32>(source[x].Green) << 8 |
               source[x].Blue;
    }
  }
  return true;
}
