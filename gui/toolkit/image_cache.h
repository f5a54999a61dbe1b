// The front end's decoded images, each decoded once and shared: files by name, firmware-volume
// files by GUID, image-resource images by id, and pixel buffers by a 16-byte key. What cannot
// be had gives the placeholder image ("file://invalid.png"), which is null when that cannot be
// decoded either; callers draw nothing for a null bitmap. The cache owns every bitmap it hands
// out and keeps them until it is destroyed.
#pragma once

#include <string>
#include <unordered_map>

#include "SkBitmap.h"
#include "runtime/bytes.h"
#include "uefi/base.h"

// Image files are read whole; larger ones are refused.
constexpr UINT32 kImageMaxFileBytes = 16 * 1024 * 1024;

class CImageCache {
 public:
  CImageCache();
  ~CImageCache();
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;

  const SkBitmap* GetByFileName(const char* name);
  // id 0: the firmware-volume file guid; else the image-resource image id of guid's file (the
  // entry is shared by every guid with that id).
  const SkBitmap* GetByResource(const EFI_GUID* guid, UINT16 id);
  // A copy of length bytes of 32-bit pixels into a new width x height bitmap, stored under
  // key; it replaces and frees the bitmap that key had.
  const SkBitmap* GetFromPixels(const void* pixels, UINTN length, INT32 width, INT32 height, const EFI_GUID& key);

  const SkBitmap* Placeholder() const { return placeholder_; }

  // A new bitmap decoded from the named file, or null.
  static SkBitmap* DecodeFile(const char* name);
  static SkBitmap* DecodeBytes(Bytes image);
  static SkBitmap* LoadFromFirmwareVolume(const EFI_GUID& guid);
  static SkBitmap* LoadFromImageResource(const EFI_GUID* guid, UINT16 id);

 private:
  struct GUID_HASH {
    UINTN operator()(const EFI_GUID& guid) const;
  };

  SkBitmap* placeholder_ = nullptr;
  std::unordered_map<std::string, SkBitmap*> byName_;
  std::unordered_map<UINT32, SkBitmap*> byId_;
  std::unordered_map<EFI_GUID, SkBitmap*, GUID_HASH> byGuid_;
};

// The cache of the front end, made on first use.
CImageCache* GetImageCache();
// Frees the cache and every bitmap in it (the front end's end).
void DestroyImageCache();

// The maximum length of a cached file name, without its terminator.
constexpr UINTN kImageNameMaxLength = 255;
