#include "update/net/download.h"

#include <cstring>

#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "update/net/http_message.h"
#include "update/net/image_acceptance.h"
#include "update/unzip/unzip.h"

namespace {

DOWNLOAD_IMAGE_CHECK gImageCheck;
// The name the copy is saved under: the accepted member's name.
CHAR16 gCopyFileName[kUnzipMaxNameLength + 1];

bool IsValidPath(const CHAR8* path) {
  UINTN length = 0;
  while (path[length] != 0) {
    if (++length > kHttpMaxPathLength) return false;
  }
  return length != 0;
}

// Frees what an earlier download left in the context.
void ReleaseDownload(HTTP_CONTEXT* context) {
  FreePool(context->ZipBuffer);
  FreePool(context->Rom);
  context->ZipBuffer = nullptr;
  context->zipRomSize = 0;
  context->Rom = nullptr;
  context->RomSize = 0;
}

EFI_STATUS Receive(HTTP_CONTEXT* context, const CHAR8* host, const CHAR8* path) {
  if (HTTP_GET(context, host, path) != EFI_SUCCESS) {
    DebugPrint(DebugLevel::Error, "HTTP_GET File cmd Fail\n");
    return kHttpFailure;
  }
  UINT64 size = 0;
  const EFI_STATUS status = HTTP_RecieveFile(context, context->Session, &context->ZipBuffer, &size);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "HTTP_RecieveFile Fail\n"), status;
  context->zipRomSize = size;
  DebugPrint(DebugLevel::Info, "HTTPptr->zipRomSize = %d\n", static_cast<UINT32>(size));
  return EFI_SUCCESS;
}

// Inflates the first member and asks the flash service; only then is it the context's image.
EFI_STATUS UnzipAndAccept(HTTP_CONTEXT* context) {
  UNZIPPED_MEMBER member{};
  EFI_STATUS status = UnzipFirstMember(
      std::span<const UINT8>(static_cast<const UINT8*>(context->ZipBuffer), context->zipRomSize), &member);
  if (EFI_ERROR(status)) return DebugPrint(DebugLevel::Error, "File Unzip fail, Status = %r\n", status), status;
  const std::span<const UINT8> image(member.Data, member.Size);
  status = gImageCheck != nullptr ? gImageCheck(image) : EFI_NOT_READY;
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "Downloaded image refused, Status = %r\n", status);
    gBS->FreePool(member.Data);
    return status;
  }
  context->Rom = member.Data;
  context->RomSize = member.Size;
  static_assert(sizeof(gCopyFileName) == sizeof(member.Name));
  std::memcpy(gCopyFileName, member.Name, sizeof(gCopyFileName));
  context->outFileName = gCopyFileName;
  DebugPrint(DebugLevel::Info, "gStg2BackupFileNames1[0].FileName = %s\n", gCopyFileName);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DownloadFile(NET_DOWNLOAD_PROTOCOL* This, const CHAR8* Host, const CHAR8* Path, BOOLEAN Unzip,
                               BOOLEAN CopyToUsb, void** Image, UINT64* ImageSize) {
  DebugPrint(DebugLevel::Info, "Download_File\n");
  if (This == nullptr || This->Context == nullptr || This->Context->Session == nullptr || Host == nullptr ||
      Path == nullptr || !IsValidPath(Path) || Image == nullptr || ImageSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HTTP_CONTEXT* const context = This->Context;
  ReleaseDownload(context);
  EFI_STATUS status = Receive(context, Host, Path);
  if (EFI_ERROR(status)) return status;
  // An archive that is not unpacked stays in the context: no image is handed on or copied.
  if (!Unzip) return EFI_SUCCESS;
  status = UnzipAndAccept(context);
  if (EFI_ERROR(status)) return status;

  *Image = context->Rom;
  *ImageSize = context->RomSize;
  DebugPrint(DebugLevel::Info, "*Rom = %p\n*RomSize = %d\n", context->Rom, static_cast<UINT32>(context->RomSize));
  if (CopyToUsb) {
    // The copy is the user's spare; its failure does not fail the download.
    const EFI_STATUS copied =
        CopyFileToUSB(gCopyFileName, std::span<const UINT8>(static_cast<const UINT8*>(context->Rom), context->RomSize));
    DebugPrint(DebugLevel::Info, "CopyFileToUSB = %r\n", copied);
  }
  return EFI_SUCCESS;
}

}  // namespace

void DownloadSetImageCheck(DOWNLOAD_IMAGE_CHECK Check) { gImageCheck = Check; }

const NET_DOWNLOAD_PROTOCOL gNetDownloadProtocolTemplate = {nullptr, DownloadFile, GetProgress};
