#include "board/images/image_pack.h"

std::optional<ImagePack> ImagePack::Parse(Bytes bytes) {
  ByteReader in(bytes);
  const auto header = in.Read<IMAGE_PACK_HEADER>();
  if (!in.Ok() || header.Signature != kImagePackSignature || header.Version != kImagePackVersion) return std::nullopt;
  UINT32 previousId = 0;
  for (UINT16 index = 0; index < header.Count; ++index) {
    const auto entry = in.Read<IMAGE_PACK_ENTRY>();
    const bool inside = entry.Offset <= bytes.size() && entry.Size <= bytes.size() - entry.Offset;
    if (!in.Ok() || !inside || entry.Size == 0 || (index > 0 && entry.Id <= previousId)) return std::nullopt;
    previousId = entry.Id;
  }
  return ImagePack(bytes, header.Count);
}

IMAGE_PACK_ENTRY ImagePack::Entry(UINT16 index) const {
  ByteReader in(bytes_);
  in.Skip(sizeof(IMAGE_PACK_HEADER) + UINTN{index} * sizeof(IMAGE_PACK_ENTRY));
  return in.Read<IMAGE_PACK_ENTRY>();
}

// The entries are sorted, so a binary search finds the id.
Bytes ImagePack::Find(UINT16 id) const {
  UINT16 low = 0;
  UINT16 high = count_;
  while (low < high) {
    const UINT16 middle = static_cast<UINT16>(low + (high - low) / 2);
    const IMAGE_PACK_ENTRY entry = Entry(middle);
    if (entry.Id == id) return bytes_.subspan(entry.Offset, entry.Size);
    if (entry.Id < id)
      low = static_cast<UINT16>(middle + 1);
    else
      high = middle;
  }
  return {};
}
