#include "textui/logo/jpeg_baseline.h"

namespace {

constexpr UINTN kQuantTableBytes = 1 + kJpegBlockValues;  // id byte and 64 8-bit values
constexpr UINTN kCodeLengths = 16;
constexpr UINT8 kHuffmanClassIds[kJpegHuffmanTables] = {0x00, 0x01, 0x10, 0x11};  // by slot
constexpr UINT8 kSampling1x1 = 0x11;
constexpr UINT8 kSampling2x2 = 0x22;
constexpr UINT8 kEndOfBlock = 0x00;
constexpr INT16 kLumaLevelShift = 128;
constexpr UINTN kComponentY = 0;
constexpr UINTN kComponentCb = 1;
constexpr UINTN kComponentCr = 2;

// The natural (row-major) position of each coefficient in zig-zag order.
constexpr UINT8 kZigZagToNatural[kJpegBlockValues] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                                      12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                                      35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                                      58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The inverse DCT's constants: cosines in 14-bit fixed point.
constexpr INT64 kCos4 = 11585;           // cos(pi/4)
constexpr INT64 kSqrt2Cos6 = 8867;       // sqrt(2) cos(3 pi/8)
constexpr INT64 kSqrt2Cos2 = 21407;      // sqrt(2) cos(pi/8)
constexpr INT64 kHalfSec1 = 8352;        // 1 / (2 cos(pi/16))
constexpr INT64 kHalfSec3 = 9852;        // 1 / (2 cos(3 pi/16))
constexpr INT64 kHalfSec5 = 14745;       // 1 / (2 cos(5 pi/16))
constexpr INT64 kHalfSec7 = 41990;       // 1 / (2 cos(7 pi/16))
constexpr UINT32 kFixedPointShift = 14;  // shared with the colour constants

// --- tables

// The length of the DHT table at the start of bytes: class/id byte, 16 counts, the symbols.
// Zero when the counts themselves are cut off.
UINTN HuffmanTableLength(Bytes bytes) {
  ByteReader in(bytes);
  in.Skip(1);
  const Bytes counts = in.ReadBytes(kCodeLengths);
  if (!in.Ok()) return 0;
  UINTN symbols = 0;
  for (UINT8 count : counts) symbols += count;
  return 1 + kCodeLengths + symbols;
}

// Cuts count consecutive tables from the start of body into tables[0 .. count - 1].
bool CutQuantTables(Bytes body, Bytes* tables, UINTN count) {
  ByteReader in(body);
  for (UINTN i = 0; i < count; ++i) tables[i] = in.ReadBytes(kQuantTableBytes);
  return in.Ok();
}

bool CutHuffmanTables(Bytes body, Bytes* tables, UINTN count) {
  ByteReader in(body);
  for (UINTN i = 0; i < count; ++i) {
    const UINTN length = HuffmanTableLength(in.Rest());
    tables[i] = in.ReadBytes(length);
    if (length == 0) return false;
  }
  return in.Ok();
}

std::optional<UINTN> HuffmanSlot(UINT8 classId) {
  for (UINTN slot = 0; slot < kJpegHuffmanTables; ++slot) {
    if (kHuffmanClassIds[slot] == classId) return slot;
  }
  return std::nullopt;
}

// --- the entropy-coded data

// The next data byte: a stuffed FF 00 is FF; a marker inside the data (a restart marker, or any
// other) is passed over together with the fill bytes before it.
UINT8 NextScanByte(ByteReader& in) {
  UINT8 byte = in.Read<UINT8>();
  while (byte == 0xFF && in.Ok()) {
    const UINT8 code = in.Read<UINT8>();
    if (code == 0x00) return 0xFF;
    byte = code == 0xFF ? code : in.Read<UINT8>();
  }
  return byte;
}

UINT32 JpegReadBit(JPEG_BIT_READER& bits) {
  if (bits.BitsUsed == 8) {
    bits.Byte = NextScanByte(bits.In);
    bits.BitsUsed = 0;
    if (!bits.In.Ok()) bits.Failed = true;
  }
  return (bits.Byte >> (7 - bits.BitsUsed++)) & 1;
}

UINT32 ReadBits(JPEG_BIT_READER& bits, UINT32 count) {
  UINT32 value = 0;
  for (UINT32 i = 0; i < count; ++i) value = value << 1 | JpegReadBit(bits);
  return value;
}

// One symbol, and the value of the size in its low nibble (T.81's EXTEND: a leading 0 bit makes
// it negative). A code that no table entry has within 16 bits fails the reader: none can
// match later.
UINT8 JpegDecodeHuffman(JPEG_BIT_READER& bits, const JPEG_HUFFMAN_TABLE& table, INT32* value) {
  UINT32 code = 0;
  UINTN entry = 0;
  for (UINT16 length = 1; length <= kCodeLengths && !bits.Failed; ++length) {
    code = code << 1 | JpegReadBit(bits);
    for (; table[entry].Length == length; ++entry) {
      if (table[entry].Code != code) continue;
      const UINT8 symbol = static_cast<UINT8>(table[entry].Symbol);
      const UINT32 size = symbol & 0x0F;
      const UINT32 raw = ReadBits(bits, size);
      const bool negative = size != 0 && (raw >> (size - 1)) == 0;
      *value = negative ? static_cast<INT32>(raw) - static_cast<INT32>((1u << size) - 1) : static_cast<INT32>(raw);
      return symbol;
    }
  }
  bits.Failed = true;
  *value = 0;
  return 0;
}

// --- blocks and MCUs

struct BLOCK_TABLES {
  const JPEG_HUFFMAN_TABLE& Dc;
  const JPEG_HUFFMAN_TABLE& Ac;
  const UINT8* Quant;
  INT16& Prediction;
  bool Luma;
};

// Coefficients in zig-zag order, dequantised. False for a run past the block's end.
bool DecodeCoefficients(JPEG_BIT_READER& bits, const BLOCK_TABLES& tables, INT32* zigZag) {
  INT32 difference = 0;
  JpegDecodeHuffman(bits, tables.Dc, &difference);
  tables.Prediction = static_cast<INT16>(tables.Prediction + difference);
  zigZag[0] = tables.Prediction;
  for (UINTN position = 1; position < kJpegBlockValues && !bits.Failed;) {
    INT32 value = 0;
    const UINT8 runSize = JpegDecodeHuffman(bits, tables.Ac, &value);
    if (runSize == kEndOfBlock) break;
    position += runSize >> 4;
    if (position >= kJpegBlockValues) return false;
    zigZag[position++] = value;
  }
  for (UINTN i = 0; i < kJpegBlockValues; ++i) zigZag[i] *= tables.Quant[i];
  return !bits.Failed;
}

bool JpegDecodeBlock(JPEG_BIT_READER& bits, const BLOCK_TABLES& tables, INT16* block) {
  INT32 zigZag[kJpegBlockValues] = {};
  if (!DecodeCoefficients(bits, tables, zigZag)) return false;
  for (UINTN i = 0; i < kJpegBlockValues; ++i) block[kZigZagToNatural[i]] = static_cast<INT16>(zigZag[i]);
  for (UINTN row = 0; row < 8; ++row) JpegIdct1D(block + row * 8, 1);
  for (UINTN column = 0; column < 8; ++column) JpegIdct1D(block + column, 8);
  if (tables.Luma) {
    for (UINTN i = 0; i < kJpegBlockValues; ++i) block[i] = static_cast<INT16>(block[i] + kLumaLevelShift);
  }
  return true;
}

BLOCK_TABLES LumaTables(JPEG_DECODER& decoder) {
  return {decoder.Huffman[JpegDcLuma], decoder.Huffman[JpegAcLuma], decoder.Quant[0], decoder.Prediction[kComponentY],
          true};
}

BLOCK_TABLES ChromaTables(JPEG_DECODER& decoder, UINTN component) {
  return {decoder.Huffman[JpegDcChroma], decoder.Huffman[JpegAcChroma], decoder.Quant[1], decoder.Prediction[component],
          false};
}

// Luma blocks (one, or four: top-left, top-right, bottom-left, bottom-right), then Cb and Cr;
// the colour is stored block by block, the chroma repeated over 2 x 2 pixels in 4:2:0.
bool JpegDecodeMcu(JPEG_DECODER& decoder, UINT32 x, UINT32 y, UINTN lumaBlocks) {
  for (UINTN q = 0; q < lumaBlocks; ++q) {
    if (!JpegDecodeBlock(decoder.Bits, LumaTables(decoder), decoder.Luma[q])) return false;
  }
  if (!JpegDecodeBlock(decoder.Bits, ChromaTables(decoder, kComponentCb), decoder.Cb)) return false;
  if (!JpegDecodeBlock(decoder.Bits, ChromaTables(decoder, kComponentCr), decoder.Cr)) return false;

  const UINTN chromaShift = lumaBlocks == 4 ? 1 : 0;
  UINT32 pixels[kJpegBlockValues];
  for (UINTN q = 0; q < lumaBlocks; ++q) {
    const UINTN chromaRow = 4 * (q / 2);
    const UINTN chromaColumn = 4 * (q % 2);
    for (UINTN row = 0; row < 8; ++row) {
      for (UINTN column = 0; column < 8; ++column) {
        const UINTN chroma = (chromaRow + (row >> chromaShift)) * 8 + chromaColumn + (column >> chromaShift);
        pixels[row * 8 + column] =
            JpegYCbCrToRgb(decoder.Luma[q][row * 8 + column], decoder.Cb[chroma], decoder.Cr[chroma]);
      }
    }
    decoder.StoreBlock(decoder, x + 8 * static_cast<UINT32>(q % 2), y + 8 * static_cast<UINT32>(q / 2), pixels);
  }
  return true;
}

// At a restart marker the data starts on a new byte and the predictions start again.
void Restart(JPEG_DECODER& decoder) {
  decoder.Bits.BitsUsed = 8;
  for (INT16& prediction : decoder.Prediction) prediction = 0;
}

bool JpegDecodeScan(JPEG_DECODER& decoder, const JPEG_FRAME& frame, UINT32 unit, UINT16 restartInterval) {
  const UINTN lumaBlocks = unit == 16 ? 4 : 1;
  const UINT32 unitsAcross = (frame.Width + unit - 1) / unit;
  const UINT32 unitsDown = (frame.Height + unit - 1) / unit;
  UINT32 decoded = 0;
  for (UINT32 unitY = 0; unitY < unitsDown; ++unitY) {
    for (UINT32 unitX = 0; unitX < unitsAcross; ++unitX, ++decoded) {
      if (restartInterval != 0 && decoded != 0 && decoded % restartInterval == 0) Restart(decoder);
      if (!JpegDecodeMcu(decoder, unitX * unit, unitY * unit, lumaBlocks)) return false;
    }
  }
  return true;
}

}  // namespace

UINT16 JpegReadBigEndian16(ByteReader& in) {
  const UINT8 high = in.Read<UINT8>();
  return static_cast<UINT16>(high << 8 | in.Read<UINT8>());
}

bool JpegSplitTables(JPEG_SEGMENTS& segments) {
  if (segments.QuantCount == 1) {
    const Bytes body = segments.Quant[0];
    if (!CutQuantTables(body, segments.Quant, kJpegQuantTables)) return false;
    segments.QuantCount = kJpegQuantTables;
  } else {
    for (UINTN i = 0; i < segments.QuantCount; ++i) {
      if (!CutQuantTables(segments.Quant[i], &segments.Quant[i], 1)) return false;
    }
  }
  if (segments.HuffmanCount == 1) {
    const Bytes body = segments.Huffman[0];
    if (!CutHuffmanTables(body, segments.Huffman, kJpegHuffmanTables)) return false;
    segments.HuffmanCount = kJpegHuffmanTables;
  } else {
    for (UINTN i = 0; i < segments.HuffmanCount; ++i) {
      if (!CutHuffmanTables(segments.Huffman[i], &segments.Huffman[i], 1)) return false;
    }
  }
  return segments.QuantCount == kJpegQuantTables && segments.HuffmanCount == kJpegHuffmanTables;
}

bool JpegInstallTables(JPEG_DECODER& decoder, const JPEG_SEGMENTS& segments) {
  bool quantFound[kJpegQuantTables] = {};
  for (UINTN i = 0; i < segments.QuantCount; ++i) {
    ByteReader in(segments.Quant[i]);
    const UINT8 id = in.Read<UINT8>();
    const Bytes values = in.ReadBytes(kJpegBlockValues);
    if (!in.Ok() || id >= kJpegQuantTables || quantFound[id]) return false;
    quantFound[id] = true;
    for (UINTN v = 0; v < kJpegBlockValues; ++v) decoder.Quant[id][v] = values[v];
  }
  bool huffmanFound[kJpegHuffmanTables] = {};
  for (UINTN i = 0; i < segments.HuffmanCount; ++i) {
    ByteReader in(segments.Huffman[i]);
    const std::optional<UINTN> slot = HuffmanSlot(in.Read<UINT8>());
    if (!in.Ok() || !slot || huffmanFound[*slot]) return false;
    huffmanFound[*slot] = true;
    if (!JpegBuildHuffmanTriples(decoder.Huffman[*slot], in.Rest())) return false;
  }
  return segments.QuantCount == kJpegQuantTables && segments.HuffmanCount == kJpegHuffmanTables;
}

bool JpegBuildHuffmanTriples(JPEG_HUFFMAN_TABLE& table, Bytes dhtTable) {
  ByteReader in(dhtTable);
  const Bytes counts = in.ReadBytes(kCodeLengths);
  UINTN total = 0;
  for (UINT8 count : counts) total += count;
  const Bytes symbols = in.ReadBytes(total);
  if (!in.Ok() || total > kJpegMaxHuffmanCodes) return false;

  UINT32 code = 0;
  UINTN entry = 0;
  for (UINT16 length = 1; length <= kCodeLengths; ++length) {
    for (UINT8 i = 0; i < counts[length - 1]; ++i, ++code, ++entry) {
      if (code >= (1u << length)) return false;  // more codes than this length can hold
      table[entry] = {length, static_cast<UINT16>(code), symbols[entry]};
    }
    code <<= 1;
  }
  table[entry] = {kJpegTriplesEnd, 0, 0};
  return true;
}

std::optional<JPEG_FRAME> JpegReadFrame(Bytes frame) {
  ByteReader in(frame);
  in.Skip(1);  // precision: 8 in a baseline frame
  JPEG_FRAME result{};
  result.Height = JpegReadBigEndian16(in);
  result.Width = JpegReadBigEndian16(in);
  in.Skip(1);  // component count: three are read in any case
  for (UINT8& sampling : result.Sampling) {
    in.Skip(1);  // component id
    sampling = in.Read<UINT8>();
    in.Skip(1);  // quantisation table: luma and chroma are fixed
  }
  if (!in.Ok() || result.Width == 0 || result.Height == 0) return std::nullopt;
  return result;
}

bool JpegDecodeFrame(JPEG_DECODER& decoder, const JPEG_FRAME& frame, Bytes scan, UINT16 restartInterval) {
  for (INT16& prediction : decoder.Prediction) prediction = 0;
  decoder.Bits = {ByteReader(scan), 0, 8, false};

  if (frame.Sampling[1] != kSampling1x1 || frame.Sampling[2] != kSampling1x1) return true;
  switch (frame.Sampling[0]) {
    case kSampling1x1: return JpegDecodeScan(decoder, frame, 8, restartInterval);
    case kSampling2x2: return JpegDecodeScan(decoder, frame, 16, restartInterval);
    default: return true;
  }
}

UINT32 JpegYCbCrToRgb(INT32 y, INT32 cb, INT32 cr) {
  const INT32 luma = y * (1 << kFixedPointShift);
  const INT32 red = (luma + cr * 23400) >> kFixedPointShift;
  const INT32 green = (luma - cb * 5638 - cr * 11700) >> kFixedPointShift;
  const INT32 blue = (luma + ((cb * 5638) >> 3) + cb * 28190) >> kFixedPointShift;
  // Taken as 16 bits: negative is 0, and above 255 is 255.
  const auto channel = [](INT32 value) -> UINT32 {
    const UINT16 bits = static_cast<UINT16>(value);
    if (bits & 0x8000) return 0;
    return bits > 255 ? 255 : bits;
  };
  return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

void JpegIdct1D(INT16* values, UINTN stride) {
  const auto scale = [](INT64 sum, INT64 constant) { return (sum * constant) >> kFixedPointShift; };
  INT64 x[8];
  for (UINTN i = 0; i < 8; ++i) x[i] = values[i * stride];

  // Odd part.
  const INT64 e = scale(x[1] + x[3] + x[5] + x[7], kCos4);
  const INT64 f = scale(x[1] + x[3] + e, kSqrt2Cos6);
  const INT64 g = scale(x[3] + x[5], kCos4);
  const INT64 r = scale(x[1] + g + f, kHalfSec1);
  const INT64 e2 = scale(x[1] + x[3] - e, kSqrt2Cos2);
  const INT64 t = scale(x[1] + e2 - g, kHalfSec3);
  const INT64 e3 = scale(x[1] - g - e2, kHalfSec5);
  const INT64 d = scale(x[1] + g - f, kHalfSec7);
  // Even part.
  const INT64 a0 = scale(x[0], kCos4);
  const INT64 a4 = scale(x[4], kCos4);
  const INT64 l = a0 + a4;
  const INT64 h = a0 - a4;
  const INT64 m = scale(x[2] + x[6], kCos4);
  const INT64 o = scale(x[2] + m, kSqrt2Cos6);
  const INT64 b = scale(x[2] - m, kSqrt2Cos2);

  const INT64 out[8] = {l + o + r, h + b + t, h + e3 - b, l + d - o, l - o - d, h - b - e3, h + b - t, l + o - r};
  for (UINTN i = 0; i < 8; ++i) values[i * stride] = static_cast<INT16>(out[i] >> 1);
}

void JpegStoreBlockRgb(JPEG_DECODER& decoder, UINT32 x, UINT32 y, const UINT32* pixels) {
  constexpr UINTN kBytesPerPixel = 3;
  auto* output = static_cast<UINT8*>(decoder.Output);
  for (UINT32 row = 0; row < 8 && y + row < decoder.Rows; ++row) {
    for (UINT32 column = 0; column < 8 && x + column < decoder.Stride; ++column) {
      const UINT32 rgb = pixels[row * 8 + column];
      UINT8* pixel = output + (static_cast<UINTN>(y + row) * decoder.Stride + x + column) * kBytesPerPixel;
      pixel[0] = static_cast<UINT8>(rgb >> 16);
      pixel[1] = static_cast<UINT8>(rgb >> 8);
      pixel[2] = static_cast<UINT8>(rgb);
    }
  }
}
