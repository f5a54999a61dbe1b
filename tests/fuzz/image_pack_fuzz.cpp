// The board's image packs come from firmware files, which a flash update can replace: whatever
// their bytes, the pack reader accepts only packs whose every image lies inside them.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <vector>

#include "board/images/image_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so that any read past it is seen by the address sanitizer.
  const std::vector<UINT8> bytes(data, data + size);
  const auto pack = ImagePack::Parse(bytes);
  if (!pack) return 0;
  UINTN found = 0;
  for (UINT32 id = 0; id <= 0xFFFF; ++id) {
    const Bytes image = pack->Find(static_cast<UINT16>(id));
    if (image.empty()) continue;
    if (image.data() < bytes.data() || image.data() + image.size() > bytes.data() + bytes.size()) abort();
    ++found;
  }
  if (found != pack->Count()) abort();  // ids rise strictly, so every entry is found by its id
  return 0;
}
