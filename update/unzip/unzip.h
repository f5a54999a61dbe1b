// The download's archive: the first member of a ZIP file (PKWARE APPNOTE, local file header),
// inflated and checked against its CRC-32, and the copy of an accepted image to the USB sticks.
#pragma once

#include <span>

#include "uefi/base.h"

constexpr UINT32 kUnzipMaxImageSize = 64u << 20;
// Long file names on FAT hold up to 255 characters.
constexpr UINTN kUnzipMaxNameLength = 255;

struct UNZIPPED_MEMBER {
  UINT8* Data;  // from pool; the caller owns it
  UINTN Size;
  CHAR16 Name[kUnzipMaxNameLength + 1];
};

// A raw DEFLATE stream (RFC 1951, no zlib or gzip wrapper). On success *DestinationLength is
// the bytes produced and *SourceLength the bytes consumed. Out of output space
// (EFI_BUFFER_TOO_SMALL) or input (EFI_END_OF_FILE) both lengths are left as they were; on a
// malformed stream (EFI_VOLUME_CORRUPTED) *DestinationLength is the bytes produced so far.
EFI_STATUS puff(UINT8* Destination, UINTN* DestinationLength, const UINT8* Source, UINTN* SourceLength);

// Inflates the archive's first member. Anything but a deflated member with its sizes and
// CRC-32 in its local header, a printable name and an image of at most kUnzipMaxImageSize that
// decodes whole to its CRC-32 gives EFI_CRC_ERROR, and nothing is kept.
EFI_STATUS UnzipFirstMember(std::span<const UINT8> Archive, UNZIPPED_MEMBER* Member);

// A name that may be written to a stick's root: a plain file name ending in ".CAP", without
// path, drive or wildcard characters.
bool IsPlainCapsuleName(const CHAR16* Name);

// Writes the image under its name to the root of every storage volume of a USB device attached
// directly to a root-bridge PCI device, replacing a file of that name. The status of the last
// volume written; EFI_NOT_FOUND when there is none; EFI_INVALID_PARAMETER (and nothing written)
// for a name that is not plain.
EFI_STATUS CopyFileToUSB(const CHAR16* FileName, std::span<const UINT8> Image);
