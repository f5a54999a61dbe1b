// The pack of images that the build writes into a firmware file (tools/images.py): a header,
// one entry per image sorted by id, then the encoded images, each where its entry points.
#pragma once

#include <optional>

#include "runtime/bytes.h"
#include "uefi/base.h"

constexpr UINT32 kImagePackSignature = 0x4B504956;  // "VIPK"
constexpr UINT16 kImagePackVersion = 1;

struct IMAGE_PACK_HEADER {
  UINT32 Signature;
  UINT16 Version;
  UINT16 Count;
};
static_assert(sizeof(IMAGE_PACK_HEADER) == 8);

struct IMAGE_PACK_ENTRY {
  UINT16 Id;
  UINT16 Reserved;
  UINT32 Offset;  // from the start of the pack
  UINT32 Size;
};
static_assert(offsetof(IMAGE_PACK_ENTRY, Offset) == 4);
static_assert(sizeof(IMAGE_PACK_ENTRY) == 12);

// A pack that passed every check: its entries lie in it, are sorted by strictly rising id,
// and each image lies inside the pack.
class ImagePack {
 public:
  static std::optional<ImagePack> Parse(Bytes bytes);

  // The encoded image with this id; empty when the pack has none.
  Bytes Find(UINT16 id) const;
  UINT16 Count() const { return count_; }

 private:
  ImagePack(Bytes bytes, UINT16 count) : bytes_(bytes), count_(count) {}
  IMAGE_PACK_ENTRY Entry(UINT16 index) const;

  Bytes bytes_;
  UINT16 count_;
};
