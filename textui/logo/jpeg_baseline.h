// Baseline JPEG (ITU-T T.81: sequential DCT, Huffman coding, 8-bit quantisation tables) for the
// driver's own decoders. A decoder walks the file's segments in its own way into JPEG_SEGMENTS,
// then hands the rest to these routines: table checks and installation, the frame header, and
// the scan (Huffman, inverse DCT, colour), which delivers 8 x 8 blocks of pixels to the
// decoder's store routine. Each decoder owns its JPEG_DECODER, so two never share state.
//
// Images are three components, Y Cb Cr, with the chroma sampled 1 x 1 and the luma 1 x 1
// (4:4:4) or 2 x 2 (4:2:0), in one interleaved scan. Anything these routines cannot read in
// full is refused; a frame with any other sampling is accepted and left undrawn.
#pragma once

#include <optional>

#include "runtime/bytes.h"
#include "uefi/base.h"

// The markers and segment sizes that both JPEG front ends read (ITU-T T.81, annex B).
namespace JpegMarker {
constexpr UINT8 kMarkerPrefix = 0xFF;
constexpr UINT8 kStartOfImage = 0xD8;
constexpr UINT8 kEndOfImage = 0xD9;
constexpr UINT8 kBaselineFrame = 0xC0;
constexpr UINT8 kHuffmanTables = 0xC4;
constexpr UINT8 kQuantTables = 0xDB;
constexpr UINT8 kRestartInterval = 0xDD;
constexpr UINT8 kStartOfScan = 0xDA;
constexpr UINT8 kFirstRestart = 0xD0;
constexpr UINT8 kLastRestart = 0xD7;
constexpr UINT16 kSegmentLengthBytes = 2;
constexpr UINT8 kScanComponents = 3;
constexpr UINT16 kScanHeaderBytes = 1 + 2 * kScanComponents + 3;  // count, selectors, spectral range
constexpr UINT32 kDecodeUnit = 16;                                // the decoded area is padded to whole 16-pixel units
}  // namespace JpegMarker

constexpr UINTN kJpegBlockValues = 64;
constexpr UINTN kJpegQuantTables = 2;    // 0 luma, 1 chroma
constexpr UINTN kJpegHuffmanTables = 4;  // in JPEG_HUFFMAN_SLOT order
constexpr UINTN kJpegMaxHuffmanCodes = 256;
constexpr UINT16 kJpegTriplesEnd = 17;  // the length that ends a triple list

enum JPEG_HUFFMAN_SLOT : UINT8 { JpegDcLuma = 0, JpegDcChroma = 1, JpegAcLuma = 2, JpegAcChroma = 3 };

// One Huffman code; a table lists them in code order and ends with a length of kJpegTriplesEnd.
struct JPEG_HUFFMAN_TRIPLE {
  UINT16 Length;
  UINT16 Code;
  UINT16 Symbol;
};
using JPEG_HUFFMAN_TABLE = JPEG_HUFFMAN_TRIPLE[kJpegMaxHuffmanCodes + 1];

// What a segment walk found, as views into the file.
struct JPEG_SEGMENTS {
  Bytes Frame;                        // the SOF0 body, after its length
  Bytes Quant[kJpegQuantTables];      // from the id byte; one DQT segment may hold both
  UINTN QuantCount;                   // DQT segments first, tables after JpegSplitTables
  Bytes Huffman[kJpegHuffmanTables];  // from the class/id byte; one DHT segment may hold all
  UINTN HuffmanCount;                 // DHT segments first, tables after JpegSplitTables
  Bytes Scan;                         // the entropy-coded data, to the end of the file
  UINT16 RestartInterval;             // MCUs between restart markers; 0 for none
};

struct JPEG_FRAME {
  UINT32 Width;
  UINT32 Height;
  UINT8 Sampling[3];  // per component: horizontal factor in the high nibble, vertical in the low
};

struct JPEG_DECODER;
// Stores one 8 x 8 block of 0x00RRGGBB pixels, row by row, with its top-left corner at (x, y);
// it clips the block to the decoder's output.
using JPEG_STORE_BLOCK = void (*)(JPEG_DECODER& decoder, UINT32 x, UINT32 y, const UINT32* pixels);

struct JPEG_BIT_READER {
  ByteReader In{Bytes{}};
  UINT8 Byte;
  UINT8 BitsUsed;  // 8: take a new byte
  bool Failed;     // the data ended or a code matched nothing
};

struct JPEG_DECODER {
  UINT8 Quant[kJpegQuantTables][kJpegBlockValues];  // zig-zag order
  JPEG_HUFFMAN_TABLE Huffman[kJpegHuffmanTables];
  INT16 Prediction[3];  // DC of the last block of Y, Cb and Cr
  INT16 Luma[4][kJpegBlockValues];
  INT16 Cb[kJpegBlockValues];
  INT16 Cr[kJpegBlockValues];
  JPEG_BIT_READER Bits;
  // The output, set by the decoder that owns this state and read by its store routine.
  void* Output;
  UINT32 Stride;  // pixels per output row
  UINT32 Rows;
  JPEG_STORE_BLOCK StoreBlock;
};

// JPEG stores its numbers most significant byte first.
UINT16 JpegReadBigEndian16(ByteReader& in);

// Cuts a single DQT segment into its two tables and a single DHT segment into its four; from
// several segments, takes the first table of each. False unless that gives exactly two
// quantisation and four Huffman tables, each whole within its segment.
bool JpegSplitTables(JPEG_SEGMENTS& segments);

// Quantisation tables by id (0 luma, 1 chroma; a 16-bit table is neither), Huffman tables by
// class and id (0x00 DC luma, 0x01 DC chroma, 0x10 AC luma, 0x11 AC chroma). False unless every
// table found its place and every code table is sound.
bool JpegInstallTables(JPEG_DECODER& decoder, const JPEG_SEGMENTS& segments);

// The 16 code counts and the symbols of a DHT table, after its class/id byte. False when the
// counts do not fit the table, list more than 256 codes, or overflow the code space.
bool JpegBuildHuffmanTriples(JPEG_HUFFMAN_TABLE& table, Bytes dhtTable);

// Size and sampling from an SOF0 body; nothing for a frame without area or three components.
std::optional<JPEG_FRAME> JpegReadFrame(Bytes frame);

// Decodes the scan of an installed image into the decoder's output, from fresh predictions and
// bit reader. True also for a frame whose sampling is not decoded (the output is untouched);
// false when the data is refused.
bool JpegDecodeFrame(JPEG_DECODER& decoder, const JPEG_FRAME& frame, Bytes scan, UINT16 restartInterval);

// A store routine for 24-bit output: 3 bytes per pixel, red first, Stride pixels per row; the
// block is clipped to Stride columns and Rows rows.
void JpegStoreBlockRgb(JPEG_DECODER& decoder, UINT32 x, UINT32 y, const UINT32* pixels);

// 0x00RRGGBB from luma and centred chroma, in 14-bit fixed point.
UINT32 JpegYCbCrToRgb(INT32 y, INT32 cb, INT32 cr);

// An 8-point inverse DCT in place on values[0], values[stride], ... values[7 x stride]; the
// output is halved, so a row pass and a column pass give the 2-D transform.
void JpegIdct1D(INT16* values, UINTN stride);
