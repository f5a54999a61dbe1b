// A logo comes from a firmware volume that a flash update can replace: whatever its bytes, the
// JPEG decoder must answer without reading outside them, and keep no memory when it refuses.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <vector>

#include "core/support/pool.h"
#include "tests/platform/platform.h"
#include "textui/logo/jpeg_logo.h"

namespace {

// Larger logos are only sized, not decoded, so that a run stays fast.
constexpr UINTN kBufferPixels = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform platform;
  static std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> buffer(kBufferPixels);
  // A copy of exactly the input, so that any read past it is seen by the address sanitizer.
  const std::vector<UINT8> jpeg(data, data + size);
  const UINT64 mark = platform.Memory().Mark();

  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* blt = buffer.data();
  UINTN bltSize = buffer.size() * sizeof(buffer[0]);
  UINTN height = 0;
  UINTN width = 0;
  UINT32 imageWidth = 0;
  if (ConvertJpegToBlt(jpeg.data(), jpeg.size(), &blt, &bltSize, &height, &imageWidth, &width) == EFI_SUCCESS) {
    // Fits the buffer: decode once more into a block of the decoder's own.
    blt = nullptr;
    if (ConvertJpegToBlt(jpeg.data(), jpeg.size(), &blt, &bltSize, &height, &imageWidth, &width) == EFI_SUCCESS)
      FreePool(blt);
  }
  if (!platform.Memory().LiveBlocks(mark).empty()) std::abort();
  return 0;
}
