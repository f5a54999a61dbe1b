// The running flash service's judgement of a downloaded image. The download asks it before an
// image is copied to a stick or handed to the caller, so that nothing downloaded is kept or run
// unless the flash service has accepted it. The flash service registers its check when it
// starts; while none is registered, no download is accepted.
#pragma once

#include <span>

#include "uefi/base.h"

// EFI_SUCCESS when the image is one this board's flash service would write; any error refuses.
using DOWNLOAD_IMAGE_CHECK = EFI_STATUS (*)(std::span<const UINT8> Image);

void DownloadSetImageCheck(DOWNLOAD_IMAGE_CHECK Check);
