// Finding things in a firmware image held in memory: an FFS file by its name, searched through
// the image's volumes and the volumes nested in them, and a section of a given type, searched
// through GUID-defined and compression sections. The image is never written; results point into
// it or into buffers expanded here, which are never freed (they live as long as the image).
//
// Every size is checked against its header and its parent before it is used, nesting is capped
// at kCapsuleMaxDepth and the bytes expanded by one search at kCapsuleMaxExpansion.
#pragma once

#include "uefi/base.h"
#include "uefi/pi/firmware_volume.h"

constexpr UINT32 kCapsuleMaxDepth = 8;
constexpr UINT64 kCapsuleMaxExpansion = 64ull << 20;

// EFI_SUCCESS with the file header's address; else EFI_NOT_FOUND, or the last failure met
// while looking into nested volumes.
EFI_STATUS CapsuleFindFfsFile(const void* Buffer, UINTN Size, const EFI_GUID* FileGuid,
                              const EFI_FFS_FILE_HEADER** File);

// With a FileGuid, Buffer is an image of firmware volumes and the section is looked for in
// that file; with none, Buffer is a run of sections. On success, the section header's address
// and the section's total size, header included.
EFI_STATUS CapsuleFindSection(const void* Buffer, UINTN Size, const EFI_GUID* FileGuid, EFI_SECTION_TYPE Type,
                              const void** Section, UINTN* SectionSize);

// Expands a compression section and looks in it for a section of the given type.
EFI_STATUS CapsuleDecompressSection(const void* Section, UINTN Size, EFI_SECTION_TYPE Type, const void** Found,
                                    UINTN* FoundSize);
