// The update's download: the archive fetched on the open HTTP connection, its first member
// inflated and checked, accepted by the running flash service, and copied to the USB sticks.
#pragma once

#include "uefi/base.h"
#include "update/net/http.h"

struct NET_DOWNLOAD_PROTOCOL;
struct NET_DOWNLOAD_PROTOCOL {
  HTTP_CONTEXT* Context;  // the connection, stored by the update front end
  // Without Unzip the archive is only received into the context. With it, on success *Image
  // and *ImageSize are the accepted image (the context's Rom and RomSize).
  // Failures: EFI_INVALID_PARAMETER, kHttpFailure for the request, the receive's status, and
  // EFI_CRC_ERROR for an archive that does not decode whole to its CRC-32; the flash service's
  // refusal is returned as it gave it. Nothing is copied unless the image was accepted.
  EFI_STATUS(EFIAPI* Download_File)
  (NET_DOWNLOAD_PROTOCOL* This, const CHAR8* Host, const CHAR8* Path, BOOLEAN Unzip, BOOLEAN CopyToUsb, void** Image,
   UINT64* ImageSize);
  EFI_STATUS(EFIAPI* GetProgress)(void* This, UINT64* Total, UINT64* Received);
};
static_assert(sizeof(NET_DOWNLOAD_PROTOCOL) == 24);

extern const NET_DOWNLOAD_PROTOCOL gNetDownloadProtocolTemplate;
