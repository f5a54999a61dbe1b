#include "gui/toolkit/image_cache.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/startup/platform_services.h"
#include "core/support/pool.h"
#include "gui/toolkit/file_access.h"
#include "gui/toolkit/image_decoder.h"
#include "gui/toolkit/image_resource.h"
#include "runtime/efi_globals.h"

namespace {

constexpr const char* kPlaceholderName = "file://invalid.png";
constexpr UINTN kBytesPerPixel = 4;

CImageCache* gImageCache = nullptr;

bool InBand(UINT16 id, UINT16 first) { return id >= first && id < first + kIndexedImageBandLength; }

// Enters a bitmap that was just made under key, or hands back the placeholder for none.
template <typename Table, typename Key>
const SkBitmap* Enter(Table& table, Key&& key, SkBitmap* bitmap, const SkBitmap* placeholder) {
  if (!bitmap) return placeholder;
  table.emplace(std::forward<Key>(key), bitmap);
  return bitmap;
}

}  // namespace

UINTN CImageCache::GUID_HASH::operator()(const EFI_GUID& guid) const {
  UINT64 halves[2];
  static_assert(sizeof(halves) == sizeof(EFI_GUID));
  std::memcpy(halves, &guid, sizeof(halves));
  return static_cast<UINTN>(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull));
}

CImageCache::CImageCache() : placeholder_(DecodeFile(kPlaceholderName)) {}

CImageCache::~CImageCache() {
  for (auto& entry : byName_) delete entry.second;
  for (auto& entry : byId_) delete entry.second;
  for (auto& entry : byGuid_) delete entry.second;
  delete placeholder_;
}

const SkBitmap* CImageCache::GetByFileName(const char* name) {
  if (!name) return placeholder_;
  UINTN length = 0;
  while (length <= kImageNameMaxLength && name[length] != '\0') ++length;
  if (length > kImageNameMaxLength) return placeholder_;
  std::string key(name, length);
  if (auto found = byName_.find(key); found != byName_.end()) return found->second;
  return Enter(byName_, std::move(key), DecodeFile(name), placeholder_);
}

const SkBitmap* CImageCache::GetByResource(const EFI_GUID* guid, UINT16 id) {
  if (id != 0) {
    if (auto found = byId_.find(id); found != byId_.end()) return found->second;
    return Enter(byId_, static_cast<UINT32>(id), LoadFromImageResource(guid, id), placeholder_);
  }
  if (!guid) return placeholder_;
  if (auto found = byGuid_.find(*guid); found != byGuid_.end()) return found->second;
  return Enter(byGuid_, *guid, LoadFromFirmwareVolume(*guid), placeholder_);
}

const SkBitmap* CImageCache::GetFromPixels(const void* pixels, UINTN length, INT32 width, INT32 height,
                                           const EFI_GUID& key) {
  if (!pixels || length == 0 || width <= 0 || height <= 0) return placeholder_;
  if (static_cast<UINT64>(width) * static_cast<UINT64>(height) > kImageMaxPixels) return placeholder_;
  auto* bitmap = new (std::nothrow) SkBitmap;
  if (!bitmap || !bitmap->tryAllocPixels(SkImageInfo::MakeN32Premul(width, height))) {
    delete bitmap;
    return placeholder_;
  }
  // The copy stops at the bitmap's end, whatever length says; the rest stays transparent.
  const UINTN capacity = static_cast<UINTN>(width) * static_cast<UINTN>(height) * kBytesPerPixel;
  bitmap->eraseColor(0);
  std::memcpy(bitmap->getPixels(), pixels, length < capacity ? length : capacity);
  // Views may still show the key's bitmap: it takes the new pixels and stays the same object.
  if (auto found = byGuid_.find(key); found != byGuid_.end()) {
    found->second->swap(*bitmap);
    delete bitmap;
    return found->second;
  } else {
    byGuid_.emplace(key, bitmap);
  }
  return bitmap;
}

SkBitmap* CImageCache::DecodeBytes(Bytes image) {
  CImageDecoder* decoder = ImageDecoderFactory(image);
  if (!decoder) return nullptr;
  auto* bitmap = new (std::nothrow) SkBitmap;
  if (bitmap && !decoder->OnDecode(image, *bitmap)) {
    delete bitmap;
    bitmap = nullptr;
  }
  delete decoder;
  return bitmap;
}

SkBitmap* CImageCache::DecodeFile(const char* name) {
  FILE_ACCESS_STREAM* stream = FileOpenForRead(name);
  if (!stream) return nullptr;
  SkBitmap* bitmap = nullptr;
  const UINTN size = stream->Size;
  if (size != 0 && size <= kImageMaxFileBytes) {
    PoolPtr<UINT8> data(static_cast<UINT8*>(PoolAlloc(size)));
    // A read counts only when it delivered the whole file.
    if (data && FileRead(stream, data.Get(), size) == size) bitmap = DecodeBytes(Bytes(data.Get(), size));
  }
  FileClose(stream);
  return bitmap;
}

SkBitmap* CImageCache::LoadFromFirmwareVolume(const EFI_GUID& guid) {
  void* data = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(ReadFvRawSectionFromAnyVolume(&guid, &data, &size))) return nullptr;
  PoolPtr<UINT8> owned(static_cast<UINT8*>(data));
  if (!data || size == 0) return nullptr;
  return DecodeBytes(Bytes(owned.Get(), size));
}

SkBitmap* CImageCache::LoadFromImageResource(const EFI_GUID* guid, UINT16 id) {
  IMAGE_RESOURCE_PROTOCOL* protocol = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&IMAGE_RESOURCE_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&protocol))) ||
      !protocol)
    return nullptr;
  void* data = nullptr;
  UINTN size = 0;
  EFI_STATUS status = EFI_NOT_FOUND;
  if (InBand(id, kIndexedImageBand1First) || InBand(id, kIndexedImageBand2First)) {
    const UINT16 first = InBand(id, kIndexedImageBand1First) ? kIndexedImageBand1First : kIndexedImageBand2First;
    if (protocol->GetIndexedImage)
      status = protocol->GetIndexedImage(guid, id, kImageResourceGroup, id - first, &data, &size);
  } else if (protocol->GetImage) {
    status = protocol->GetImage(guid, id, &data, &size);
  }
  if (EFI_ERROR(status) || !data || size == 0) return nullptr;
  return DecodeBytes(Bytes(static_cast<const UINT8*>(data), size));
}

CImageCache* GetImageCache() {
  if (!gImageCache) gImageCache = new (std::nothrow) CImageCache;
  return gImageCache;
}

void DestroyImageCache() {
  delete gImageCache;
  gImageCache = nullptr;
}
