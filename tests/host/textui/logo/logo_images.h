// The test images beside this file (see images/README.md), ImageMagick's decode of each, and
// the comparison of a decoded logo with it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "uefi/protocol/graphics_output.h"

inline std::vector<UINT8> ReadLogoImage(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "images" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary PPM with 8-bit samples.
struct REFERENCE_IMAGE {
  UINTN Width = 0;
  UINTN Height = 0;
  std::vector<UINT8> Rgb;
};

inline REFERENCE_IMAGE ReadReference(const std::string& name) {
  const std::vector<UINT8> file = ReadLogoImage(name);
  const std::string text(file.begin(), file.end());
  REFERENCE_IMAGE image;
  UINTN position = 0;
  const auto nextNumber = [&]() -> UINTN {
    while (position < text.size() && !std::isdigit(static_cast<unsigned char>(text[position]))) ++position;
    UINTN value = 0;
    while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
      value = value * 10 + static_cast<UINTN>(text[position++] - '0');
    }
    return value;
  };
  EXPECT_EQ(text.substr(0, 2), "P6") << name;
  position = 2;
  image.Width = nextNumber();
  image.Height = nextNumber();
  EXPECT_EQ(nextNumber(), 255u) << name;
  ++position;  // the one white-space byte before the samples
  image.Rgb.assign(file.begin() + static_cast<std::ptrdiff_t>(position), file.end());
  EXPECT_EQ(image.Rgb.size(), image.Width * image.Height * 3) << name;
  return image;
}

struct PIXEL_DIFFERENCE {
  int Largest = 0;  // over every channel of every pixel
  double Mean = 0;
};

// Compares width x height pixels of a logo whose rows are stride pixels apart.
inline PIXEL_DIFFERENCE CompareWithReference(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, UINTN stride,
                                             const REFERENCE_IMAGE& reference) {
  PIXEL_DIFFERENCE difference;
  double total = 0;
  for (UINTN y = 0; y < reference.Height; ++y) {
    for (UINTN x = 0; x < reference.Width; ++x) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel = pixels[y * stride + x];
      const UINT8* rgb = &reference.Rgb[(y * reference.Width + x) * 3];
      for (const int channel : {pixel.Red - rgb[0], pixel.Green - rgb[1], pixel.Blue - rgb[2]}) {
        difference.Largest = std::max(difference.Largest, std::abs(channel));
        total += std::abs(channel);
      }
    }
  }
  difference.Mean = total / static_cast<double>(reference.Width * reference.Height * 3);
  return difference;
}

// Little-endian fields patched into a file.
inline void Put16(std::vector<UINT8>& file, UINTN offset, UINT16 value) {
  file[offset] = static_cast<UINT8>(value);
  file[offset + 1] = static_cast<UINT8>(value >> 8);
}
inline void Put32(std::vector<UINT8>& file, UINTN offset, UINT32 value) {
  Put16(file, offset, static_cast<UINT16>(value));
  Put16(file, offset + 2, static_cast<UINT16>(value >> 16));
}
