// Kept apart from the connection sequence: the flash utility's steps need its page.
#include "update/flash/flash_utility.h"
#include "update/net/internet_update_connect.h"

EFI_STATUS InternetUpdateDownloadAndFlash(NET_UPDATE_SETTINGS* Settings) {
  void* image = nullptr;
  UINT64 imageSize = 0;
  const EFI_STATUS status = InternetUpdateDownload(Settings, &image, &imageSize);
  if (EFI_ERROR(status)) return status;
  return FlashActivateImage(image, static_cast<UINTN>(imageSize));
}
