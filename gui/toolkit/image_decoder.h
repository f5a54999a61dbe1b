// The image decoders of the front end: a factory that picks a decoder by the first bytes of an
// image, and decoders for PNG (through libpng), baseline JFIF JPEG and Windows bitmaps. Each
// decodes a whole image held in memory into an ARGB 8888 bitmap; a decoder that refuses the
// data leaves the bitmap empty and keeps no memory.
#pragma once

#include "SkBitmap.h"
#include "runtime/bytes.h"
#include "textui/logo/jpeg_baseline.h"
#include "uefi/base.h"

enum IMAGE_FORMAT : UINT32 {
  IMAGE_FORMAT_UNKNOWN = 0,
  IMAGE_FORMAT_BMP = 1,
  IMAGE_FORMAT_JPEG = 4,
  IMAGE_FORMAT_PNG = 5,
};

// Larger images are refused before any pixel memory is taken.
constexpr UINT32 kImageMaxPixels = 4096 * 4096;

class CImageDecoder {
 public:
  virtual ~CImageDecoder() = default;
  virtual IMAGE_FORMAT GetFormat() const = 0;
  // True when bitmap holds the decoded image; false leaves it empty.
  virtual bool OnDecode(Bytes image, SkBitmap& bitmap) = 0;
};

// A new decoder for image, owned by the caller; null only when memory runs out. Anything that
// is neither PNG nor JPEG gets the bitmap decoder, which refuses what is not a bitmap.
CImageDecoder* ImageDecoderFactory(Bytes image);

// JFIF JPEG: the JFIF application segment, baseline frame, two quantisation and four Huffman
// tables, and no restart interval.
class CJpegImageDecoder final : public CImageDecoder {
 public:
  IMAGE_FORMAT GetFormat() const override { return IMAGE_FORMAT_JPEG; }
  bool OnDecode(Bytes image, SkBitmap& bitmap) override;

 private:
  JPEG_DECODER jpeg_{};  // this decoder's own tables and bit reader
};

class CPngImageDecoder final : public CImageDecoder {
 public:
  IMAGE_FORMAT GetFormat() const override { return IMAGE_FORMAT_PNG; }
  bool OnDecode(Bytes image, SkBitmap& bitmap) override;
};

class CBmpImageDecoder final : public CImageDecoder {
 public:
  IMAGE_FORMAT GetFormat() const override { return IMAGE_FORMAT_BMP; }
  bool OnDecode(Bytes image, SkBitmap& bitmap) override;
};

// The segments of a JFIF file up to its scan, with the tables cut apart. False when the file
// lacks the JFIF segment, the baseline frame or a table, has a restart interval, or is cut off.
bool JfifParseSegments(Bytes jpeg, JPEG_SEGMENTS& segments);
