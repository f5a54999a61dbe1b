#include "textui/logo/jpeg_logo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/support/pool.h"
#include "tests/host/textui/logo/logo_images.h"
#include "tests/platform/platform.h"

namespace {

struct DECODED_JPEG {
  EFI_STATUS Status;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Blt = nullptr;
  UINTN BltSize = 0;
  UINTN Height = 0;
  UINTN Width = 0;
  UINT32 ImageWidth = 0;
};

DECODED_JPEG Decode(const std::vector<UINT8>& file, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer = nullptr,
                    UINTN bufferSize = 0) {
  DECODED_JPEG result{};
  result.Blt = buffer;
  result.BltSize = bufferSize;
  result.Status = ConvertJpegToBlt(file.data(), file.size(), &result.Blt, &result.BltSize, &result.Height,
                                   &result.ImageWidth, &result.Width);
  return result;
}

// A JPEG file as its segments, from the one after the start of image to the start of scan, and
// the entropy-coded data after them (with the end of image).
struct JPEG_SEGMENT {
  UINT8 Code;
  std::vector<UINT8> Body;
};
struct JPEG_PARTS {
  std::vector<JPEG_SEGMENT> Segments;
  std::vector<UINT8> Scan;

  JPEG_SEGMENT& First(UINT8 code) {
    for (JPEG_SEGMENT& segment : Segments) {
      if (segment.Code == code) return segment;
    }
    ADD_FAILURE() << "no segment " << int{code};
    return Segments.front();
  }
};

constexpr UINT8 kSof0 = 0xC0;
constexpr UINT8 kDht = 0xC4;
constexpr UINT8 kDqt = 0xDB;
constexpr UINT8 kSos = 0xDA;

JPEG_PARTS SplitJpeg(const std::vector<UINT8>& file) {
  JPEG_PARTS parts;
  for (UINTN at = 2; at + 4 <= file.size();) {
    const UINTN length = static_cast<UINTN>(file[at + 2]) << 8 | file[at + 3];
    const auto body = file.begin() + static_cast<std::ptrdiff_t>(at + 4);
    parts.Segments.push_back({file[at + 1], {body, body + static_cast<std::ptrdiff_t>(length - 2)}});
    at += 2 + length;
    if (parts.Segments.back().Code == kSos) {
      parts.Scan.assign(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
      break;
    }
  }
  return parts;
}

std::vector<UINT8> JoinJpeg(const JPEG_PARTS& parts) {
  std::vector<UINT8> file = {0xFF, 0xD8};
  for (const JPEG_SEGMENT& segment : parts.Segments) {
    const UINTN length = segment.Body.size() + 2;
    file.insert(file.end(), {0xFF, segment.Code, static_cast<UINT8>(length >> 8), static_cast<UINT8>(length)});
    file.insert(file.end(), segment.Body.begin(), segment.Body.end());
  }
  file.insert(file.end(), parts.Scan.begin(), parts.Scan.end());
  return file;
}

// The same file with all quantisation tables in one DQT segment and all Huffman tables in one
// DHT segment, where the first of each kind was.
std::vector<UINT8> MergeTables(const std::vector<UINT8>& file) {
  JPEG_PARTS parts = SplitJpeg(file);
  std::vector<JPEG_SEGMENT> merged;
  JPEG_SEGMENT* quant = nullptr;
  JPEG_SEGMENT* huffman = nullptr;
  merged.reserve(parts.Segments.size());
  for (const JPEG_SEGMENT& segment : parts.Segments) {
    JPEG_SEGMENT** into = segment.Code == kDqt ? &quant : segment.Code == kDht ? &huffman : nullptr;
    if (into && *into) {
      (*into)->Body.insert((*into)->Body.end(), segment.Body.begin(), segment.Body.end());
      continue;
    }
    merged.push_back(segment);
    if (into) *into = &merged.back();
  }
  parts.Segments = merged;
  return JoinJpeg(parts);
}

// An 8 x 8 picture in 4:4:4 made by hand: every quantisation value 1; each DC table has the one
// code 0 (a difference of 0); each AC table the codes 00 (end of block), 01 (sixteen zeros) and
// 10 (one coefficient of size 1). scan is the entropy-coded data.
std::vector<UINT8> HandmadeJpeg(const std::vector<UINT8>& scan) {
  JPEG_PARTS parts;
  for (UINT8 id = 0; id < 2; ++id) {
    JPEG_SEGMENT quant{kDqt, {id}};
    quant.Body.resize(65, 1);
    parts.Segments.push_back(quant);
  }
  parts.Segments.push_back({kSof0, {8, 0, 8, 0, 8, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1}});
  for (const UINT8 id : {0x00, 0x01, 0x10, 0x11}) {
    JPEG_SEGMENT table{kDht, {id}};
    const bool ac = id & 0x10;
    std::vector<UINT8> counts(16, 0);
    counts[ac ? 1 : 0] = ac ? 3 : 1;
    table.Body.insert(table.Body.end(), counts.begin(), counts.end());
    const std::vector<UINT8> symbols = ac ? std::vector<UINT8>{0x00, 0xF0, 0x01} : std::vector<UINT8>{0x00};
    table.Body.insert(table.Body.end(), symbols.begin(), symbols.end());
    parts.Segments.push_back(table);
  }
  parts.Segments.push_back({kSos, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}});
  parts.Scan = scan;
  parts.Scan.insert(parts.Scan.end(), {0xFF, 0xD9});
  return JoinJpeg(parts);
}

// An application segment whose length, 1, is less than the length field itself.
std::vector<UINT8> SegmentLengthOne(std::vector<UINT8> file) {
  file.insert(file.begin() + 2, {0xFF, 0xE1, 0x00, 0x01});
  return file;
}

// Three components of bits 0 00: a DC difference of 0 and the end of the block, then 1s to the
// end of the byte.
const std::vector<UINT8> kGreyScan = {0x00, 0x7F};

// How far a pixel may be from ImageMagick's decode, per channel. Ours rounds down at every step
// of its inverse DCT and takes a little more red from Cr; a fault in the tables, the order of
// the coefficients, the predictions or the chroma sampling is off by far more.
constexpr int kLargestDifference = 20;
constexpr double kMeanDifference = 2.5;

TEST(ConvertJpegToBlt, DecodesCjpegFilesCloseToImageMagick) {
  Platform platform;
  struct EXPECTED {
    const char* Name;
    UINTN BltSize;
  };
  const EXPECTED files[] = {
      {"yuv444", 100 * 50 * 4},         // with optimised Huffman tables
      {"yuv420", 100 * 50 * 4},         // decoded as 112 x 64, then cropped
      {"restart", 100 * 50 * 4},        // a restart marker every three units
      {"yuv420_128x64", 128 * 64 * 4},  // whole units: the padded buffer as it is
  };
  for (const EXPECTED& expected : files) {
    SCOPED_TRACE(expected.Name);
    const UINT64 mark = platform.Memory().Mark();
    const DECODED_JPEG jpeg = Decode(ReadLogoImage(std::string(expected.Name) + ".jpg"));
    ASSERT_EQ(jpeg.Status, EFI_SUCCESS);
    const REFERENCE_IMAGE reference = ReadReference(std::string(expected.Name) + ".ppm");
    EXPECT_EQ(jpeg.Width, reference.Width);
    EXPECT_EQ(jpeg.ImageWidth, reference.Width);
    EXPECT_EQ(jpeg.Height, reference.Height);
    EXPECT_EQ(jpeg.BltSize, expected.BltSize);
    const PIXEL_DIFFERENCE difference = CompareWithReference(jpeg.Blt, jpeg.Width, reference);
    EXPECT_LE(difference.Largest, kLargestDifference);
    EXPECT_LE(difference.Mean, kMeanDifference);
    FreePool(jpeg.Blt);
    EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
  }
}

TEST(ConvertJpegToBlt, CropsInTheCallersBufferOrAsksForTheWholeUnits) {
  Platform platform;
  const std::vector<UINT8> file = ReadLogoImage("yuv420.jpg");
  const UINTN padded = 112 * 64 * 4;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> buffer(112 * 64);
  const DECODED_JPEG tooSmall = Decode(file, buffer.data(), 100 * 50 * 4);
  EXPECT_EQ(tooSmall.Status, EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(tooSmall.BltSize, padded);
  EXPECT_EQ(tooSmall.Width, 112u);
  EXPECT_EQ(tooSmall.Height, 50u);
  EXPECT_EQ(tooSmall.ImageWidth, 100u);

  const UINT64 mark = platform.Memory().Mark();
  const DECODED_JPEG jpeg = Decode(file, buffer.data(), padded);
  ASSERT_EQ(jpeg.Status, EFI_SUCCESS);
  EXPECT_EQ(jpeg.Blt, buffer.data());
  EXPECT_EQ(jpeg.Width, 100u);
  EXPECT_EQ(jpeg.BltSize, 100u * 50 * 4);
  EXPECT_EQ(platform.Memory().LiveBlocks(mark).size(), 0u);
  EXPECT_LE(CompareWithReference(jpeg.Blt, 100, ReadReference("yuv420.ppm")).Mean, kMeanDifference);
}

TEST(ConvertJpegToBlt, ReadsTablesFromOneSegmentAsFromMany) {
  Platform platform;
  const std::vector<UINT8> file = ReadLogoImage("yuv444.jpg");
  const std::vector<UINT8> merged = MergeTables(file);
  ASSERT_EQ(merged.size(), file.size() - 4 * 4) << "four segment headers fewer";
  const DECODED_JPEG separate = Decode(file);
  const DECODED_JPEG together = Decode(merged);
  ASSERT_EQ(separate.Status, EFI_SUCCESS);
  ASSERT_EQ(together.Status, EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(separate.Blt, together.Blt, separate.BltSize), 0);
  FreePool(separate.Blt);
  FreePool(together.Blt);
}

TEST(ConvertJpegToBlt, LeavesOtherSamplingBlack) {
  Platform platform;
  const DECODED_JPEG jpeg = Decode(ReadLogoImage("yuv422.jpg"));  // luma sampled 2 x 1
  ASSERT_EQ(jpeg.Status, EFI_SUCCESS);
  EXPECT_EQ(jpeg.Width, 100u);
  EXPECT_EQ(jpeg.Height, 50u);
  const auto* bytes = reinterpret_cast<const UINT8*>(jpeg.Blt);
  EXPECT_EQ(std::count(bytes, bytes + jpeg.BltSize, 0), static_cast<std::ptrdiff_t>(jpeg.BltSize));
  FreePool(jpeg.Blt);
}

TEST(ConvertJpegToBlt, DecodesAHandmadeBlock) {
  Platform platform;
  const DECODED_JPEG jpeg = Decode(HandmadeJpeg(kGreyScan));
  ASSERT_EQ(jpeg.Status, EFI_SUCCESS);
  ASSERT_EQ(jpeg.BltSize, 8u * 8 * 4);
  for (UINTN i = 0; i < 64; ++i) {
    EXPECT_EQ(jpeg.Blt[i].Red, 128);
    EXPECT_EQ(jpeg.Blt[i].Green, 128);
    EXPECT_EQ(jpeg.Blt[i].Blue, 128);
  }
  FreePool(jpeg.Blt);
}

TEST(ConvertJpegToBlt, RefusesWhatItCannotReadInFullAndKeepsNothing) {
  Platform platform;
  const std::vector<UINT8> yuv420 = ReadLogoImage("yuv420.jpg");
  const std::vector<UINT8> scanCutShort(yuv420.begin(), yuv420.end() - 400);
  const auto change = [&](const std::function<void(JPEG_PARTS&)>& edit) {
    JPEG_PARTS parts = SplitJpeg(yuv420);
    edit(parts);
    return JoinJpeg(parts);
  };
  struct HOSTILE_CASE {
    const char* Name;
    std::vector<UINT8> File;
  };
  const HOSTILE_CASE cases[] = {
      {"empty", {}},
      {"no start of image", std::vector<UINT8>(yuv420.begin() + 2, yuv420.end())},
      {"headers cut short", std::vector<UINT8>(yuv420.begin(), yuv420.begin() + 200)},
      {"scan cut short", scanCutShort},
      {"progressive", ReadLogoImage("progressive.jpg")},
      {"one component", ReadLogoImage("gray.jpg")},
      {"extended frame", change([](JPEG_PARTS& p) { p.First(kSof0).Code = 0xC1; })},
      {"segment length below its own", SegmentLengthOne(yuv420)},
      {"end of image before the scan", change([](JPEG_PARTS& p) { p.First(kSos).Code = 0xD9; })},
      {"scan of one component", change([](JPEG_PARTS& p) { p.First(kSos).Body[0] = 1; })},
      {"a fifth Huffman table", change([](JPEG_PARTS& p) { p.Segments.insert(p.Segments.begin(), p.First(kDht)); })},
      {"a third quantisation table",
       change([](JPEG_PARTS& p) { p.Segments.insert(p.Segments.begin(), p.First(kDqt)); })},
      {"a Huffman table twice", change([](JPEG_PARTS& p) { p.First(kDht).Body[0] = 0x11; })},
      {"16-bit quantisation", change([](JPEG_PARTS& p) { p.First(kDqt).Body[0] = 0x10; })},
      {"codes past their segment", change([](JPEG_PARTS& p) { p.First(kDht).Body[16] += 1; })},
      // Three codes of one bit, and as many fewer of three bits: the counts still fit.
      {"codes past the code space", change([](JPEG_PARTS& p) {
         std::vector<UINT8>& counts = p.First(kDht).Body;
         ASSERT_GE(counts[3], 3);
         counts[1] += 3;
         counts[3] -= 3;
       })},
      {"frame without rows", change([](JPEG_PARTS& p) { p.First(kSof0).Body[1] = p.First(kSof0).Body[2] = 0; })},
      {"2^30 padded pixels", change([](JPEG_PARTS& p) {
         std::vector<UINT8>& frame = p.First(kSof0).Body;
         frame[1] = 0x40;  // 16384 rows
         frame[2] = 0x00;
         frame[3] = frame[4] = 0xFF;  // 65535 columns, 65536 when padded
       })},
      {"frame header cut short", change([](JPEG_PARTS& p) { p.First(kSof0).Body.resize(12); })},
      {"no scan data", HandmadeJpeg({})},
      {"a run past the block", HandmadeJpeg({0x2A, 0xFF, 0x00})},  // 0, then 01 four times
      {"a code in no table", HandmadeJpeg({0xFF, 0x00, 0xFF, 0x00})},
  };
  for (const HOSTILE_CASE& hostile : cases) {
    SCOPED_TRACE(hostile.Name);
    const UINT64 mark = platform.Memory().Mark();
    const DECODED_JPEG jpeg = Decode(hostile.File);
    EXPECT_EQ(jpeg.Status, EFI_UNSUPPORTED);
    EXPECT_EQ(jpeg.Blt, nullptr);
    EXPECT_EQ(platform.Memory().DescribeLive(mark), "");
  }
  // A refused decode leaves the caller's buffer to the caller.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> buffer(112 * 64);
  const DECODED_JPEG jpeg = Decode(scanCutShort, buffer.data(), buffer.size() * 4);
  EXPECT_EQ(jpeg.Status, EFI_UNSUPPORTED);
  EXPECT_EQ(jpeg.Blt, buffer.data());
}

TEST(ConvertJpegToBlt, SaysWhenThePoolHasNoRoom) {
  Platform platform;
  const UINT64 mark = platform.Memory().Mark();
  platform.Memory().FailNth(1);
  const DECODED_JPEG jpeg = Decode(ReadLogoImage("yuv420.jpg"));
  EXPECT_EQ(jpeg.Status, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(jpeg.Blt, nullptr);
  EXPECT_EQ(platform.Memory().LiveBlocks(mark).size(), 0u);
}

}  // namespace
