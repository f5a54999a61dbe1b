// The build's own artwork for widget tests: the board's image-resource protocol over a volume
// that holds the image file, and a way to tell which picture a view shows.
#pragma once

#include <cstdio>
#include <vector>

#include "board/images/image_resource.h"
#include "gui/toolkit/control.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/image_resource.h"
#include "gui/toolkit/view_element.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

inline std::vector<UINT8> ArtworkVolume() {
  std::vector<UINT8> bytes;
  FILE* file = fopen(VEMO_IMAGE_VOLUME, "rb");
  if (file == nullptr) return bytes;
  UINT8 chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof(chunk), file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(file);
  return bytes;
}

// Installs the artwork on the platform; ends the session while the platform still lives.
struct Artwork {
  IMAGE_RESOURCE_PROTOCOL* protocol = nullptr;
  explicit Artwork(Platform& platform) {
    EFI_HANDLE volume = nullptr;
    platform.Volumes().Add(ArtworkVolume(), &volume);
    InstallImageResource();
    gBS->LocateProtocol(&IMAGE_RESOURCE_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&protocol));
  }
  ~Artwork() {
    DestroyImageCache();
    if (protocol != nullptr) protocol->EndSession(&kUiImageResourceGuid);
  }
};

// Whether the view shows the front end's picture of that id.
inline bool Shows(const CViewElement* view, UINT16 id) {
  return view->GetImage() != nullptr && view->GetImage() == GetImageCache()->GetByResource(&kUiImageResourceGuid, id);
}
