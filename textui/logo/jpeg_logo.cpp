#include "textui/logo/jpeg_logo.h"

#include <optional>

#include "textui/logo/logo_output.h"

namespace {

using namespace JpegMarker;

constexpr UINT8 kFirstApplication = 0xE0;
constexpr UINT8 kLastApplication = 0xEF;
constexpr UINT8 kFirstExtension = 0xF0;
constexpr UINT8 kLastExtension = 0xFE;

// Only one decode runs at a time.
JPEG_DECODER gLogoJpeg;

bool IsSkippedSegment(UINT8 code) {
  return (code >= kFirstApplication && code <= kLastApplication) ||
         (code >= kFirstExtension && code <= kLastExtension) || (code >= kFirstRestart && code <= kLastRestart);
}

// Records one segment; false refuses the file.
bool RecordSegment(UINT8 code, Bytes body, JPEG_SEGMENTS& segments) {
  ByteReader in(body);
  switch (code) {
    case kBaselineFrame: segments.Frame = body; return true;
    case kHuffmanTables:
      if (segments.HuffmanCount == kJpegHuffmanTables) return false;
      segments.Huffman[segments.HuffmanCount++] = body;
      return true;
    case kQuantTables:
      if (segments.QuantCount == kJpegQuantTables) return false;
      segments.Quant[segments.QuantCount++] = body;
      return true;
    case kRestartInterval: segments.RestartInterval = JpegReadBigEndian16(in); return in.Ok();
    default: return IsSkippedSegment(code);
  }
}

// From the start of image to the start of the scan, jumping from segment to segment by their
// lengths. An end of image before the scan leaves nothing to decode, and is refused too.
bool WalkSegments(Bytes jpeg, JPEG_SEGMENTS& segments) {
  ByteReader in(jpeg);
  if (in.Read<UINT8>() != kMarkerPrefix || in.Read<UINT8>() != kStartOfImage) return false;
  for (;;) {
    const UINT8 prefix = in.Read<UINT8>();
    const UINT8 code = in.Read<UINT8>();
    if (!in.Ok() || prefix != kMarkerPrefix || code == kEndOfImage) return false;
    const UINT16 length = JpegReadBigEndian16(in);
    if (length < kSegmentLengthBytes) return false;
    const Bytes body = in.ReadBytes(length - kSegmentLengthBytes);
    if (!in.Ok()) return false;
    if (code == kStartOfScan) {
      // The one scan must interleave the three components.
      if (body.size() != kScanHeaderBytes || body[0] != kScanComponents) return false;
      segments.Scan = in.Rest();
      return true;
    }
    if (!RecordSegment(code, body, segments)) return false;
  }
}

// Stores a block's pixels as blue, green and red, leaving the fourth byte as it was.
void JpegStoreBlock(JPEG_DECODER& decoder, UINT32 x, UINT32 y, const UINT32* pixels) {
  auto* output = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(decoder.Output);
  for (UINT32 row = 0; row < 8 && y + row < decoder.Rows; ++row) {
    for (UINT32 column = 0; column < 8 && x + column < decoder.Stride; ++column) {
      const UINT32 rgb = pixels[row * 8 + column];
      EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel = output[static_cast<UINTN>(y + row) * decoder.Stride + x + column];
      pixel.Blue = static_cast<UINT8>(rgb);
      pixel.Green = static_cast<UINT8>(rgb >> 8);
      pixel.Red = static_cast<UINT8>(rgb >> 16);
    }
  }
}

UINT32 RoundUpToUnit(UINT32 value) { return (value + kDecodeUnit - 1) / kDecodeUnit * kDecodeUnit; }

// Moves the first width pixels of each padded row together; the later rows only move down the
// buffer, so each copy reads pixels that have not yet been written over.
void CropRows(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, UINT32 width, UINT32 paddedWidth, UINT32 height) {
  for (UINTN row = 1; row < height; ++row) {
    for (UINTN column = 0; column < width; ++column) pixels[row * width + column] = pixels[row * paddedWidth + column];
  }
}

}  // namespace

bool JpegParseSegments(Bytes jpeg, JPEG_SEGMENTS& segments) {
  segments = {};
  return WalkSegments(jpeg, segments) && JpegSplitTables(segments) && JpegInstallTables(gLogoJpeg, segments);
}

bool JpegDecodeImage(Bytes jpeg, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* output, UINT32 stride, UINT32 rows) {
  JPEG_SEGMENTS segments;
  if (!JpegParseSegments(jpeg, segments)) return false;
  const std::optional<JPEG_FRAME> frame = JpegReadFrame(segments.Frame);
  if (!frame) return false;
  gLogoJpeg.Output = output;
  gLogoJpeg.Stride = stride;
  gLogoJpeg.Rows = rows;
  gLogoJpeg.StoreBlock = JpegStoreBlock;
  return JpegDecodeFrame(gLogoJpeg, *frame, segments.Scan, segments.RestartInterval);
}

EFI_STATUS ConvertJpegToBlt(const void* jpeg, UINTN jpegSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** blt, UINTN* bltSize,
                            UINTN* height, UINT32* context, UINTN* width) {
  const Bytes file(static_cast<const UINT8*>(jpeg), jpeg ? jpegSize : 0);
  JPEG_SEGMENTS segments;
  if (!JpegParseSegments(file, segments)) return EFI_UNSUPPORTED;
  const std::optional<JPEG_FRAME> frame = JpegReadFrame(segments.Frame);
  if (!frame) return EFI_UNSUPPORTED;
  const UINT32 paddedWidth = RoundUpToUnit(frame->Width);
  const UINT32 paddedHeight = RoundUpToUnit(frame->Height);
  const UINT64 paddedPixels = static_cast<UINT64>(paddedWidth) * paddedHeight;
  if (paddedPixels >= kLogoMaxPixels) return EFI_UNSUPPORTED;

  *height = frame->Height;
  *width = paddedWidth;
  if (context) *context = frame->Width;
  LogoOutput output(blt, bltSize);
  const UINTN neededBytes = static_cast<UINTN>(paddedPixels) * kLogoBytesPerPixel;
  const EFI_STATUS status = output.Take(neededBytes);
  if (EFI_ERROR(status)) return status;

  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = output.Pixels();
  for (UINTN i = 0; i < paddedPixels; ++i) pixels[i] = {};
  if (!JpegDecodeImage(file, pixels, paddedWidth, paddedHeight)) return EFI_UNSUPPORTED;
  if (frame->Width != paddedWidth) {
    CropRows(pixels, frame->Width, paddedWidth, frame->Height);
    *width = frame->Width;
    *bltSize = static_cast<UINTN>(frame->Width) * frame->Height * kLogoBytesPerPixel;
  }
  output.Keep();
  return EFI_SUCCESS;
}
