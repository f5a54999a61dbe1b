// An image can come from a file on a stick or a firmware volume: whatever its bytes, the decoder
// that the factory picks must answer without reading outside them and keep no memory when it
// refuses.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "gui/toolkit/image_decoder.h"
#include "tests/platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform platform;
  // A copy of exactly the input, so that any read past it is seen by the address sanitizer.
  const std::vector<UINT8> image(data, data + size);
  const UINT64 mark = platform.Memory().Mark();
  {
    std::unique_ptr<CImageDecoder> decoder(ImageDecoderFactory(image));
    if (!decoder) std::abort();
    SkBitmap bitmap;
    if (decoder->OnDecode(image, bitmap) && (bitmap.width() <= 0 || !bitmap.getPixels())) std::abort();
    if (!decoder->OnDecode(image, bitmap) && !bitmap.isNull()) std::abort();
  }
  if (!platform.Memory().LiveBlocks(mark).empty()) std::abort();
  return 0;
}
